/*
 * Four one-line reads of the application object; token, operator and logo come back as references,
 * not copies.
 */
#include "screens/sales/sales_shell.h"

#include "app/app.h"

const std::wstring& salesSessionToken(const App& app) { return app.session.token; }

bool salesDemoMode(const App& app) { return app.session.isDemo(); }

const Operator& salesOperator(App& app) { return app.currentOperator(); }

const std::vector<uint8_t>& salesLogo(const App& app) { return app.logoBytes; }
