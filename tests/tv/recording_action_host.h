// A session for the TV page's rental actions without the application object: it records the
// toasts, sign-outs, cheers and receipts the page asks for, gives every action one TV step,
// and counts the steps that run. The steps themselves need the application object, so they
// are counted here, never called.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "foundation/api_client.h"
#include "tv/tv_screen.h"

class RecordingActionHost : public TvActionHost {
public:
    explicit RecordingActionHost(TvScreen& screen, std::wstring sessionToken = L"tok-uji")
        : token(std::move(sessionToken)), screen_(screen) {}

    struct Toast {
        std::wstring text;
        bool error = false;
    };

    std::wstring sessionToken() const override { return token; }
    void toast(const std::wstring& text, bool isError) override { toasts.push_back({text, isError}); }
    void logout() override {
        ++logouts;
        token.clear();
    }
    void cheer(const std::wstring& text) override { cheers.push_back(text); }
    void infoSound() override { ++sounds; }
    void runCallbacks() override {
        stepsRun += static_cast<int>(screen_.tvCallbacks.size());
        screen_.tvCallbacks.clear();
    }
    void queueActionSteps(const std::wstring&, int64_t, int64_t, int32_t) override {
        screen_.tvCallbacks.push_back([](App&) {});
        ++stepsQueued;
    }
    void printReceipt(const ApiResponse& reply, const JsonValue& body) override {
        receipts.push_back(body.dump());
        receiptMessages.push_back(reply.message);
    }

    const Toast& lastToast() const {
        static const Toast none;
        return toasts.empty() ? none : toasts.back();
    }
    bool saw(const std::wstring& text) const {
        for (const Toast& t : toasts)
            if (t.text == text) return true;
        return false;
    }
    void forget() {
        toasts.clear();
        cheers.clear();
        receipts.clear();
        receiptMessages.clear();
        stepsRun = stepsQueued = sounds = 0;
    }

    std::wstring token;
    std::vector<Toast> toasts;
    int logouts = 0;
    std::vector<std::wstring> cheers;
    std::vector<std::string> receipts;  // bodies of the receipts asked for
    std::vector<std::wstring> receiptMessages;
    int stepsQueued = 0;
    int stepsRun = 0;
    int sounds = 0;  // information sounds of start and resume presses

private:
    TvScreen& screen_;
};
