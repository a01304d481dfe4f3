// TvLink: the shell's side of TV rental control. It holds the one persistent TV control page
// and the requests other pages leave for it (a short line, oldest first, each refused with a
// message when the line is full or when it waited too long), makes the page on the first frame after a real sign-in (and
// whenever a page, the palette or the assistant first needs it), keeps it running behind
// other pages, runs the expiry guard every frame, and calls the rental subsystem's services
// at sign-in, sign-out and close. The page itself comes from the maker the rental subsystem
// registers (registerTvPageMaker); without one the page shows no units.
#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "app/shell_feature.h"
#include "app/tv_access.h"

class TvLink : public ShellFeature {
public:
    // The page's unit summaries, or none while there is no page.
    std::vector<TvUnitSummary> unitSummaries() const;
    // Signed in and no page yet: makes it and enters it.
    void ensurePage(App& app);
    // The page without entering it (the screen factory enters it as the current page); true
    // when it was made now.
    bool makePage(App& app);

    const char* name() const override { return "tv"; }
    int rank() const override { return RankTv; }
    void onSignIn(App& app) override;
    void onSignOut(App& app) override;
    void onClose(App& app) override;
    void onCloseUndone(App& app) override;
    void update(App& app, float dt) override;

    // ---- Requests of other pages ----
    static constexpr size_t kMaxWaiting = 6;
    // A request nobody could carry out in this time is refused: the cashier expects the
    // unit to change now, not whenever the page is ready again.
    static constexpr float kLifetimeSeconds = 20.0f;
    static constexpr size_t kOutcomesKept = 32;

    // The request's id; 0 when the line is full (the error toast says so).
    uint64_t add(App& app, PendingTvAction request);
    // The oldest waiting request, taken out of the line.
    bool takeOldest(PendingTvAction& out);
    // The page says what it did with a request it took.
    void report(uint64_t id, TvRequestOutcome outcome);
    TvRequestOutcome outcome(uint64_t id) const;

    std::shared_ptr<TvControlPage> screen;
    std::deque<PendingTvAction> waiting;

private:
    void dropWaiting();

    std::deque<std::pair<uint64_t, TvRequestOutcome>> outcomes_;
    uint64_t nextId_ = 1;
};
