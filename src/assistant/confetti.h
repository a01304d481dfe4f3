// Confetti: bursts of 140 paper pieces that fly up, fall under gravity and drag, and fade in
// their last 0.6 s; drawn over everything but the toast. A burst is made from the animation
// clock's millisecond, so bursts started at the same millisecond look the same.
#pragma once
#include <cstdint>
#include <vector>

#include "app/shell_feature.h"

struct ConfettiParticle {
    float x = 0, y = 0;
    float vx = 0, vy = 0;  // pixels per second; y grows downward
    float angle = 0, spin = 0;
    float size = 0;
    float life = 0;  // seconds left
    uint32_t colour = 0;  // 0xRRGGBB
    int32_t shape = 0;    // 0 ribbon, 1 dot, 2 streak
};

// The six colours used in turn.
inline constexpr uint32_t kConfettiColours[6] = {0x38E0A8, 0xFF5FA2, 0x5B8CFF, 0xFFD23F, 0x8A83F7, 0xFFFFFF};

// The 140 pieces of a burst at (x, y) started when the animation clock read `uptime`.
std::vector<ConfettiParticle> confettiBurst(float x, float y, float uptime);

class Confetti : public ShellFeature {
public:
    // 140 pieces at (x, y) added to those still flying; a negative x stands for half the
    // window's width, a negative y for 0.35 of its height. Plays the celebration sound
    // unless muted.
    void burst(App& app, float x, float y);
    void draw(Renderer& r) const;

    const char* name() const override { return "confetti"; }
    int rank() const override { return RankConfetti; }
    void onSignOut(App& app) override;
    // Motion; a piece goes when its life is over or it fell 40 px below the window.
    void update(App& app, float dt) override;
    void drawOverlay(App& app, Renderer& r) override;

    std::vector<ConfettiParticle> particles;
};
