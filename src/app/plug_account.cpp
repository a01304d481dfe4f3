/*
 * Passes both sign-in and sign-out to one account-change call.
 */
#include "app/plug_account.h"

#include "plugs/plug_cache.h"

void PlugAccount::onSignIn(App&) { TuyaLocal::OnAccountChanged(); }

void PlugAccount::onSignOut(App&) { TuyaLocal::OnAccountChanged(); }
