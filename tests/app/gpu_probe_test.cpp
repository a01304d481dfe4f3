/*
 * Checks the reason text that gpuProbeReason builds from three callbacks that stand in for the
 * real computer: renderer details, a remote-session flag and a process list. A Machine holds the
 * pretended answers, a test alters some of them, and the result is compared with the exact
 * Indonesian text, which is empty when nothing was found. The process callback also leaves a mark
 * when it runs, so the table checks the order of the questions as well as the wording.
 */
#include "app/gpu_probe.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct Machine {
    platform::AcceleratedRendererInfo renderer{true, "opengl", "Mesa Intel(R) UHD Graphics 620"};
    bool remote = false;
    std::vector<std::string> processes = {"systemd", "Xorg", "rilo-billing"};
    bool processesRead = false;

    // The lambdas capture this and read the fields only when called, so the Machine must stay
    // alive and in place for as long as the returned inputs are used.
    GpuProbeInputs inputs() {
        GpuProbeInputs in;
        in.renderer = [this] { return renderer; };
        in.remoteSession = [this] { return remote; };
        in.processNames = [this] {
            processesRead = true;
            return processes;
        };
        return in;
    }
};

TEST(GpuProbe, ReasonsInTheirOrder) {
    struct Case {
        const char* name;
        // A plain function pointer, so a case's lambda cannot capture anything and works only
        // through the Machine it is given.
        void (*stage)(Machine&);
        std::string reason;
    };
    const Case cases[] = {
        {"real GPU, local desktop", [](Machine&) {}, ""},
        {"no accelerated renderer", [](Machine& m) { m.renderer = {false, "", ""}; },
         "tidak ada GPU/driver VGA"},
        {"llvmpipe", [](Machine& m) { m.renderer.glRenderer = "llvmpipe (LLVM 15.0.6, 256 bits)"; },
         "tidak ada GPU/driver VGA"},
        {"softpipe", [](Machine& m) { m.renderer.glRenderer = "Gallium 0.4 on SoftPipe"; },
         "tidak ada GPU/driver VGA"},
        {"software renderer name", [](Machine& m) { m.renderer.rendererName = "Software"; },
         "tidak ada GPU/driver VGA"},
        {"remote session", [](Machine& m) { m.remote = true; }, "sesi Remote Desktop"},
        {"ToDesk in its own letter case", [](Machine& m) { m.processes.push_back("ToDesk.exe"); },
         "aplikasi remote desktop aktif (ToDesk.exe)"},
        {"first process wins, not first name",
         [](Machine& m) { m.processes = {"init", "UltraViewer_Service", "stardesk"}; },
         "aplikasi remote desktop aktif (UltraViewer_Service)"},
        {"substring match", [](Machine& m) { m.processes = {"parsecd-150-96"}; },
         "aplikasi remote desktop aktif (parsecd-150-96)"},
        {"every one of the nine", [](Machine& m) {
             m.processes = {"AweSun", "SunloginClient", "RustDesk", "deskin_agent", "SplashtopStreamer"};
         }, "aplikasi remote desktop aktif (AweSun)"},
        {"no display at all beats a remote session",
         [](Machine& m) {
             m.renderer = {false, "", ""};
             m.remote = true;
             m.processes = {"rustdesk"};
         },
         "tidak ada GPU/driver VGA"},
        {"remote session beats a remote program",
         [](Machine& m) {
             m.remote = true;
             m.processes = {"rustdesk"};
         },
         "sesi Remote Desktop"},
    };
    for (const Case& c : cases) {
        Machine m;
        c.stage(m);
        EXPECT_EQ(gpuProbeReason(m.inputs()), c.reason) << c.name;
        // rfind with position 0 is a starts-with test. Renderer and session reasons must be
        // settled without listing processes; an empty reason is left out because the list has to
        // be read to find no match.
        if (!c.reason.empty() && c.reason.rfind("aplikasi", 0) != 0) {
            EXPECT_FALSE(m.processesRead) << c.name << ": process list read after a reason";
        }
    }
}

TEST(GpuProbe, EachOfTheNineProgramsIsFound) {
    for (const char* name : {"StarDesk", "ToDesk", "SunloginClient", "AweSun", "parsecd",
                             "RustDesk", "DeskIn", "Splashtop", "UltraViewer"}) {
        Machine m;
        // The reason quotes the process as listed, suffix included: DeskIn gives "aplikasi remote
        // desktop aktif (DeskIn.exe)".
        m.processes = {"bash", std::string(name) + ".exe"};
        EXPECT_EQ(gpuProbeReason(m.inputs()),
                  "aplikasi remote desktop aktif (" + std::string(name) + ".exe)");
    }
}

} // namespace
