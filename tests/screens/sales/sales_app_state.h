// Where the sales tests read and set the shell's state: the names App gives its toast,
// session and operator live here only.
#pragma once
#include <string>

#include "app/app.h"

inline const std::wstring& toastOf(App& app) { return app.toasts.text; }
inline bool toastIsErrorOf(App& app) { return app.toasts.isError; }
inline void clearToast(App& app) { app.toasts.text.clear(); }
inline Operator& operatorOf(App& app) { return app.session.operatorInfo; }
inline const std::wstring& tokenOf(App& app) { return app.session.token; }
// Makes the session look signed in to the service without any sign-in hook running.
inline void setTokenOf(App& app, std::wstring token) { app.session.token = std::move(token); }
