// Replies come from worker threads, so a test waits for them by running its page (a frame,
// an update) every couple of milliseconds until what it waits for holds — with a generous
// real-time limit rather than a fixed time. Returns whether it held.
#pragma once
#include <chrono>
#include <thread>

template <class Done, class Step>
bool pollUntil(Done done, Step step, int seconds = 60) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        step();
    }
    return true;
}
