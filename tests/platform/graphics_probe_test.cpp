/*
 * Checks what the program can learn about graphics before it relies on them: whether an
 * accelerated renderer exists, whether GPU device nodes are present, and whether the session is
 * remote. The inputs are an SDL driver without a display, a made-up device folder and environment
 * variables, so the machine's real hardware does not decide the results.
 */
#include "platform/graphics_probe.h"
#include "platform/linux/gpu_device_nodes.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <sys/stat.h>

#include <SDL.h>
#include <gtest/gtest.h>

#include "support/scoped_env_var.h"
#include "support/temp_home.h"

namespace {

TEST(GraphicsProbe, NoAcceleratedRendererWithoutADisplay) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    platform::AcceleratedRendererInfo info = platform::probeAcceleratedRenderer();
    EXPECT_FALSE(info.available);
    EXPECT_TRUE(info.rendererName.empty());
    // The probe leaves the video system as it found it.
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
}

TEST(GraphicsProbe, GpuDeviceNodes) {
    ScratchDir scratch("rilo-dev");
    const std::string dev = scratch.path();
    EXPECT_FALSE(platform::gpuDevicePresent(dev));
    ASSERT_EQ(mkdir((dev + "/dri").c_str(), 0700), 0);
    EXPECT_FALSE(platform::gpuDevicePresent(dev)) << "an empty dri folder";
    // Another entry in the dri folder is not enough. Ordinary files stand in for the devices, so
    // it is the name that counts.
    std::ofstream(dev + "/dri/by-path");
    EXPECT_FALSE(platform::gpuDevicePresent(dev));
    std::ofstream(dev + "/dri/renderD128");
    EXPECT_TRUE(platform::gpuDevicePresent(dev));
    // Each node is removed before the next is created, so every positive answer rests on one node
    // alone.
    std::remove((dev + "/dri/renderD128").c_str());
    std::ofstream(dev + "/dri/card0");
    EXPECT_TRUE(platform::gpuDevicePresent(dev));
    std::remove((dev + "/dri/card0").c_str());
    std::ofstream(dev + "/nvidiactl");
    EXPECT_TRUE(platform::gpuDevicePresent(dev));
    (void)std::system(("rm -rf '" + dev + "'").c_str());
}

TEST(GraphicsProbe, RemoteSessionsAreToldByTheirVariables) {
    const char* const names[] = {"SSH_CONNECTION", "SSH_CLIENT", "XRDP_SESSION", "XRDP_SOCKET_PATH", "VNCDESKTOP"};
    {
        // All five are removed first, because the tests may themselves be running in a remote
        // session.
        ScopedEnvVar a(names[0], nullptr), b(names[1], nullptr), c(names[2], nullptr), d(names[3], nullptr),
            e(names[4], nullptr);
        EXPECT_FALSE(platform::remoteSessionActive());
        for (const char* name : names) {
            // Ends with each pass of the loop, which removes the variable again, so each name is
            // tested by itself.
            ScopedEnvVar set(name, "127.0.0.1 50000 127.0.0.1 22");
            EXPECT_TRUE(platform::remoteSessionActive()) << name;
        }
        ScopedEnvVar empty(names[0], "");
        EXPECT_FALSE(platform::remoteSessionActive()) << "an empty variable is no session";
    }
}

} // namespace
