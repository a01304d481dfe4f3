/*
 * Makes, moves and paints short-lived paper pieces that live in one shared vector, particles.
 * burst appends the pieces computed by confettiBurst, update advances them by the frame time and
 * drops the spent ones, and drawOverlay paints what is left, through the drawConfetti service when
 * one is set and as plain rectangles otherwise. Sign-out empties the vector, so nothing carries
 * over to the next operator.
 */
#include "assistant/confetti.h"

#include <algorithm>
#include <cmath>

#include "app/app.h"
#include "app/sounds.h"
#include "assistant/assistant_services.h"

std::vector<ConfettiParticle> confettiBurst(float x, float y, float uptime) {
    // A small linear congruential generator seeded from the clock's millisecond: cheap, and
    // the same start gives the same burst.
    uint32_t s = static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(uptime * 1000.0f))) + 7u;
    auto draw = [&s] {
        // Unsigned arithmetic wraps at 2^32, which is the generator's modulus. The top 24 bits are
        // kept because a float holds 24 bits exactly, so the result stays at or above 0 and below
        // 1.
        s = 1664525u * s + 1013904223u;
        return static_cast<float>(s >> 8) / 16777216.0f;
    };
    std::vector<ConfettiParticle> out;
    out.reserve(140);
    for (int i = 0; i < 140; ++i) {
        const float r1 = draw(), r2 = draw(), r3 = draw(), r4 = draw(), r5 = draw(), r6 = draw(), r7 = draw();
        ConfettiParticle p;
        // Angles run from -0.1 pi to -0.9 pi. With y growing downward a negative sine means up: r1
        // = 0.5 gives -0.5 pi, straight up.
        const float d = -(0.1f + 0.8f * r1) * 3.14159f;
        const float v = 380 + 520 * r2;
        p.vx = std::cos(d) * v;
        p.vy = std::sin(d) * v;
        p.x = x + (r3 - 0.5f) * 80;
        p.y = y;
        p.angle = 6.28f * r4;
        p.spin = (r5 - 0.5f) * 14;
        p.size = 5 + 6 * r6;
        p.life = 2.2f + 1.2f * r7;
        // Since 6 is a multiple of 3, a colour keeps its shape: colours 0 and 3 are ribbons.
        p.colour = kConfettiColours[i % 6];
        p.shape = i % 3;
        out.push_back(p);
    }
    return out;
}

void Confetti::burst(App& app, float x, float y) {
    if (x < 0) x = app.renderer.width() / 2;
    if (y < 0) y = app.renderer.height() * 0.35f;
    const std::vector<ConfettiParticle> more = confettiBurst(x, y, app.uptime);
    particles.insert(particles.end(), more.begin(), more.end());
    playSound(SoundCelebration, app.muted);
}

void Confetti::onSignOut(App&) { particles.clear(); }

void Confetti::update(App& app, float dt) {
    for (ConfettiParticle& p : particles) {
        p.vx *= 1 - 0.9f * dt;
        // Gravity is added before drag: from -500 with dt 0.1 this gives (-500 + 90) * 0.96 =
        // -393.6. The position below uses the new velocity.
        p.vy = (p.vy + 900 * dt) * (1 - 0.4f * dt);
        p.x += p.vx * dt;
        p.y += p.vy * dt;
        p.angle += p.spin * dt;
        p.life -= dt;
    }
    const float bottom = app.renderer.height() + 40;
    particles.erase(std::remove_if(particles.begin(), particles.end(),
                                   [&](const ConfettiParticle& p) { return p.life <= 0 || p.y > bottom; }),
                    particles.end());
}

void Confetti::draw(Renderer& r) const {
    for (const ConfettiParticle& p : particles) {
        // Opaque until 0.6 s remain; at 0.3 s the alpha is 0.5.
        const Color c = Color::fromRgb(p.colour, std::clamp(p.life / 0.6f, 0.0f, 1.0f));
        const float w = std::fabs(std::cos(p.angle)) * p.size;  // the piece seems to turn
        const float g = 0.55f * p.size;
        switch (p.shape) {
        case 0: r.fillRoundRect(Rect(p.x - w / 2, p.y - g / 2, std::max(w, 1.0f), g), 1, c); break;
        case 1: r.fillCircle(Vec2(p.x, p.y), 0.35f * p.size, c); break;
        default: r.line(Vec2(p.x - w / 2, p.y), Vec2(p.x + w / 2, p.y + g), c, 2); break;
        }
    }
}

void Confetti::drawOverlay(App& app, Renderer& r) {
    if (particles.empty()) return;
    if (assistantServices().drawConfetti) {
        assistantServices().drawConfetti(app, r);
        return;
    }
    for (const ConfettiParticle& p : particles) {
        const Color c = Color::fromRgb(p.colour, std::clamp(p.life / 0.6f, 0.0f, 1.0f));
        r.fillRect(Rect(p.x - p.size / 2, p.y - p.size / 4, p.size, p.size / 2), c);
    }
}
