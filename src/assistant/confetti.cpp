#include "assistant/confetti.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "app/app.h"
#include "app/sounds.h"
#include "assistant/assistant_services.h"

void Confetti::burst(App& app, float x, float y) {
    if (x < 0) x = app.renderer.width() / 2;
    if (y < 0) y = app.renderer.height() * 0.35f;
    static std::mt19937 gen{std::random_device{}()};
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    static constexpr uint32_t kColours[] = {0x6C63F2, 0x22C55E, 0xF59E0B, 0xEF4444, 0x38BDF8, 0xF472B6};
    for (int i = 0; i < 140; ++i) {
        ConfettiParticle p;
        const float angle = unit(gen) * 2 * kPi;
        const float speed = 260 + 520 * unit(gen);
        p.x = x;
        p.y = y;
        p.vx = std::cos(angle) * speed;
        p.vy = std::sin(angle) * speed - 380;
        p.rotation = unit(gen) * 2 * kPi;
        p.spin = (unit(gen) - 0.5f) * 14;
        p.size = 6 + 6 * unit(gen);
        p.life = 1.6f + 1.4f * unit(gen);
        p.colour = kColours[i % 6];
        p.shape = i % 3;
        particles.push_back(p);
    }
    playSound(SoundCelebration, app.muted);
}

void Confetti::onSignOut(App&) { particles.clear(); }

void Confetti::update(App& app, float step) {
    for (ConfettiParticle& p : particles) {
        p.vx *= (1 - 0.9f * step);
        p.vy = (p.vy + 900 * step) * (1 - 0.4f * step);
        p.x += p.vx * step;
        p.y += p.vy * step;
        p.rotation += p.spin * step;
        p.life -= step;
    }
    const float bottom = app.renderer.height() + 40;
    particles.erase(std::remove_if(particles.begin(), particles.end(),
                                   [&](const ConfettiParticle& p) { return p.life <= 0 || p.y > bottom; }),
                    particles.end());
}

void Confetti::drawOverlay(App& app, Renderer& r) {
    if (particles.empty()) return;
    if (assistantServices().drawConfetti) {
        assistantServices().drawConfetti(app, r);
        return;
    }
    for (const ConfettiParticle& p : particles) {
        const Color c = Color::fromRgb(p.colour, std::fmin(1.0f, std::fmax(0.0f, p.life)));
        r.fillRect(Rect(p.x - p.size / 2, p.y - p.size / 4, p.size, p.size / 2), c);
    }
}
