// Whether automatic rendering mode should draw on the CPU, and why. Every fact it looks at
// comes through GpuProbeInputs, so tests can stage any machine.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/graphics_probe.h"

struct GpuProbeInputs {
    // Each left empty reads the real system.
    std::function<platform::AcceleratedRendererInfo()> renderer;
    std::function<bool()> remoteSession;
    std::function<std::vector<std::string>()> processNames;
};

// The first reason found, in this order, or "" when hardware rendering suits the machine:
// "tidak ada GPU/driver VGA" (no accelerated renderer, or a software rasteriser behind it),
// "sesi Remote Desktop" (a remote session of the system), "aplikasi remote desktop aktif (" +
// program name + ")". Later facts are not read once a reason is found.
std::string gpuProbeReason(const GpuProbeInputs& inputs = {});

// The remote-desktop programs looked for, in the order they are tested.
const std::vector<std::string>& remoteDesktopProgramNames();
