// TvLink: the shell's side of TV rental control. It holds the one persistent TV control page
// and the one pending TV action, makes the page on the first frame after a real sign-in (and
// whenever a page, the palette or the assistant first needs it), keeps it running behind
// other pages, runs the expiry guard every frame, and calls the rental subsystem's services
// at sign-in, sign-out and close. The page itself comes from the maker the rental subsystem
// registers (registerTvPageMaker); without one the page shows no units.
#pragma once
#include <memory>
#include <optional>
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

    std::shared_ptr<TvControlPage> screen;
    std::optional<PendingTvAction> pendingAction;
};
