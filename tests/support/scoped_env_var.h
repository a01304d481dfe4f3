// Sets (or unsets) one environment variable for a scope and puts the old value back.
// Only for a test's main thread while no worker reads the environment.
#pragma once
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

// The C runtime's own environment calls, so getenv (and the Windows C runtime's zone, TZ)
// see the change on every platform.
inline void setEnvironmentVariable(const char* name, const char* value) {
#ifdef _WIN32
    _putenv_s(name, value ? value : "");  // "" removes the variable there
#else
    if (value) setenv(name, value, 1);
    else unsetenv(name);
#endif
}

inline void reloadTimeZone() {
#ifdef _WIN32
    _tzset();
#else
    tzset();
#endif
}

class ScopedEnvVar {
public:
    // `value` nullptr unsets the variable.
    ScopedEnvVar(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) previous_ = std::string(old);
        setEnvironmentVariable(name, value);
    }
    ~ScopedEnvVar() { setEnvironmentVariable(name_.c_str(), previous_ ? previous_->c_str() : nullptr); }
    ScopedEnvVar(const ScopedEnvVar&) = delete;
    ScopedEnvVar& operator=(const ScopedEnvVar&) = delete;

private:
    std::string name_;
    std::optional<std::string> previous_;
};

// Clears every proxy variable for a scope, so loopback tests never detour through a proxy
// configured on the machine that runs them.
class ScopedNoProxy {
public:
    ScopedNoProxy()
        : a_("http_proxy", nullptr), b_("https_proxy", nullptr), c_("all_proxy", nullptr),
          d_("HTTP_PROXY", nullptr), e_("HTTPS_PROXY", nullptr), f_("ALL_PROXY", nullptr),
          g_("no_proxy", nullptr), h_("NO_PROXY", nullptr) {}

private:
    ScopedEnvVar a_, b_, c_, d_, e_, f_, g_, h_;
};

// Sets TZ for a scope (the C library reads it after tzset) and puts the old zone back.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone) : tz_(std::in_place, "TZ", zone) { reloadTimeZone(); }
    ~ScopedTimeZone() {
        tz_.reset();
        reloadTimeZone();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    std::optional<ScopedEnvVar> tz_;
};
