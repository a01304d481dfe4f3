// QR Code encoder: byte mode, level L, versions 1 to 10.
//
// Index
//   Version table and choice
//   Data codewords
//   Reed-Solomon and interleaving
//   Function patterns
//   Data placement, masks and penalty
//   encodeQr
#include "screens/fnb/qr_encoder.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <limits>

namespace qr {

// ---------------------------------------------------------------------------------------------
// Version table and choice
// ---------------------------------------------------------------------------------------------

// Level L: version, total codewords, ECC per block, group 1 (blocks, data each), group 2.
const std::array<QrVersionRow, 10> qrVersionTable = {{
    {1, 26, 7, 1, 19, 0, 0},
    {2, 44, 10, 1, 34, 0, 0},
    {3, 70, 15, 1, 55, 0, 0},
    {4, 100, 20, 1, 80, 0, 0},
    {5, 134, 26, 1, 108, 0, 0},
    {6, 172, 18, 2, 68, 0, 0},
    {7, 196, 20, 2, 78, 0, 0},
    {8, 242, 24, 2, 97, 0, 0},
    {9, 292, 30, 2, 116, 0, 0},
    {10, 346, 18, 2, 68, 2, 69},
}};

namespace {

// Byte mode counts in 8 bits up to version 9 and in 16 bits from version 10.
int countBits(int version) { return version <= 9 ? 8 : 16; }

// Versions count from 1 and the table from 0. There is no range check here, so callers must have
// established 1 to kMaxVersion.
const QrVersionRow& rowOf(int version) { return qrVersionTable[size_t(version - 1)]; }

// Each version adds four modules per side: version 1 has 21, version 10 has 57. The side is
// therefore always odd, which placeCodewords relies on.
int sideOf(int version) { return 4 * version + 17; }

} // namespace

// Version 10 gives 2 x 68 + 2 x 69 = 274; versions with a single group add zero for the second.
int dataCodewordCount(const QrVersionRow& row) {
    return row.group1Blocks * row.group1DataPerBlock + row.group2Blocks * row.group2DataPerBlock;
}

// The division drops the bits that don't fill a byte. Version 1: (152 - 4 - 8) / 8 = 17. Version
// 10: (2192 - 4 - 16) / 8 = 271, the value of kMaxBytes.
size_t byteCapacity(const QrVersionRow& row) {
    return size_t((8 * dataCodewordCount(row) - 4 - countBits(row.version)) / 8);
}

// Capacity grows from row to row, so the first fit is the smallest; the table must stay in that
// order. 17 bytes give version 1, 18 give version 2, 272 give 0.
int versionFor(size_t length) {
    for (const QrVersionRow& row : qrVersionTable) {
        if (byteCapacity(row) >= length) return row.version;
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Data codewords
// ---------------------------------------------------------------------------------------------

void appendBits(std::vector<uint8_t>& bits, uint32_t value, int count) {
    for (int i = count - 1; i >= 0; --i) bits.push_back(uint8_t((value >> i) & 1));
}

std::vector<uint8_t> dataCodewords(std::string_view bytes, int version) {
    // The empty result carries on: interleavedCodewords finds the wrong size and returns empty as
    // well.
    if (version < 1 || version > kMaxVersion || bytes.size() > byteCapacity(rowOf(version))) return {};
    const size_t capacityBits = size_t(dataCodewordCount(rowOf(version))) * 8;
    std::vector<uint8_t> bits;
    bits.reserve(capacityBits);
    // 0100 is the mode indicator for byte mode; a reader needs it before the count to know how
    // wide the count field is.
    appendBits(bits, 0b0100, 4);
    appendBits(bits, uint32_t(bytes.size()), countBits(version));
    for (char c : bytes) appendBits(bits, uint8_t(c), 8);

    // Mode and count take 12 or 20 bits, so a text that fits leaves at least 4, and the terminator
    // ends on a byte boundary. 17 bytes in version 1: 4 + 8 + 136 = 148, plus 4 is 152.
    const size_t terminator = std::min<size_t>(4, capacityBits - bits.size());
    bits.insert(bits.end(), terminator, 0);
    while (bits.size() % 8 != 0) bits.push_back(0);

    std::vector<uint8_t> codewords;
    codewords.reserve(capacityBits / 8);
    for (size_t i = 0; i < bits.size(); i += 8) {
        uint8_t byte = 0;
        for (size_t k = 0; k < 8; ++k) byte = uint8_t(byte << 1 | bits[i + k]);
        codewords.push_back(byte);
    }
    // XOR with 0xEC ^ 0x11 = 0xFD turns either pad byte into the other, so the padding alternates
    // 0xEC, 0x11, 0xEC until the version's data count is reached.
    for (uint8_t pad = 0xEC; codewords.size() < capacityBits / 8; pad ^= 0xEC ^ 0x11) codewords.push_back(pad);
    return codewords;
}

// ---------------------------------------------------------------------------------------------
// Reed-Solomon and interleaving
// ---------------------------------------------------------------------------------------------

uint8_t gfMultiply(uint8_t x, uint8_t y) {
    // Shift-and-add from the top bit of y down, reducing by 0x11D whenever the running value
    // leaves 8 bits.
    unsigned product = 0;
    for (int i = 7; i >= 0; --i) {
        // The product is below 256 at the start of each round, so product >> 7 is 0 or 1 and
        // selects the reduction without a branch. For 0x80 times 2, the last round makes 0x100 ^
        // 0x11D = 0x1D.
        product = (product << 1) ^ ((product >> 7) * 0x11Du);
        product ^= ((unsigned(y) >> i) & 1u) * x;
    }
    return uint8_t(product);
}

std::vector<uint8_t> rsDivisor(int degree) {
    // Multiplies (x + 2^0)(x + 2^1)... one factor at a time; coef holds the product so far
    // without its leading 1.
    std::vector<uint8_t> coef(size_t(degree), 0);
    uint8_t root = 1;
    for (int k = 0; k < degree; ++k) {
        // Runs downward because position j needs the old value at j - 1; upward, that value would
        // already be overwritten. Degree 2: the first factor leaves {1}, then root 2 gives coef[1]
        // = 2 and coef[0] = 1 ^ 2 = 3, so x^2 + 3x + 2.
        for (int j = k; j >= 0; --j) {
            const uint8_t higher = j == 0 ? 1 : coef[size_t(j - 1)];
            const uint8_t same = j < k ? coef[size_t(j)] : 0;
            coef[size_t(j)] = uint8_t(same ^ gfMultiply(root, higher));
        }
        root = gfMultiply(root, 2);
    }
    return coef;
}

// Polynomial long division with the remainder kept in a sliding window, rem[0] being the highest
// power. The divisor's leading 1 is implied: it cancels the term that is shifted out.
std::vector<uint8_t> rsRemainder(const uint8_t* data, size_t length, const std::vector<uint8_t>& divisor) {
    const size_t d = divisor.size();
    std::vector<uint8_t> rem(d, 0);
    if (d == 0) return rem;
    // The same shift-and-add product as gfMultiply, with the divisor's eight shifted copies
    // made once: factor x coefficient is the XOR of the copies its set bits select.
    std::vector<uint8_t> shifted(8 * d);
    for (size_t k = 0; k < d; ++k) {
        unsigned v = divisor[k];
        for (size_t b = 0; b < 8; ++b) {
            // Row b holds the divisor times 2^b, so the inner loop below needs only XOR and no
            // field multiplication.
            shifted[b * d + k] = uint8_t(v);
            v = (v << 1) ^ ((v >> 7) * 0x11Du);
        }
    }
    for (size_t i = 0; i < length; ++i) {
        // The factor is the leading term to cancel. With divisor {3, 2} and the single data byte
        // 1, the factor is 1 and the remainder becomes {3, 2}.
        const uint8_t factor = uint8_t(data[i] ^ rem[0]);
        // Source and destination overlap, which std::copy permits here because the destination
        // begins before the source.
        std::copy(rem.begin() + 1, rem.end(), rem.begin());
        rem[d - 1] = 0;
        for (size_t b = 0; b < 8; ++b) {
            if (((factor >> b) & 1u) == 0) continue;
            const uint8_t* row = &shifted[b * d];
            for (size_t k = 0; k < d; ++k) rem[k] ^= row[k];
        }
    }
    return rem;
}

std::vector<uint8_t> interleavedCodewords(const std::vector<uint8_t>& data, int version) {
    if (version < 1 || version > kMaxVersion) return {};
    const QrVersionRow& row = rowOf(version);
    if (data.size() != size_t(dataCodewordCount(row))) return {};
    const std::vector<uint8_t> divisor = rsDivisor(row.eccPerBlock);

    // A block refers to its data by offset and owns only its ECC, so `data` must outlive the
    // blocks, as it does within this call.
    struct Block {
        size_t start;
        size_t length;
        std::vector<uint8_t> ecc;
    };
    std::vector<Block> blocks;
    size_t start = 0;
    // The start offset runs on across both calls, so group 2 begins where group 1 ended. Version
    // 10 has starts 0, 68, 136 and 205.
    auto addBlocks = [&](int count, int length) {
        for (int b = 0; b < count; ++b) {
            blocks.push_back({start, size_t(length), rsRemainder(data.data() + start, size_t(length), divisor)});
            start += size_t(length);
        }
    };
    addBlocks(row.group1Blocks, row.group1DataPerBlock);
    addBlocks(row.group2Blocks, row.group2DataPerBlock);

    const size_t longest = size_t(std::max(row.group1DataPerBlock, row.group2DataPerBlock));
    std::vector<uint8_t> out;
    out.reserve(size_t(row.totalCodewords));
    // Takes codeword c of each block in turn, so damage in one spot is spread over several blocks.
    // Shorter blocks drop out at the end: in version 10, c = 68 comes only from the two blocks of
    // 69.
    for (size_t c = 0; c < longest; ++c) {
        for (const Block& b : blocks) {
            if (c < b.length) out.push_back(data[b.start + c]);
        }
    }
    // ECC follows all the data and needs no length test, since the blocks share one ECC length.
    // Version 10 ends at 274 + 4 x 18 = 346 codewords.
    for (size_t c = 0; c < size_t(row.eccPerBlock); ++c) {
        for (const Block& b : blocks) out.push_back(b.ecc[c]);
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Function patterns
// ---------------------------------------------------------------------------------------------

QrCanvas::QrCanvas(int side)
    : size(side), modules(size_t(side) * size_t(side), 0), function(size_t(side) * size_t(side), 0) {}

// A light module is marked as well; otherwise placeCodewords would fill it with data. The position
// is not checked, so callers must stay inside the canvas.
void QrCanvas::setFunction(int row, int col, bool dark) {
    const size_t i = size_t(row) * size_t(size) + size_t(col);
    modules[i] = dark ? 1 : 0;
    function[i] = 1;
}

void drawFinder(QrCanvas& canvas, int x, int y) {
    for (int dy = -4; dy <= 4; ++dy) {
        for (int dx = -4; dx <= 4; ++dx) {
            const int row = y + dy;
            const int col = x + dx;
            // The separator reaches past the symbol on the outer sides: a centre at 3 covers -1 to
            // 7, and -1 is skipped.
            if (row < 0 || row >= canvas.size || col < 0 || col >= canvas.size) continue;
            // Square rings by distance from the centre: 0 and 1 are the dark core, 2 is light, 3
            // is the dark frame and 4 is the light separator.
            const int dist = std::max(std::abs(dx), std::abs(dy));
            canvas.setFunction(row, col, dist != 2 && dist != 4);
        }
    }
}

// The last centre lies 7 modules before the side length, for example 45 - 7 = 38 in version 7.
// Version 1 has no alignment patterns.
std::vector<int> alignmentPositions(int version) {
    switch (version) {
    case 1: return {};
    case 2: return {6, 18};
    case 3: return {6, 22};
    case 4: return {6, 26};
    case 5: return {6, 30};
    case 6: return {6, 34};
    case 7: return {6, 22, 38};
    case 8: return {6, 24, 42};
    case 9: return {6, 26, 46};
    case 10: return {6, 28, 50};
    default: return {};
    }
}

void drawFormatBits(QrCanvas& canvas, int mask) {
    // Level L is 01; the 10-bit BCH remainder under 0x537 follows, then the fixed XOR.
    const uint32_t data = 0b01000u | uint32_t(mask);
    uint32_t rem = data;
    // Ten rounds shift in ten zero bits, and rem >> 9 tells whether 0x537 must be subtracted. Mask
    // 0: data 8 leaves 0x3D6, so 0x23D6 ^ 0x5412 = 0x77C4.
    for (int i = 0; i < 10; ++i) rem = (rem << 1) ^ ((rem >> 9) * 0x537u);
    const uint32_t word = ((data << 10) | rem) ^ 0x5412u;
    auto bit = [word](int k) { return ((word >> k) & 1u) != 0; };

    const int n = canvas.size;
    // First copy, around the top-left finder. Bits 6 to 8 are placed singly because row 6 and
    // column 6 belong to the timing patterns and must be stepped over.
    for (int k = 0; k <= 5; ++k) canvas.setFunction(k, 8, bit(k));
    canvas.setFunction(7, 8, bit(6));
    canvas.setFunction(8, 8, bit(7));
    canvas.setFunction(8, 7, bit(8));
    for (int k = 9; k <= 14; ++k) canvas.setFunction(8, 14 - k, bit(k));

    // Second copy, split between the other two finders: bits 0 to 7 leftward from the right edge,
    // bits 8 to 14 down to the bottom edge.
    for (int k = 0; k <= 7; ++k) canvas.setFunction(8, n - 1 - k, bit(k));
    for (int k = 8; k <= 14; ++k) canvas.setFunction(n - 15 + k, 8, bit(k));
    // The dark module sits just above the second copy's column part and is dark whatever the
    // format word says.
    canvas.setFunction(n - 8, 8, true);
}

void drawVersionBits(QrCanvas& canvas, int version) {
    uint32_t rem = uint32_t(version);
    for (int i = 0; i < 12; ++i) rem = (rem << 1) ^ ((rem >> 11) * 0x1F25u);
    const uint32_t word = (uint32_t(version) << 12) | rem;
    const int n = canvas.size;
    // Each bit is written twice, mirrored across the diagonal, into a 6 x 3 and a 3 x 6 block
    // beside the finders. In version 7, n is 45, so b runs over 34 to 36.
    for (int k = 0; k < 18; ++k) {
        const bool dark = ((word >> k) & 1u) != 0;
        const int a = k / 3;
        const int b = n - 11 + k % 3;
        canvas.setFunction(a, b, dark);
        canvas.setFunction(b, a, dark);
    }
}

void drawFunctionPatterns(QrCanvas& canvas, int version) {
    const int n = canvas.size;
    drawFinder(canvas, 3, 3);
    drawFinder(canvas, n - 4, 3);
    drawFinder(canvas, 3, n - 4);

    // Timing runs only between the separators. Even positions are dark, which agrees with the
    // alignment patterns later drawn across it, as their centres are even.
    for (int i = 8; i <= n - 9; ++i) {
        canvas.setFunction(6, i, i % 2 == 0);
        canvas.setFunction(i, 6, i % 2 == 0);
    }

    const std::vector<int> centres = alignmentPositions(version);
    const int last = centres.empty() ? 0 : centres.back();
    for (int r : centres) {
        for (int c : centres) {
            // These three sit on the finders.
            if ((r == 6 && c == 6) || (r == 6 && c == last) || (r == last && c == 6)) continue;
            for (int dy = -2; dy <= 2; ++dy) {
                for (int dx = -2; dx <= 2; ++dx) {
                    canvas.setFunction(r + dy, c + dx, std::max(std::abs(dx), std::abs(dy)) != 1);
                }
            }
        }
    }

    // Mask 0 is a placeholder: the area must be marked before data is placed, and maskedSymbol
    // writes the real bits later.
    drawFormatBits(canvas, 0);
    if (version >= 7) drawVersionBits(canvas, version);
}

// ---------------------------------------------------------------------------------------------
// Data placement, masks and penalty
// ---------------------------------------------------------------------------------------------

void placeCodewords(QrCanvas& canvas, const std::vector<uint8_t>& codewords) {
    const int n = canvas.size;
    const size_t totalBits = codewords.size() * 8;
    size_t next = 0;
    for (int right = n - 1; right >= 1; right -= 2) {
        // Without this shift the pairs would go on as 6-5, 4-3 and 2-1, leaving column 0
        // unvisited. Now they are 5-4, 3-2 and 1-0.
        if (right == 6) right = 5;  // the vertical timing pattern takes no pair
        // The first pair has right = 4 x version + 16, a multiple of 4, so it runs upward, and the
        // direction alternates from there. The shift to 5 keeps the alternation: 8 is up, 5 down,
        // 3 up, 1 down.
        const bool upward = ((right + 1) & 2) == 0;
        for (int step = 0; step < n; ++step) {
            const int row = upward ? n - 1 - step : step;
            for (int col = right; col >= right - 1; --col) {
                // `next` advances only when a module takes a bit, so function modules are stepped
                // over without losing data.
                if (canvas.isFunction(row, col) || next >= totalBits) continue;
                canvas.at(row, col) = uint8_t((codewords[next / 8] >> (7 - next % 8)) & 1);
                ++next;
            }
        }
    }
}

namespace {

// i is the row and j the column. The mask is a template argument, so the choice is made at compile
// time and not once per module.
template <int Mask>
bool maskHits(int i, int j) {
    if constexpr (Mask == 0) return (i + j) % 2 == 0;
    if constexpr (Mask == 1) return i % 2 == 0;
    if constexpr (Mask == 2) return j % 3 == 0;
    if constexpr (Mask == 3) return (i + j) % 3 == 0;
    if constexpr (Mask == 4) return (i / 2 + j / 3) % 2 == 0;
    if constexpr (Mask == 5) return (i * j) % 2 + (i * j) % 3 == 0;
    if constexpr (Mask == 6) return ((i * j) % 2 + (i * j) % 3) % 2 == 0;
    if constexpr (Mask == 7) return ((i + j) % 2 + (i * j) % 3) % 2 == 0;
    return false;
}

template <int Mask>
void applyMaskOf(QrCanvas& canvas) {
    const int n = canvas.size;
    for (int i = 0; i < n; ++i) {
        uint8_t* row = &canvas.modules[size_t(i) * size_t(n)];
        const uint8_t* fixed = &canvas.function[size_t(i) * size_t(n)];
        // Function modules are left alone, because a reader needs them before it knows the mask.
        // XOR makes the mask its own inverse.
        for (int j = 0; j < n; ++j) row[j] ^= uint8_t(fixed[j] == 0 && maskHits<Mask>(i, j));
    }
}

// Bits c to c+3 of the result are set where columns c .. c+4 of `line` share one colour.
inline uint64_t runsOfFive(uint64_t line, uint64_t pairMask) {
    const uint64_t same = ~(line ^ (line >> 1)) & pairMask;  // bit c: column c equals c + 1
    return same & (same >> 1) & (same >> 2) & (same >> 3);
}

// A run of L >= 5 leaves L - 4 bits in runsOfFive and scores 3 + (L - 5) = (L - 4) + 2.
inline int runScore(uint64_t fives) {
    // A start is a set bit with no set bit just below it, so each run gets its extra 2 once. A run
    // of 7 leaves 3 bits and one start: 3 + 2 = 5.
    const uint64_t starts = fives & ~(fives << 1);
    return std::popcount(fives) + 2 * std::popcount(starts);
}

} // namespace

void applyMask(QrCanvas& canvas, int mask) {
    switch (mask) {
    case 0: applyMaskOf<0>(canvas); break;
    case 1: applyMaskOf<1>(canvas); break;
    case 2: applyMaskOf<2>(canvas); break;
    case 3: applyMaskOf<3>(canvas); break;
    case 4: applyMaskOf<4>(canvas); break;
    case 5: applyMaskOf<5>(canvas); break;
    case 6: applyMaskOf<6>(canvas); break;
    case 7: applyMaskOf<7>(canvas); break;
    default: break;
    }
}

int penalty(int size, const std::vector<uint8_t>& m) {
    // Each row and each column as one word (bit c = module c), so runs and blocks are found
    // with a few word operations instead of a branch per module.
    static_assert(4 * kMaxVersion + 17 <= 64, "a line of the largest symbol fits one word");
    // Size 0 must leave before pairMask, where n - 1 would wrap and the shift would be undefined.
    if (size <= 0 || size > 64) return 0;
    const size_t n = size_t(size);
    std::array<uint64_t, 64> rows{};
    std::array<uint64_t, 64> cols{};
    for (size_t r = 0; r < n; ++r) {
        for (size_t c = 0; c < n; ++c) {
            const uint64_t v = m[r * n + c] & 1u;
            rows[r] |= v << c;
            cols[c] |= v << r;
        }
    }
    // Bits beyond the line are zero and would look like one long run. For n = 21 the mask keeps
    // bits 0 to 19, dropping the pair of column 20 with the empty bit 21.
    const uint64_t pairMask = (uint64_t(1) << (n - 1)) - 1;  // the n - 1 neighbour pairs of a line
    int score = 0;
    for (size_t i = 0; i < n; ++i) score += runScore(runsOfFive(rows[i], pairMask)) + runScore(runsOfFive(cols[i], pairMask));
    for (size_t r = 0; r + 1 < n; ++r) {
        const uint64_t a = rows[r];
        const uint64_t b = rows[r + 1];
        // Bit c is set when columns c and c + 1 of both rows share one colour. Blocks overlap, so
        // a 3 x 3 area counts four times and scores 12.
        const uint64_t blocks = ~(a ^ (a >> 1)) & ~(b ^ (b >> 1)) & ~(a ^ b) & pairMask;
        score += 3 * std::popcount(blocks);
    }
    return score;
}

QrCanvas unmaskedSymbol(std::string_view bytes) {
    const int version = versionFor(bytes.size());
    if (version == 0) return QrCanvas(0);
    QrCanvas canvas(sideOf(version));
    drawFunctionPatterns(canvas, version);
    placeCodewords(canvas, interleavedCodewords(dataCodewords(bytes, version), version));
    return canvas;
}

// Works on a copy because encodeQr tries all eight masks on the same base. The format bits
// overwrite the placeholder for mask 0.
QrMatrix maskedSymbol(const QrCanvas& base, int mask) {
    QrCanvas copy = base;
    applyMask(copy, mask);
    drawFormatBits(copy, mask);
    QrMatrix out;
    out.size = copy.size;
    out.modules = std::move(copy.modules);
    return out;
}

} // namespace qr

// ---------------------------------------------------------------------------------------------
// encodeQr
// ---------------------------------------------------------------------------------------------

QrMatrix encodeQr(std::string_view bytes) {
    const qr::QrCanvas base = qr::unmaskedSymbol(bytes);
    if (base.size == 0) return {};
    QrMatrix best;
    int bestScore = std::numeric_limits<int>::max();
    for (int mask = 0; mask < 8; ++mask) {
        QrMatrix candidate = qr::maskedSymbol(base, mask);
        const int score = qr::penalty(candidate.size, candidate.modules);
        // Strictly lower only: among equal scores the lower mask number stays.
        if (score < bestScore) {
            // The score starts at the largest int, so mask 0 is taken first and `best` is never
            // left empty for a text that fits.
            bestScore = score;
            best = std::move(candidate);
        }
    }
    return best;
}
