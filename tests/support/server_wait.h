// Loopback HTTP peers run their accept loop on a thread of their own. Their stop() does
// nothing until that loop has started, so a peer stopped right after it was made would
// keep listening and its thread would never end: wait for the loop before going on.
#pragma once
#include <chrono>
#include <thread>

template <class Server>
void waitUntilListening(Server& server) {
    for (int i = 0; i < 10000 && !server.is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}
