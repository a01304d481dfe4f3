// One running copy of the program per user. The first start holds an advisory lock on
// "RiloBillingWindowsTimerOwner.lock" and listens on a local socket beside it; a later
// start finds the lock taken, asks the first copy to come forward and ends.
#pragma once
#include <memory>
#include <string>

namespace platform {

class SingleInstance {
public:
    enum class Role {
        First,   // this process runs the program (also when no lock could be made at all)
        Second,  // another copy runs; it was asked to come forward; exit with 0
    };

    SingleInstance();
    ~SingleInstance();  // lets go of the lock and removes the socket (first copy only)
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Takes the lock in `dir` (see instanceLockDir()). Call once.
    Role acquire(const std::string& dir);

    // First copy, polled from the frame loop, never blocks: true when at least one later
    // start asked for the window since the last call.
    bool pollBringForward();

    // True when the first copy is listening for later starts.
    bool listening() const;

    // Lets go of the lock and the socket now (as the destructor does), for a process that
    // is about to become another program which must be the first copy itself.
    void release();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The lock's folder on Linux: $XDG_RUNTIME_DIR when it names a folder, else the data folder
// (created when missing). Windows names its lock in the session instead and ignores it.
std::string instanceLockDir();

inline constexpr const char* kInstanceLockName = "RiloBillingWindowsTimerOwner.lock";
inline constexpr const char* kInstanceSocketName = "RiloBillingWindowsTimerOwner.sock";

} // namespace platform
