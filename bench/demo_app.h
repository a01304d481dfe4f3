// The application the drawing benchmarks measure: demo mode, drawn offscreen at 1360 x 860
// in software, its log and settings in a scratch home under /tmp, never the user's.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

#include "app/app.h"
#include "platform/draw_device.h"

// Makes /tmp/<prefix>-XXXXXX and points the data and config folders of this process there.
inline std::string useScratchHome(const char* prefix) {
    std::string pattern = std::string("/tmp/") + prefix + "-XXXXXX";
    const char* dir = mkdtemp(pattern.data());
    const std::string home = dir ? dir : "/tmp";
    setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    return home;
}

// A demo-mode App with the announcement banner already seen; kept for the whole run, like
// the program's own.
inline App* newDemoApp() {
    AppHost host;
    host.devices = platform::createOffscreenDeviceFactory(1360, 860);
    host.sleep = [](int) {};
    host.environment = [](const char* name) -> std::optional<std::string> {
        return std::string(name) == "RILO_DEMO" ? std::optional<std::string>("1") : std::nullopt;
    };
    auto* app = new App(std::move(host));
    app->renderer.setSoftwareMode(true);
    app->session.bannerSeenMarker = app->session.bannerMarker;
    return app;
}
