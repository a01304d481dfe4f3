// rilo-fake-plug --bind 127.0.0.X [--port N] --device-id ID --local-key KEY [--power on|off]
//                [--discovery-port P --announce-ip A [--version V]]
// One fake Tuya plug as a program of its own, for runs of the real binary. Listens on a
// loopback address (anything else is refused), prints its TCP port, and writes "power on" /
// "power off" to standard output each time its switch changes. With --discovery-port it
// answers the program's discovery requests arriving on that port by announcing itself
// (address A, protocol V) to 127.255.255.255 on the same port. --power on starts it switched
// on (a TV that is running), so a later switch-off shows. Serves until SIGINT/SIGTERM.
#include <signal.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "support/fake_plug.h"

namespace {

volatile sig_atomic_t stopRequested = 0;
void onSignal(int) { stopRequested = 1; }

bool readPort(const std::string& text, uint16_t& out) {
    const auto r = std::from_chars(text.data(), text.data() + text.size(), out);
    return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

int usage() {
    std::fprintf(stderr, "usage: rilo-fake-plug --bind 127.0.0.X [--port N] --device-id ID --local-key KEY [--power on|off]\n"
                         "       [--discovery-port P --announce-ip A [--version V]]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    FakePlugOptions options;
    std::string bind;
    uint16_t discoveryPort = 0;
    PlugAnnouncement announcement;
    bool startOn = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) return usage();
        const std::string value = argv[++i];
        if (arg == "--bind") bind = value;
        else if (arg == "--port" && readPort(value, options.port)) continue;
        else if (arg == "--device-id") options.deviceId = value;
        else if (arg == "--local-key") options.localKey = value;
        else if (arg == "--discovery-port" && readPort(value, discoveryPort)) continue;
        else if (arg == "--announce-ip") announcement.ip = value;
        else if (arg == "--version") announcement.version = value;
        else if (arg == "--power" && (value == "on" || value == "off")) startOn = value == "on";
        else return usage();
    }
    uint32_t address = 0;
    // Loopback only: a run of the program must never put a plug on a real network.
    if (!platform::parseIpv4(bind, address) || (address >> 24) != 127) return usage();
    options.bindAddress = address;

    FakePlug plug(options);
    if (startOn) plug.setPower("1", true);
    if (!plug.start()) {
        std::fprintf(stderr, "rilo-fake-plug: cannot listen on %s\n", bind.c_str());
        return 1;
    }
    if (discoveryPort != 0 &&
        !plug.startDiscoveryResponder(discoveryPort, 0x7FFFFFFFu, PlugAnnounceFormat::Ecb55AA, {announcement})) {
        std::fprintf(stderr, "rilo-fake-plug: cannot answer discovery on %u\n", discoveryPort);
        return 1;
    }
    std::printf("%u\n", plug.port());
    std::fflush(stdout);

    struct sigaction action {};
    action.sa_handler = onSignal;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    bool last = plug.power("1");
    while (!stopRequested) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const bool now = plug.power("1");
        if (now != last) {
            std::printf("power %s\n", now ? "on" : "off");
            std::fflush(stdout);
            last = now;
        }
    }
    plug.stop();
    return 0;
}
