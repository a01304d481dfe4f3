// The rental actions of the queue's crash test, known alike to the program that owns the
// queue (and is killed) and to the test that checks what the service applied. Each unit
// walks the same cycle, so every action is valid when the service applies a unit's actions
// in the order they were made, and an action out of order is refused.
#pragma once
#include <cstdint>
#include <random>
#include <string>
#include <vector>

struct ChaosAction {
    int64_t tvId = 0;
    std::string action;     // sewa.php action
    int64_t paketId = 0;    // start
    int32_t minutes = 0;    // extend
    std::string statusAfter;  // the unit's status once the service applied it
};

inline std::vector<ChaosAction> chaosPlan(uint64_t seed, int count, const std::vector<int64_t>& units) {
    struct Step {
        const char* action;
        int64_t paketId;
        int32_t minutes;
        const char* statusAfter;
    };
    static const Step kCycle[] = {
        {"start", 1, 0, "active"},  {"extend", 0, 15, "active"}, {"pause", 0, 0, "paused"},
        {"resume", 0, 0, "active"}, {"stop", 0, 0, "available"}, {"start_open", 0, 0, "active"},
        {"pause", 0, 0, "paused"},  {"resume", 0, 0, "active"},  {"stop", 0, 0, "available"},
    };
    std::mt19937_64 dice(seed);
    std::vector<size_t> next(units.size(), 0);
    std::vector<ChaosAction> plan;
    for (int i = 0; i < count; ++i) {
        const size_t u = dice() % units.size();
        const Step& s = kCycle[next[u]++ % std::size(kCycle)];
        plan.push_back({units[u], s.action, s.paketId, s.minutes, s.statusAfter});
    }
    return plan;
}
