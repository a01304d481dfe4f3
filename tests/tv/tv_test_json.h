// Reply texts for the rental tests.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "foundation/json_value.h"

inline JsonValue parseJson(const std::string& text) {
    bool ok = false;
    JsonValue v = JsonValue::parse(text, &ok);
    EXPECT_TRUE(ok) << text;
    return v;
}
