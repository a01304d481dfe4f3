// Pages that write down what the application object does to them.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/screen_registry.h"
#include "app/tv_access.h"

struct PageLog {
    int entered = 0;
    int updates = 0;
    int draws = 0;
    std::vector<std::string> events;  // "move", "down", "up", "key:<vk>", "char:<c>", "wheel"
};

class RecordingPage : public Screen {
public:
    explicit RecordingPage(std::string name = "page", bool captures = false) : name(std::move(name)), captures(captures) {}
    void onEnter(App&) override { ++log.entered; }
    void update(App&, float) override { ++log.updates; }
    void draw(App&, Renderer&, float) override { ++log.draws; }
    void onMouseMove(App&, Vec2) override { log.events.push_back("move"); }
    bool onMouseDown(App&, Vec2) override {
        log.events.push_back("down");
        return true;
    }
    void onMouseUp(App&, Vec2) override { log.events.push_back("up"); }
    // The modifier flags are dropped, so 'K' with or without Ctrl is noted as "key:75".
    void onKeyDown(App&, int vk, bool, bool) override { log.events.push_back("key:" + std::to_string(vk)); }
    // The cast keeps only the low byte: L'p' gives "char:p", but U+0141 would give "char:A".
    void onChar(App&, wchar_t c) override { log.events.push_back("char:" + std::string(1, static_cast<char>(c))); }
    void onWheel(App&, float) override { log.events.push_back("wheel"); }
    bool capturesKeyboard() const override { return captures; }
    bool modalOpen() const override { return modal; }

    std::string name;
    bool captures;
    bool modal = false;  // the page shows a modal dialog
    PageLog log;
};

class RecordingTvPage : public TvControlPage {
public:
    void onEnter(App&) override { ++entered; }
    void update(App&, float) override { ++updates; }
    void draw(App&, Renderer&, float) override {}
    void onMouseMove(App&, Vec2) override {}
    bool onMouseDown(App&, Vec2) override { return false; }
    std::vector<TvUnitSummary> unitSummaries() const override { return units; }
    bool markTimerRecoveryClean() override {
        ++markedClean;
        return true;
    }
    void markTimerRecoveryInUse() override { ++markedInUse; }

    int entered = 0;
    int updates = 0;
    int markedClean = 0;
    int markedInUse = 0;
    // Filled by the test; a newly made page starts with none.
    std::vector<TvUnitSummary> units;
};

// Registers a RecordingPage for every plain page code and remembers the last one made of
// each; clears every registration when it goes.
struct RecordingPages {
    // Earlier registrations are dropped first. The makers capture `this`, so the object must stay
    // at its address until its destructor clears them.
    RecordingPages() {
        clearScreenMakers();
        // Codes 2, 9, 10 and 12 get no maker from this loop.
        for (int id : {0, 1, 3, 4, 5, 6, 7, 8, 11, 13, 14}) {
            registerScreenMaker(id, [this, id](App&) {
                auto p = std::make_shared<RecordingPage>("page" + std::to_string(id));
                // A second page with the same code replaces the entry, so its counts start again
                // from zero.
                last[id] = p;
                return p;
            });
        }
        registerTvPageMaker([this](App&) {
            tv = std::make_shared<RecordingTvPage>();
            ++tvMade;
            return tv;
        });
    }
    ~RecordingPages() { clearScreenMakers(); }
    std::map<int, std::shared_ptr<RecordingPage>> last;
    std::shared_ptr<RecordingTvPage> tv;
    int tvMade = 0;
};
