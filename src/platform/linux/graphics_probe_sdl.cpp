/*
 * Finds out whether SDL can give an accelerated renderer on this machine, and whether the session
 * looks like a remote login. The probe looks for GPU device nodes first, and only then starts SDL
 * video, makes a hidden window with a renderer, reads the names and takes it all down again. If no
 * accelerated renderer is confirmed, the result goes back with its defaults. The remote check
 * reads nothing but environment variables.
 */
#include "platform/graphics_probe.h"
#include "platform/linux/gpu_device_nodes.h"

#include <cstdlib>

#include <SDL.h>
#include <dirent.h>
#include <unistd.h>

namespace platform {

bool gpuDevicePresent(const std::string& devDir) {
    if (::access((devDir + "/nvidiactl").c_str(), F_OK) == 0) return true;
    DIR* dri = ::opendir((devDir + "/dri").c_str());
    if (dri == nullptr) return false;
    bool found = false;
    while (dirent* entry = ::readdir(dri)) {
        std::string name = entry->d_name;
        // rfind with position 0 tests the prefix only: "card0" and "renderD128" match, "by-path"
        // does not.
        if (name.rfind("renderD", 0) == 0 || name.rfind("card", 0) == 0) {
            found = true;
            break;
        }
    }
    ::closedir(dri);
    return found;
}

AcceleratedRendererInfo probeAcceleratedRenderer() {
    AcceleratedRendererInfo info;
    if (!gpuDevicePresent()) return info;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return info;
    SDL_Window* window = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                          1, 1, SDL_WINDOW_HIDDEN);
    if (window != nullptr) {
        SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
        SDL_RendererInfo ri{};
        // The flags of the renderer actually made decide, not the ones asked for.
        if (renderer != nullptr && SDL_GetRendererInfo(renderer, &ri) == 0 &&
            (ri.flags & SDL_RENDERER_ACCELERATED) != 0) {
            info.available = true;
            info.rendererName = ri.name != nullptr ? ri.name : "";
            // The prefix matches "opengl" and "opengles2" alike; glGetString needs a current
            // context to answer.
            if (info.rendererName.rfind("opengl", 0) == 0 && SDL_GL_GetCurrentContext()) {
                using GetString = const unsigned char* (*)(unsigned int);
                auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
                constexpr unsigned int kGlRenderer = 0x1F01;
                if (getString != nullptr) {
                    if (const unsigned char* s = getString(kGlRenderer))
                        info.glRenderer = reinterpret_cast<const char*>(s);
                }
            }
        }
        if (renderer != nullptr) SDL_DestroyRenderer(renderer);
        SDL_DestroyWindow(window);
    }
    // SDL counts subsystem starts, so this undoes only the start made above.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return info;
}

// Variables a remote login leaves in the environment: SSH, xrdp and VNC sessions.
bool remoteSessionActive() {
    for (const char* name : {"SSH_CONNECTION", "SSH_CLIENT", "XRDP_SESSION", "XRDP_SOCKET_PATH", "VNCDESKTOP"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}

} // namespace platform
