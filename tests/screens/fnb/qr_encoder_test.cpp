// The QR encoder on its own: version choice, the bit stream's header, the fixed structure of
// every symbol (dark module, format and version information), the penalty rules on small
// hand-drawn matrices and the choice among masks that score the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "screens/fnb/qr_encoder.h"

namespace {

std::string textOfLength(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += char('a' + (i * 7 + n) % 26);
    return s;
}

// Remainder of a GF(2) polynomial (bit k = coefficient of x^k) modulo `generator`.
uint32_t gf2Mod(uint32_t value, uint32_t generator) {
    int degree = 31;
    while (degree >= 0 && ((generator >> degree) & 1u) == 0) --degree;
    for (int bit = 31; bit >= degree; --bit) {
        if ((value >> bit) & 1u) value ^= generator << (bit - degree);
    }
    return value;
}

// The two 15-bit copies of the format information, bit 0 the least significant.
void readFormat(const QrMatrix& m, uint32_t& first, uint32_t& second) {
    const int n = m.size;
    first = second = 0;
    auto put = [](uint32_t& word, int bit, bool dark) { word |= uint32_t(dark) << bit; };
    for (int k = 0; k <= 5; ++k) put(first, k, m.dark(k, 8));
    put(first, 6, m.dark(7, 8));
    put(first, 7, m.dark(8, 8));
    put(first, 8, m.dark(8, 7));
    for (int k = 9; k <= 14; ++k) put(first, k, m.dark(8, 14 - k));
    for (int k = 0; k <= 7; ++k) put(second, k, m.dark(8, n - 1 - k));
    for (int k = 8; k <= 14; ++k) put(second, k, m.dark(n - 15 + k, 8));
}

// The version blocks: the one above the bottom-left finder and the one left of the top-right.
void readVersion(const QrMatrix& m, uint32_t& bottomLeft, uint32_t& topRight) {
    const int n = m.size;
    bottomLeft = topRight = 0;
    for (int k = 0; k < 18; ++k) {
        bottomLeft |= uint32_t(m.dark(n - 11 + k % 3, k / 3)) << k;
        topRight |= uint32_t(m.dark(k / 3, n - 11 + k % 3)) << k;
    }
}

TEST(QrEncoder, SideFollowsTheLengthOfTheText) {
    const struct {
        size_t length;
        int size;
    } cases[] = {
        {0, 21},   {17, 21},  {18, 25},  {32, 25},  {33, 29},  {53, 29},  {54, 33},  {78, 33},
        {79, 37},  {106, 37}, {107, 41}, {134, 41}, {135, 45}, {154, 45}, {155, 49}, {192, 49},
        {193, 53}, {230, 53}, {231, 57}, {271, 57}, {272, 0},  {1000, 0},
    };
    for (const auto& c : cases) {
        const QrMatrix m = encodeQr(textOfLength(c.length));
        EXPECT_EQ(m.size, c.size) << c.length << " bytes";
        EXPECT_EQ(m.modules.size(), size_t(c.size) * size_t(c.size)) << c.length << " bytes";
    }
}

TEST(QrEncoder, VersionTableHoldsTogether) {
    const size_t capacities[] = {17, 32, 53, 78, 106, 134, 154, 192, 230, 271};
    for (size_t i = 0; i < qr::qrVersionTable.size(); ++i) {
        const qr::QrVersionRow& row = qr::qrVersionTable[i];
        EXPECT_EQ(row.version, int(i) + 1);
        const int blocks = row.group1Blocks + row.group2Blocks;
        EXPECT_EQ(qr::dataCodewordCount(row) + blocks * row.eccPerBlock, row.totalCodewords) << row.version;
        EXPECT_EQ(qr::byteCapacity(row), capacities[i]) << row.version;
    }
}

// Mode 0100, the count (8 bits up to version 9, 16 bits in version 10), the bytes, then the
// terminator and the alternating pad codewords.
TEST(QrEncoder, BitStreamHeaderAndPadding) {
    const struct {
        size_t length;
        int version;
        std::vector<uint8_t> head;
    } cases[] = {
        {0, 1, {0x40, 0x00, 0xEC, 0x11, 0xEC}},
        {1, 1, {0x40, 0x16, 0x10, 0xEC, 0x11}},  // 0100 00000001 01100001 0000
        {230, 9, {0x4E, 0x66, 0x16}},            // count 0xE6 in one byte
        {231, 10, {0x40, 0x0E, 0x76, 0x16}},     // count 0x00E7 in two
        {271, 10, {0x40, 0x10, 0xF6, 0x16}},
    };
    for (const auto& c : cases) {
        const std::string text(c.length, 'a');
        ASSERT_EQ(qr::versionFor(c.length), c.version) << c.length;
        const std::vector<uint8_t> cw = qr::dataCodewords(text, c.version);
        ASSERT_EQ(int(cw.size()), qr::dataCodewordCount(qr::qrVersionTable[size_t(c.version - 1)]));
        for (size_t i = 0; i < c.head.size(); ++i) EXPECT_EQ(cw[i], c.head[i]) << c.length << " bytes, codeword " << i;
    }
    // A text that fills its version exactly ends in its last byte's low half and the terminator.
    const std::string full = textOfLength(17);
    const std::vector<uint8_t> cw = qr::dataCodewords(full, 1);
    EXPECT_EQ(cw.back(), uint8_t((uint8_t(full.back()) & 0x0F) << 4));
    // One byte more than a version holds gives no codewords rather than an overrun.
    EXPECT_TRUE(qr::dataCodewords(textOfLength(18), 1).empty());
    EXPECT_TRUE(qr::interleavedCodewords(std::vector<uint8_t>(18, 0x11), 1).empty());
}

TEST(QrEncoder, FixedStructureOfEveryVersion) {
    for (int version = 1; version <= 10; ++version) {
        const size_t length = qr::byteCapacity(qr::qrVersionTable[size_t(version - 1)]);
        const QrMatrix m = encodeQr(textOfLength(length));
        ASSERT_EQ(m.size, 4 * version + 17);
        const int n = m.size;
        SCOPED_TRACE("version " + std::to_string(version));

        EXPECT_TRUE(m.dark(n - 8, 8));

        uint32_t first = 0, second = 0;
        readFormat(m, first, second);
        EXPECT_EQ(first, second);
        EXPECT_EQ(gf2Mod(first ^ 0x5412u, 0x537u), 0u);
        EXPECT_EQ((first ^ 0x5412u) >> 13, 0b01u);  // level L

        // The chosen mask is the one the format information names.
        const int mask = int(((first ^ 0x5412u) >> 10) & 7u);
        EXPECT_EQ(m.modules, qr::maskedSymbol(qr::unmaskedSymbol(textOfLength(length)), mask).modules);

        // Version blocks exist from version 7 on; below, those modules carry data.
        const qr::QrCanvas base = qr::unmaskedSymbol(textOfLength(length));
        bool anyReserved = false, allReserved = true;
        for (int k = 0; k < 18; ++k) {
            for (bool bottomLeft : {true, false}) {
                const int row = bottomLeft ? n - 11 + k % 3 : k / 3;
                const int col = bottomLeft ? k / 3 : n - 11 + k % 3;
                anyReserved = anyReserved || base.isFunction(row, col);
                allReserved = allReserved && base.isFunction(row, col);
            }
        }
        if (version >= 7) {
            EXPECT_TRUE(allReserved);
            uint32_t bottomLeft = 0, topRight = 0;
            readVersion(m, bottomLeft, topRight);
            EXPECT_EQ(bottomLeft, topRight);
            EXPECT_EQ(bottomLeft >> 12, uint32_t(version));
            EXPECT_EQ(gf2Mod(bottomLeft, 0x1F25u), 0u);
        } else {
            EXPECT_FALSE(anyReserved);
        }
    }
}

// Version 7: alignment centres at 6, 22 and 38 on both axes, less the three finder corners.
TEST(QrEncoder, AlignmentPatternsSkipTheFinders) {
    const qr::QrCanvas base = qr::unmaskedSymbol(textOfLength(150));
    ASSERT_EQ(base.size, 45);
    auto isAlignment = [&](int r, int c) {
        for (int dy = -2; dy <= 2; ++dy) {
            for (int dx = -2; dx <= 2; ++dx) {
                const bool ring = std::max(std::abs(dx), std::abs(dy)) == 1;
                if (!base.isFunction(r + dy, c + dx) || base.modules[size_t((r + dy) * 45 + c + dx)] == ring) return false;
            }
        }
        return true;
    };
    int found = 0;
    for (int r : {6, 22, 38}) {
        for (int c : {6, 22, 38}) {
            const bool corner = (r == 6 && c == 6) || (r == 6 && c == 38) || (r == 38 && c == 6);
            EXPECT_EQ(isAlignment(r, c), !corner) << r << "," << c;
            found += isAlignment(r, c) ? 1 : 0;
        }
    }
    EXPECT_EQ(found, 6);
}

// Rules 1 and 2 only, on an 8 x 8 checkerboard (which scores nothing) with one change each.
TEST(QrEncoder, PenaltyRunsAndBlocks) {
    const struct {
        const char* what;
        std::vector<std::string> rows;
        int score;
    } cases[] = {
        {"checkerboard", {"#.#.#.#.", ".#.#.#.#", "#.#.#.#.", ".#.#.#.#", "#.#.#.#.", ".#.#.#.#", "#.#.#.#.", ".#.#.#.#"}, 0},
        {"run of 5 at a row's start", {"#.#.#.#.", ".#.#.#.#", "#####.#.", ".#.#.#.#", "#.#.#.#.", ".#.#.#.#", "#.#.#.#.", ".#.#.#.#"}, 3},
        {"run of 5 at a row's end", {"#.#.#.#.", ".#.#.#.#", "#.#.#.#.", ".#.#.#.#", "#.#.#.#.", ".#.#.#.#", "#.#.#.#.", ".#.#####"}, 3},
        {"run of 6 in a row", {"#.#.#.#.", ".#.#.#.#", "#.#.#.#.", ".#.#.#.#", "######..", ".#.#.#.#", "#.#.#.#.", ".#.#.#.#"}, 4},
        {"run of 7 in a column", {"#.#.#.#.", ".#.#.#.#", "#.###.#.", ".#.#.#.#", "#.###.#.", ".#.#.#.#", "#.###.#.", ".#.#.#.#"}, 5},
        {"two overlapping 2x2", {"###.#.#.", "####.#.#", "#.#.#.#.", ".#.#.#.#", "#.#.#.#.", ".#.#.#.#", "#.#.#.#.", ".#.#.#.#"}, 6},
        {"four overlapping 2x2", {"###.#.#.", "####.#.#", "###.#.#.", ".#.#.#.#", "#.#.#.#.", ".#.#.#.#", "#.#.#.#.", ".#.#.#.#"}, 12},
        {"light 2x2", {"#.#.#.#.", ".#.#.#.#", "#.#.#.#.", ".#.#.#.#", "#.#.#.#.", ".#.#...#", "#.#.#...", ".#.#.#.#"}, 3},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> modules;
        for (const std::string& row : c.rows) {
            for (char ch : row) modules.push_back(ch == '#' ? 1 : 0);
        }
        EXPECT_EQ(qr::penalty(8, modules), c.score) << c.what;
    }
}

// The same rules counted the plain way, module by module, on whole symbols of every size and
// under every mask: the encoder's word-wise count must agree.
TEST(QrEncoder, PenaltyAgreesWithAPlainCountOnWholeSymbols) {
    auto plain = [](const QrMatrix& m) {
        const int n = m.size;
        int score = 0;
        for (int line = 0; line < n; ++line) {
            for (bool byRow : {true, false}) {
                int run = 0;
                for (int k = 0; k < n; ++k) {
                    const bool here = byRow ? m.dark(line, k) : m.dark(k, line);
                    const bool before = k > 0 && (byRow ? m.dark(line, k - 1) : m.dark(k - 1, line));
                    run = (k > 0 && here == before) ? run + 1 : 1;
                    const bool ends = k == n - 1 || (byRow ? m.dark(line, k + 1) : m.dark(k + 1, line)) != here;
                    if (ends && run >= 5) score += 3 + (run - 5);
                }
            }
        }
        for (int r = 0; r + 1 < n; ++r) {
            for (int c = 0; c + 1 < n; ++c) {
                const bool v = m.dark(r, c);
                if (m.dark(r, c + 1) == v && m.dark(r + 1, c) == v && m.dark(r + 1, c + 1) == v) score += 3;
            }
        }
        return score;
    };
    for (int version = 1; version <= 10; ++version) {
        const qr::QrCanvas base = qr::unmaskedSymbol(textOfLength(qr::byteCapacity(qr::qrVersionTable[size_t(version - 1)])));
        for (int mask = 0; mask < 8; ++mask) {
            const QrMatrix m = qr::maskedSymbol(base, mask);
            EXPECT_EQ(qr::penalty(m.size, m.modules), plain(m)) << "version " << version << ", mask " << mask;
        }
    }
}

// Each of these texts has two masks at the lowest penalty; the lower number must win.
TEST(QrEncoder, EqualPenaltiesGoToTheLowerMask) {
    const struct {
        const char* text;
        int mask;
    } cases[] = {
        {"b", 2},
        {"https://rilo.example/m?t=6", 1},
        {"https://rilo.example/m?t=143", 5},
        {"https://rilo.example/m?t=730", 2},
    };
    for (const auto& c : cases) {
        const qr::QrCanvas base = qr::unmaskedSymbol(c.text);
        std::vector<int> scores;
        for (int mask = 0; mask < 8; ++mask) {
            const QrMatrix m = qr::maskedSymbol(base, mask);
            scores.push_back(qr::penalty(m.size, m.modules));
        }
        const int lowest = *std::min_element(scores.begin(), scores.end());
        ASSERT_GE(std::count(scores.begin(), scores.end(), lowest), 2) << c.text;
        ASSERT_EQ(scores[size_t(c.mask)], lowest) << c.text;
        EXPECT_EQ(encodeQr(c.text).modules, qr::maskedSymbol(base, c.mask).modules) << c.text;
    }
}

} // namespace
