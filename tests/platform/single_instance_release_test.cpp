// Letting go of the single-instance lock before the process becomes another program (the
// self-update's restart): the new program must find itself the first copy.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/single_instance.h"
#include "support/temp_home.h"

namespace {

using platform::SingleInstance;
using Role = SingleInstance::Role;

TEST(SingleInstanceRelease, AfterReleaseTheNextStartIsTheFirstCopy) {
    TempHome home;
    const std::string dir = home.root();
#ifndef _WIN32
    // Linux: the socket a later start talks to lies beside the lock (Windows has no file).
    const std::string socket = dir + "/" + platform::kInstanceSocketName;
#endif

    SingleInstance running;
    ASSERT_EQ(running.acquire(dir), Role::First);
    ASSERT_TRUE(running.listening());
    {
        SingleInstance early;
        EXPECT_EQ(early.acquire(dir), Role::Second) << "held before the release";
    }
    EXPECT_TRUE(running.pollBringForward());

    running.release();
    EXPECT_FALSE(running.listening());
#ifndef _WIN32
    EXPECT_FALSE(std::filesystem::exists(socket));
#endif
    EXPECT_FALSE(running.pollBringForward());

    SingleInstance next;
    EXPECT_EQ(next.acquire(dir), Role::First);
    EXPECT_TRUE(next.listening());
    running.release();  // a second release changes nothing for the new holder
#ifndef _WIN32
    EXPECT_TRUE(std::filesystem::exists(socket));
#endif
    SingleInstance later;
    EXPECT_EQ(later.acquire(dir), Role::Second);
}

} // namespace
