// rilo-timer-recovery-child --api URL --token T --data DIR
// The program the timer recovery's crash test kills: the whole application object (without
// a window) signed in as the shop's cashier against the given service, its data folder in
// DIR. It runs frames until the TV page's snapshot lists running sessions, says "ready" on
// standard output, and then keeps running frames, snapshot after snapshot, until it is killed.
// Exit codes: 2 bad arguments, 3 no snapshot within two minutes.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>

#include "app/screen_registry.h"
#include "foundation/json_value.h"
#include "foundation/operator.h"
#include "foundation/utf.h"
#include "platform/files.h"
#include "support/headless_app.h"
#include "tv/tv_registration.h"
#include "tv/tv_screen.h"

int main(int argc, char** argv) {
    std::map<std::string, std::string> arg;
    for (int i = 1; i + 1 < argc; i += 2) arg[argv[i]] = argv[i + 1];
    for (const char* need : {"--api", "--token", "--data"})
        if (!arg.count(need)) {
            std::fprintf(stderr, "rilo-timer-recovery-child: %s missing\n", need);
            return 2;
        }

    registerTvSubsystem();
    HeadlessOptions o;
    o.apiBase = arg["--api"];
    HeadlessApp h(std::move(o));
    // The shared data folder, from here on (the page and the queue look it up at sign-in).
    ::setenv("XDG_DATA_HOME", arg["--data"].c_str(), 1);

    Operator op;
    op.id = 2;
    op.username = L"kasir";
    op.role = L"pegawai";
    op.rentalName = L"Rilo Game Center";
    h->setSession(toWide(arg["--token"]), op);
    h->navigate(ScreenDashboard, 0);

    bool ready = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    for (;;) {
        h.frameAfter(16);
        auto* tv = dynamic_cast<TvScreen*>(h->tv.screen.get());
        if (!ready && tv && !tv->timerRecovery.path.empty()) {
            std::string text;
            if (platform::readFile(tv->timerRecovery.path, text)) {
                const JsonValue doc = JsonValue::parse(text);
                if (!doc.get("entries").items.empty()) {
                    ready = true;
                    std::printf("ready %s\n", tv->timerRecovery.path.c_str());
                    std::fflush(stdout);
                }
            }
        }
        if (!ready && std::chrono::steady_clock::now() > deadline) return 3;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}
