// PlugAccount: tells the plug layer when the signed-in account changes. At every sign-in and
// sign-out the plug list of the previous account is forgotten, so the plugs of one shop are
// never switched, or reported, under another shop's session.
#pragma once
#include "app/shell_feature.h"

class PlugAccount : public ShellFeature {
public:
    const char* name() const override { return "plugs"; }
    int rank() const override { return RankPlugAccount; }
    void onSignIn(App& app) override;
    void onSignOut(App& app) override;
};
