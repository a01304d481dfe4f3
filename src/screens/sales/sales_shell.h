// Where the sales pages reach the application object's session: every read of the shell's
// session state by this folder goes through these few functions, so a change in how App
// holds its session touches one file here.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class App;
struct Operator;

// The token every request carries; "demo" in demo mode, empty when signed out.
const std::wstring& salesSessionToken(const App& app);
// The session token "demo": sample data, local changes, nothing sent.
bool salesDemoMode(const App& app);
// The signed-in operator with the rights the service gave.
const Operator& salesOperator(App& app);
// The application logo (PNG bytes), drawn under the image cache key kSalesLogoKey.
const std::vector<uint8_t>& salesLogo(const App& app);
inline constexpr const char* kSalesLogoKey = "app-logo";
