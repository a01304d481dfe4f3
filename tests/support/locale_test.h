// Runs a parameterised test with the process locale switched, C and C++ alike, and restores
// "C" afterwards. A non-"C" locale is proved to be in force first: the C library must then
// print a decimal comma, which our own number texts must never pick up.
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
        ASSERT_NE(std::setlocale(LC_ALL, name), nullptr)
            << "locale " << name << " missing; scripts/deps generates it";
        std::locale::global(std::locale(name));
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
