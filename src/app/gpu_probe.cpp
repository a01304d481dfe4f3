/*
 * Turns up to three facts about the machine into one reason text, or an empty string. Each fact is
 * read through the caller's function when one is set and from the platform layer otherwise.
 * Renderer marks and program names are both matched as substrings of lower-cased text.
 */
#include "app/gpu_probe.h"

#include "platform/processes.h"

namespace {

std::string lowerAscii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

bool isSoftwareRasteriser(const platform::AcceleratedRendererInfo& info) {
    for (const std::string& name : {lowerAscii(info.rendererName), lowerAscii(info.glRenderer)})
        for (const char* mark : {"llvmpipe", "softpipe", "software"})
            if (name.find(mark) != std::string::npos) return true;
    return false;
}

} // namespace

// Entries must be lower case, because only the process name is lowered before the comparison.
const std::vector<std::string>& remoteDesktopProgramNames() {
    static const std::vector<std::string> names = {
        "stardesk", "todesk", "sunloginclient", "awesun", "parsecd",
        "rustdesk", "deskin", "splashtop", "ultraviewer",
    };
    return names;
}

std::string gpuProbeReason(const GpuProbeInputs& inputs) {
    platform::AcceleratedRendererInfo renderer =
        inputs.renderer ? inputs.renderer() : platform::probeAcceleratedRenderer();
    if (!renderer.available || isSoftwareRasteriser(renderer)) return "tidak ada GPU/driver VGA";

    if (inputs.remoteSession ? inputs.remoteSession() : platform::remoteSessionActive()) return "sesi Remote Desktop";

    std::vector<std::string> processes =
        inputs.processNames ? inputs.processNames() : platform::runningProcessNames();
    // The reason quotes the name as it was reported: "RustDesk.exe" matches "rustdesk" but is
    // shown with its capitals.
    for (const std::string& process : processes) {
        std::string lower = lowerAscii(process);
        for (const std::string& name : remoteDesktopProgramNames())
            if (lower.find(name) != std::string::npos)
                return "aplikasi remote desktop aktif (" + process + ")";
    }
    return "";
}
