// QR Code (model 2) for the links of the shop's QR menu: byte mode, error-correction level L,
// the smallest of versions 1 to 10 that holds the text. A link never needs more, so the
// encoder carries no mode optimisation, no ECI header and no other level.
//
// Index
//   QrMatrix, encodeQr     the result and the one entry the screens use
//   qr::                   the steps of one encoding, visible so that tests can check each of
//                          them and pin a mask to compare with other encoders
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// size x size modules, row-major, 1 = dark. No quiet zone: whoever draws the symbol adds the
// four-module margin. size 0 (and no modules) when the text did not fit.
struct QrMatrix {
    int32_t size = 0;
    std::vector<uint8_t> modules;

    bool dark(int row, int col) const { return modules[size_t(row) * size_t(size) + size_t(col)] != 0; }
};

// The symbol of `bytes` (a link already in UTF-8). Longer than 271 bytes: size 0.
QrMatrix encodeQr(std::string_view bytes);

namespace qr {

// One level-L row of the error-correction characteristics of a version.
struct QrVersionRow {
    int version;
    int totalCodewords;
    int eccPerBlock;
    int group1Blocks;
    int group1DataPerBlock;
    int group2Blocks;
    int group2DataPerBlock;
};

extern const std::array<QrVersionRow, 10> qrVersionTable;

inline constexpr int kMaxVersion = 10;
inline constexpr size_t kMaxBytes = 271;

int dataCodewordCount(const QrVersionRow& row);
// Bytes that fit in byte mode: the data codewords less the mode indicator and count field.
size_t byteCapacity(const QrVersionRow& row);
// The smallest version that holds `length` bytes, or 0 when none does.
int versionFor(size_t length);

// Appends the low `count` bits of `value`, most significant first, one byte per bit.
void appendBits(std::vector<uint8_t>& bits, uint32_t value, int count);
// Mode, count, the bytes, terminator, bit padding and pad codewords of `version`; empty when
// the bytes do not fit that version.
std::vector<uint8_t> dataCodewords(std::string_view bytes, int version);

// GF(256) over x^8 + x^4 + x^3 + x^2 + 1.
uint8_t gfMultiply(uint8_t x, uint8_t y);
// The monic generator polynomial with roots 2^0 .. 2^(degree-1): its `degree` lower
// coefficients, highest power first.
std::vector<uint8_t> rsDivisor(int degree);
// The error-correction codewords of one block: data x^d modulo the divisor.
std::vector<uint8_t> rsRemainder(const uint8_t* data, size_t length, const std::vector<uint8_t>& divisor);
// Data codewords split into blocks, each block's ECC, interleaved into the final sequence;
// empty unless `data` has the version's data codeword count.
std::vector<uint8_t> interleavedCodewords(const std::vector<uint8_t>& data, int version);

// The module matrix under construction and, beside it, which modules belong to the fixed
// patterns (those never take data or a mask).
struct QrCanvas {
    int size = 0;
    std::vector<uint8_t> modules;
    std::vector<uint8_t> function;

    explicit QrCanvas(int side);
    uint8_t& at(int row, int col) { return modules[size_t(row) * size_t(size) + size_t(col)]; }
    bool isFunction(int row, int col) const { return function[size_t(row) * size_t(size) + size_t(col)] != 0; }
    void setFunction(int row, int col, bool dark);
};

// Centre (column x, row y) of a finder; also draws its separator.
void drawFinder(QrCanvas& canvas, int x, int y);
// Centre coordinates of the alignment patterns along each axis.
std::vector<int> alignmentPositions(int version);
void drawFormatBits(QrCanvas& canvas, int mask);
void drawVersionBits(QrCanvas& canvas, int version);
// Finders, timing, alignment, reserved format area with the dark module, version blocks.
void drawFunctionPatterns(QrCanvas& canvas, int version);
// The codewords in the zigzag order, most significant bit first; leftover modules stay light.
void placeCodewords(QrCanvas& canvas, const std::vector<uint8_t>& codewords);
void applyMask(QrCanvas& canvas, int mask);
// Penalty rules 1 (runs of five or more in a row or column) and 2 (2 x 2 blocks of one colour)
// of a size x size matrix; sizes above 64 (beyond any version here) score 0.
int penalty(int size, const std::vector<uint8_t>& modules);

// Function patterns and data of `bytes`, before any mask. Size 0 when the text is too long.
QrCanvas unmaskedSymbol(std::string_view bytes);
// A copy of `base` under `mask`, with that mask's format information.
QrMatrix maskedSymbol(const QrCanvas& base, int mask);

} // namespace qr
