// The floor plan's stored layout: the default grid, the file text and its reading rules,
// the size limit, the locale, and where a dropped card lands.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

#include "screens/overview/denah_layout.h"
#include "support/locale_test.h"
#include "support/temp_home.h"

namespace {

void writeText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

} // namespace

TEST(DenahGrid, ColumnsAndRowsByUnitCount) {
    // x of the second unit tells the column count: 1 / (cols - 1).
    struct Case {
        int count;
        int cols;
    };
    for (const Case& c : {Case{1, 2}, Case{2, 2}, Case{3, 3}, Case{5, 3}, Case{6, 4}, Case{10, 4}, Case{11, 5},
                          Case{40, 5}}) {
        SCOPED_TRACE(c.count);
        EXPECT_FLOAT_EQ(denahGridPosition(1, c.count, 600).x, 1.0f / static_cast<float>(c.cols - 1));
        EXPECT_FLOAT_EQ(denahGridPosition(c.cols - 1, c.count, 600).x, 1.0f);
        EXPECT_FLOAT_EQ(denahGridPosition(c.cols, c.count, 600).x, 0.0f);
    }
    // One unit sits at the top-left corner, not in the middle; one row means y = 0.
    EXPECT_FLOAT_EQ(denahGridPosition(0, 1, 600).x, 0.0f);
    EXPECT_FLOAT_EQ(denahGridPosition(0, 1, 600).y, 0.0f);
    EXPECT_FLOAT_EQ(denahGridPosition(1, 2, 600).y, 0.0f);
    // Seven units: 4 columns, 2 rows; index 5 is the second card of the second row, 150 px
    // down, or on the bottom edge when 150 px is more than the panel has.
    EXPECT_FLOAT_EQ(denahGridPosition(5, 7, 600).x, 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(denahGridPosition(5, 7, 600).y, 0.25f);
    EXPECT_FLOAT_EQ(denahGridPosition(5, 7, 100).y, 1.0f);
    EXPECT_FLOAT_EQ(denahGridPosition(5, 7, -50).y, 1.0f);  // a panel with no room at all
    // Eleven units, three rows in 200 px: rows closer than 150 px, the last on the edge.
    EXPECT_FLOAT_EQ(denahGridPosition(10, 11, 200).y, 1.0f);
    EXPECT_FLOAT_EQ(denahGridPosition(5, 11, 200).y, 0.5f);
}

TEST(DenahFile, RoundTripIsByteForByteInAscendingIdOrder) {
    DenahLayout layout;
    layout[12] = Vec2(1.0f, 0.5f);
    layout[3] = Vec2(0.25f, 0.0f);
    layout[-7] = Vec2(0.1234f, 0.9876f);
    const std::string text = denahLayoutText(layout);
    EXPECT_EQ(text, "{\"-7\":\"0.1234,0.9876\",\"3\":\"0.2500,0.0000\",\"12\":\"1.0000,0.5000\"}");
    EXPECT_EQ(denahLayoutText(parseDenahLayout(text)), text);
    EXPECT_EQ(denahLayoutText(DenahLayout{}), "{}");
}

TEST(DenahFile, MembersThatAreNotTwoNumbersAreSkipped) {
    struct Case {
        const char* value;  // the member's JSON value
        bool kept;
        float x;
        float y;
    };
    const Case cases[] = {
        {"\"0.5\"", false, 0, 0},             // one number
        {"0.5", false, 0, 0},                 // a number, not a text
        {"\"0.5;0.5\"", false, 0, 0},         // no comma
        {"\"0.5 ,0.5\"", false, 0, 0},        // the comma must follow the first number
        {"\"nan,0.5\"", false, 0, 0},         // not a finite number
        {"\"0.5,inf\"", false, 0, 0},
        {"\"1e999,0.5\"", false, 0, 0},       // beyond any double
        {"\"\"", false, 0, 0},
        {"null", false, 0, 0},
        {"\"1.5,-2\"", true, 1, 0},           // clamped into 0..1
        {"\" 0.25, +0.75 trailing\"", true, 0.25f, 0.75f},
        {"\"2.5e-1,5E-1\"", true, 0.25f, 0.5f},
        {"\"-0,0\"", true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const DenahLayout layout = parseDenahLayout(std::string("{\"9\":\"0.1,0.2\",\"4\":") + c.value + "}");
        EXPECT_EQ(layout.count(9), 1u);  // the good member survives its bad neighbour
        ASSERT_EQ(layout.count(4), c.kept ? 1u : 0u);
        if (c.kept) {
            EXPECT_FLOAT_EQ(layout.at(4).x, c.x);
            EXPECT_FLOAT_EQ(layout.at(4).y, c.y);
        }
    }
    // "-0" must never come back out as "-0.0000".
    EXPECT_EQ(denahLayoutText(parseDenahLayout("{\"4\":\"-0,-0.00001\"}")), "{\"4\":\"0.0000,0.0000\"}");
}

TEST(DenahFile, KeysReadAsLeadingDecimalIntegers) {
    const DenahLayout layout =
        parseDenahLayout("{\"17abc\":\"0.1,0.1\",\"abc\":\"0.2,0.2\",\"-3\":\"0.3,0.3\",\"017\":\"0.4,0.4\","
                         "\"99999999999999999999\":\"0.5,0.5\"}");
    ASSERT_EQ(layout.size(), 4u);
    EXPECT_FLOAT_EQ(layout.at(17).x, 0.4f);  // "017" came later and replaced "17abc"
    EXPECT_FLOAT_EQ(layout.at(0).x, 0.2f);
    EXPECT_FLOAT_EQ(layout.at(-3).x, 0.3f);
    EXPECT_FLOAT_EQ(layout.at(INT64_MAX).x, 0.5f);
}

TEST(DenahFile, OnlyAnObjectIsRead) {
    for (const char* text : {"", "[]", "\"0.5,0.5\"", "{\"1\":\"0.5,0.5\"", "nonsense", "{\"1\":\"0.5,0.5\"} x"}) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(parseDenahLayout(text).empty());
    }
}

TEST(DenahFile, SizeLimitAtTheBoundary) {
    TempHome home;
    const std::string path = denahFilePath();
    ASSERT_EQ(path, home.appData() + "/denah.json");
    const std::string body = "{\"5\":\"0.5,0.5\"}";
    writeText(path, body + std::string(static_cast<size_t>(kDenahFileLimit - 1) - body.size(), ' '));
    EXPECT_EQ(loadDenahLayout(path).size(), 1u);
    writeText(path, body + std::string(static_cast<size_t>(kDenahFileLimit) - body.size(), ' '));
    EXPECT_TRUE(loadDenahLayout(path).empty());
    writeText(path, "");
    EXPECT_TRUE(loadDenahLayout(path).empty());
    EXPECT_TRUE(loadDenahLayout(home.appData() + "/missing.json").empty());
}

TEST(DenahFile, SaveReplacesTheFileAndFailsVisiblyOnAFolder) {
    TempHome home;
    const std::string path = denahFilePath();
    DenahLayout layout;
    layout[2] = Vec2(0.5f, 0.5f);
    ASSERT_TRUE(saveDenahLayout(path, layout));
    EXPECT_EQ(loadDenahLayout(path).size(), 1u);
    EXPECT_FALSE(saveDenahLayout(home.appData(), layout));  // a folder cannot be replaced
    EXPECT_FALSE(saveDenahLayout("", layout));
}

class DenahFileLocale : public LocaleTest {};

TEST_P(DenahFileLocale, NumbersUseAPointWhateverTheLocale) {
    DenahLayout layout;
    layout[1] = Vec2(0.5f, 0.125f);
    EXPECT_EQ(denahLayoutText(layout), "{\"1\":\"0.5000,0.1250\"}");
    const DenahLayout back = parseDenahLayout("{\"1\":\"0.5,0.125\"}");
    ASSERT_EQ(back.size(), 1u);
    EXPECT_FLOAT_EQ(back.at(1).x, 0.5f);
    EXPECT_FLOAT_EQ(back.at(1).y, 0.125f);
    // A decimal comma is not a number of ours: "0,5,0,125" reads as (0, 5) -> (0, 1).
    EXPECT_FLOAT_EQ(parseDenahLayout("{\"1\":\"0,5,0,125\"}").at(1).y, 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Locales, DenahFileLocale, ::testing::Values("C", "id_ID.UTF-8"));

TEST(DenahDrop, DroppedCardLandsInsideThePlacementArea) {
    const Rect panel(100, 50, 1016, 672);  // placement area 800 x 500 from (120, 86)
    const Vec2 grab(10, 20);
    struct Case {
        Vec2 pointer;
        float x;
        float y;
    };
    for (const Case& c : {Case{{530, 356}, 0.5f, 0.5f}, Case{{130, 106}, 0, 0}, Case{{5000, 5000}, 1, 1},
                          Case{{-5000, -5000}, 0, 0}, Case{{930, 606}, 1, 1}}) {
        SCOPED_TRACE(testing::Message() << c.pointer.x << "," << c.pointer.y);
        const Vec2 p = denahDropPosition(panel, c.pointer, grab);
        EXPECT_FLOAT_EQ(p.x, c.x);
        EXPECT_FLOAT_EQ(p.y, c.y);
        if (c.x > 0 && c.x < 1) {
            // Drawn back where it was dropped.
            const Vec2 corner = denahCardCorner(panel, panel.h - 172, p);
            EXPECT_FLOAT_EQ(corner.x, c.pointer.x - grab.x);
            EXPECT_FLOAT_EQ(corner.y, c.pointer.y - grab.y);
        }
    }
    // A panel of 217 px or less has no horizontal room: every drop stores x = 0.
    EXPECT_FLOAT_EQ(denahDropPosition(Rect(0, 0, 217, 672), Vec2(200, 300), Vec2()).x, 0.0f);
    EXPECT_GT(denahDropPosition(Rect(0, 0, 218, 672), Vec2(200, 300), Vec2()).x, 0.0f);
    EXPECT_FLOAT_EQ(denahDropPosition(Rect(0, 0, 1000, 173), Vec2(200, 300), Vec2()).y, 0.0f);
}
