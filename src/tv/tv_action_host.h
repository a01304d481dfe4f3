// What the rental actions of the TV control page ask of the signed-in session around them:
// its token, toasts, the sign-out, the assistant's cheer, and the TV, plug and receipt steps
// that other parts of the rental subsystem add. The page's write-ahead submission, its
// replies and its replay speak only to this, so they run with the application object
// (AppTvActionHost) or without it (tests, and the program the queue's crash test kills).
#pragma once
#include <cstdint>
#include <string>

class App;
class TvScreen;
struct ApiResponse;
struct JsonValue;

class TvActionHost {
public:
    virtual ~TvActionHost() = default;

    // "demo" in demo mode; empty once signed out.
    virtual std::wstring sessionToken() const = 0;
    virtual void toast(const std::wstring& text, bool isError) = 0;
    // Ends the session. The page goes away once the frame that holds it lets go of it, so
    // the caller returns at once.
    virtual void logout() = 0;
    // The assistant's congratulation, e.g. a member's reward.
    virtual void cheer(const std::wstring& text) = 0;

    // The short information sound of a start or resume press, whatever the mute switch says.
    virtual void infoSound() = 0;

    // Runs the page's queued TV and plug steps in their order; the list is empty afterwards
    // (steps queued by a step wait for the next run).
    virtual void runCallbacks() = 0;
    // Queues the TV and plug steps of an action about to be submitted.
    virtual void queueActionSteps(const std::wstring& action, int64_t tvId, int64_t paketId, int32_t tambahMenit) = 0;
    // The service confirmed a stop: its receipt, when the body asked for one.
    virtual void printReceipt(const ApiResponse& reply, const JsonValue& body) = 0;
};

// The application object as the host. Only this type reads or changes App for the page's
// rental actions.
class AppTvActionHost final : public TvActionHost {
public:
    AppTvActionHost(App& app, TvScreen& screen) : app_(app), screen_(screen) {}

    std::wstring sessionToken() const override;
    void toast(const std::wstring& text, bool isError) override;
    void logout() override;
    void cheer(const std::wstring& text) override;
    void infoSound() override;
    void runCallbacks() override;
    void queueActionSteps(const std::wstring& action, int64_t tvId, int64_t paketId, int32_t tambahMenit) override;
    void printReceipt(const ApiResponse& reply, const JsonValue& body) override;

private:
    App& app_;
    TvScreen& screen_;
};
