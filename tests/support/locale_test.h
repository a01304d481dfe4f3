// Runs a parameterised test with the process locale switched, C and C++ alike, and restores
// "C" afterwards. A non-"C" locale is proved to be in force first: the C library must then
// print a decimal comma, which our own number texts must never pick up.
//
// Windows names its locales differently ("id-ID"); there the C runtime's locale is switched
// (the C++ library's generic locale model knows only "C"), and a test whose locale the
// system lacks is skipped rather than failed.
#pragma once
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <locale>
#include <string>

class LocaleTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        const char* name = GetParam();
#ifdef _WIN32
        if (std::string(name) != "C") {
            const char* windowsNames[] = {"id-ID", "Indonesian_Indonesia.1252", "Indonesian"};
            const char* set = nullptr;
            for (const char* n : windowsNames)
                if ((set = std::setlocale(LC_ALL, n)) != nullptr) break;
            if (!set) GTEST_SKIP() << "no Indonesian locale on this system";
        }
#else
        ASSERT_NE(std::setlocale(LC_ALL, name), nullptr)
            << "locale " << name << " missing; scripts/deps generates it";
        std::locale::global(std::locale(name));
#endif
        if (std::string(name) != "C") {
            char buf[16];
            std::snprintf(buf, sizeof buf, "%.1f", 2.5);
            ASSERT_STREQ(buf, "2,5");
        }
    }
    void TearDown() override {
        std::setlocale(LC_ALL, "C");
        std::locale::global(std::locale::classic());
    }
};
