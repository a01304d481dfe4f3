// Confetti: bursts of particles that fly up, fall under gravity and fade, drawn over
// everything but the toast.
#pragma once
#include <cstdint>
#include <vector>

#include "app/shell_feature.h"

struct ConfettiParticle {
    float x = 0, y = 0;
    float vx = 0, vy = 0;
    float rotation = 0, spin = 0;
    float size = 0;
    float life = 0;
    uint32_t colour = 0;  // packed RGB
    int shape = 0;        // 0..2
};

class Confetti : public ShellFeature {
public:
    // 140 particles at (x, y); a negative x stands for half the window's width, a negative y
    // for 0.35 of its height. Plays the celebration sound unless muted.
    void burst(App& app, float x, float y);

    const char* name() const override { return "confetti"; }
    int rank() const override { return RankConfetti; }
    void onSignOut(App& app) override;
    // Motion; a particle goes when its life is over or it fell 40 px below the window.
    void update(App& app, float dt) override;
    void drawOverlay(App& app, Renderer& r) override;

    std::vector<ConfettiParticle> particles;
};
