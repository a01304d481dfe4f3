// A headless application against the loopback fake cloud, driven through the application
// object's own input routing, for the tests of the sign-in and registration pages.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/login_screen.h"
#include "app/register_screen.h"
#include "app/signin_backdrop.h"
#include "foundation/storage.h"
#include "platform/files.h"
#include "platform/input.h"
#include "support/fake_cloud.h"
#include "support/headless_app.h"

// Member names of a flat JSON object in the order they appear in its text.
inline std::vector<std::string> memberOrder(const std::string& text) {
    std::vector<std::string> names;
    int depth = 0;
    bool inString = false, escaped = false, expectKey = false;
    std::string current;
    for (char c : text) {
        if (inString) {
            if (escaped) {
                escaped = false;
                current += c;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            } else {
                current += c;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
            current.clear();
        } else if (c == '{') {
            ++depth;
            expectKey = depth == 1;
        } else if (c == '}') {
            --depth;
        } else if (c == ':' && depth == 1 && expectKey) {
            names.push_back(current);
            expectKey = false;
        } else if (c == ',' && depth == 1) {
            expectKey = true;
        }
    }
    return names;
}

class SignInFlow : public ::testing::Test {
protected:
    void SetUp() override { start(1360, 860); }

    // A fresh application of this size, past the splash and the card's entrance.
    // renderMode 2 draws as on a machine with a GPU (glows included, no software pacing).
    void start(int width, int height, int renderMode = 0) {
        ASSERT_TRUE(cloud.ok());
        h.reset();
        // The backdrop lives for the whole process: each application starts with a fresh one.
        AuthBackdrop::instance() = AuthBackdrop();
        HeadlessOptions o;
        o.width = width;
        o.height = height;
        o.apiBase = cloud.baseUrl();
        o.renderMode = renderMode;
        h = std::make_unique<HeadlessApp>(std::move(o));
        advance(2.4f);  // the card's rows have all arrived 1.21 s after the entrance began at 1.1 s
    }

    App& app() { return h->app(); }
    LoginScreen* login() { return dynamic_cast<LoginScreen*>(app().currentScreen.get()); }
    RegisterScreen* registration() { return dynamic_cast<RegisterScreen*>(app().currentScreen.get()); }

    void type(const std::wstring& text) {
        for (wchar_t c : text) app().onChar(c);
    }
    void key(int virtualKey, bool shift = false, bool ctrl = false) { app().onKeyDown(virtualKey, ctrl, shift); }
    void press(Vec2 p) {
        app().onMouseMove(p);
        app().onMouseDown(p);
    }
    void release(Vec2 p) { app().onMouseUp(p); }
    void click(const Rect& r) {
        const Vec2 p(r.centerX(), r.centerY());
        press(p);
        release(p);
    }
    // Frames for `ms` milliseconds of the application's clock.
    void frames(int ms) { advance(ms / 1000.0f); }
    // Runs frames until the application's own clock has moved on by `seconds` (software
    // pacing makes a frame longer than the 16 ms the fake clock is moved by).
    void advance(float seconds) {
        const float end = app().uptime + seconds;
        while (app().uptime < end) h->frameAfter(16);
    }
    // A new login page in the same application and home, as the next start would show it.
    void revisitLogin() {
        app().navigate(ScreenLogin, 0);
        advance(1.0f);
        ASSERT_NE(login(), nullptr);
    }

    // Runs frames until `done` holds, waiting in real time for the loopback service too.
    bool runUntil(const std::function<bool()>& done, int realMs = 20000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(realMs);
        while (std::chrono::steady_clock::now() < end) {
            h->frameAfter(16);
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    // Types both fields from an empty, unfocused card and presses Enter.
    void signIn(const std::wstring& user, const std::wstring& password) {
        ASSERT_NE(login(), nullptr);
        click(login()->usernameRect);
        type(user);
        key(platform::vk::Tab);
        type(password);
        key(platform::vk::Return);
    }

    bool sessionFileExists() { return platform::fileExists(toUtf8(sessionFilePath())); }

    FakeCloud cloud;
    std::unique_ptr<HeadlessApp> h;
};
