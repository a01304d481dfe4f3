// Our symbols against programs that know QR Code independently of us: two readers (zbar and
// ZXing) must read back the exact bytes from a PNG of every length we can encode, and a second
// encoder (python3-qrcode, pinned to our version, mask and byte mode) must draw the identical
// matrix. The pictures stay in build/artifacts/qr/ for a person to look at.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/draw_device.h"
#include "screens/fnb/qr_encoder.h"

namespace {

constexpr int kQuietZone = 4;
constexpr int kPixelsPerModule = 4;

std::string artifactsDir() {
    const std::string out = std::string(RILO_TEST_BINARY_DIR) + "/artifacts/qr";
    EXPECT_EQ(std::system(("mkdir -p '" + out + "'").c_str()), 0);
    return out;
}

// Runs a shell command line (every argument is ours and quoted) and returns its standard output.
bool runCapture(const std::string& command, std::string& out) {
    out.clear();
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return false;
    char buffer[4096];
    size_t got = 0;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, got);
    return pclose(pipe) == 0;
}

bool writeSymbolPng(const QrMatrix& m, const std::string& path) {
    const int side = (m.size + 2 * kQuietZone) * kPixelsPerModule;
    std::vector<uint32_t> pixels(size_t(side) * size_t(side), 0xFFFFFFFFu);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const int row = y / kPixelsPerModule - kQuietZone;
            const int col = x / kPixelsPerModule - kQuietZone;
            if (row >= 0 && row < m.size && col >= 0 && col < m.size && m.dark(row, col)) {
                pixels[size_t(y) * size_t(side) + size_t(x)] = 0xFF000000u;
            }
        }
    }
    return platform::writePngFile(path, pixels, uint32_t(side), uint32_t(side));
}

// A menu link followed by Indonesian text with two-, three- and four-byte UTF-8 characters,
// cut to exactly `n` bytes; a character the cut would split becomes ASCII so the text stays
// valid UTF-8. The start shifts with `n` so neighbouring lengths carry different bytes.
std::string menuText(size_t n) {
    static const std::string source =
        "https://menu.rilo.example/mobile/api_mobile/qr_menu.php?t=demo_tv_12 "
        "Es Teh Manis \xE2\x80\x94 Rp 5.000 \xC2\xB7 Nasi Goreng Spesial \xF0\x9F\x8D\x9B \xC2\xB7 "
        "Kopi Susu \xE2\x98\x95 \xC2\xB7 Mi\xC3\xAA Ayam Bakso \xC2\xB7 Pisang Goreng Keju \xC2\xB7 "
        "Jus Alpukat 12.000 \xE2\x80\x94 Meja 7, PS5 \xE2\x9C\x93 ";
    std::string text;
    size_t at = (n * 13) % source.size();
    while ((uint8_t(source[at]) & 0xC0) == 0x80) at = (at + 1) % source.size();
    while (text.size() < n) {
        text += source[at];
        at = (at + 1) % source.size();
    }
    // Replace a trailing partial sequence.
    size_t lead = text.size();
    while (lead > 0 && (uint8_t(text[lead - 1]) & 0xC0) == 0x80) --lead;
    if (lead > 0 && (uint8_t(text[lead - 1]) & 0x80) != 0) {
        const uint8_t first = uint8_t(text[lead - 1]);
        const size_t need = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : 2;
        if (text.size() - (lead - 1) < need) {
            for (size_t i = lead - 1; i < text.size(); ++i) text[i] = '-';
        }
    }
    return text;
}

std::string lengthName(size_t n) {
    char name[32];
    std::snprintf(name, sizeof name, "len_%03zu.png", n);
    return name;
}

int maskOf(const QrMatrix& m) {
    int word = 0;
    for (int k = 0; k <= 5; ++k) word |= int(m.dark(k, 8)) << k;
    word |= int(m.dark(7, 8)) << 6 | int(m.dark(8, 8)) << 7 | int(m.dark(8, 7)) << 8;
    for (int k = 9; k <= 14; ++k) word |= int(m.dark(8, 14 - k)) << k;
    return ((word ^ 0x5412) >> 10) & 7;
}

std::string hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (char c : bytes) {
        out += digits[uint8_t(c) >> 4];
        out += digits[uint8_t(c) & 15];
    }
    return out;
}

std::string asBits(const QrMatrix& m) {
    std::string out;
    for (uint8_t v : m.modules) out += char('0' + v);
    return out;
}

// One reader run over every picture (a reader start costs more than its decoding); a
// mismatch is then narrowed down picture by picture.
TEST(QrReaders, ZbarAndZxingReadBackEveryLength) {
    const std::string dir = artifactsDir();
    std::vector<std::string> texts;
    std::vector<std::string> paths;
    std::string fileArgs;
    for (size_t n = 0; n <= qr::kMaxBytes; ++n) {
        texts.push_back(menuText(n));
        ASSERT_EQ(texts.back().size(), n);
        const QrMatrix m = encodeQr(texts.back());
        ASSERT_GT(m.size, 0) << n;
        paths.push_back(dir + "/" + lengthName(n));
        ASSERT_TRUE(writeSymbolPng(m, paths.back())) << paths.back();
        fileArgs += " '" + paths.back() + "'";
    }

    // zbar prints the bytes of each picture in turn with nothing between them; -Sbinary keeps
    // them as stored instead of guessing a character set.
    const std::string zbar = "zbarimg --quiet --raw --nodbus -Sbinary";
    std::string all;
    const bool allOk = runCapture(zbar + fileArgs + " 2>/dev/null", all);
    std::string expected;
    for (const std::string& t : texts) expected += t;
    if (!allOk || all != expected) {
        for (size_t n = 0; n < paths.size(); ++n) {
            std::string one;
            const bool ok = runCapture(zbar + " '" + paths[n] + "' 2>/dev/null", one);
            EXPECT_TRUE(ok && one == texts[n]) << "zbarimg " << paths[n] << ": [" << one << "]";
        }
        ADD_FAILURE() << "zbarimg did not read every picture back";
    }

    // ZXing reports each picture as a block of "Name: value" lines; Bytes is in hex.
    // Its exit status only says whether some picture failed; the report says which.
    std::string report;
    runCapture("ZXingReader -format QRCode" + fileArgs + " 2>/dev/null", report);
    std::istringstream lines(report);
    std::string line, file;
    std::vector<std::string> bytesOf(paths.size()), levelOf(paths.size());
    std::vector<bool> seen(paths.size(), false);
    auto valueOf = [](const std::string& l) {
        const size_t colon = l.find(':');
        const size_t start = l.find_first_not_of(' ', colon + 1);
        return start == std::string::npos ? std::string() : l.substr(start);
    };
    size_t current = paths.size();
    while (std::getline(lines, line)) {
        if (line.rfind("File:", 0) == 0) {
            file = valueOf(line);
            current = paths.size();
            for (size_t n = 0; n < paths.size(); ++n) {
                if (paths[n] == file) current = n;
            }
            if (current < paths.size()) seen[current] = true;
        } else if (current < paths.size() && line.rfind("Bytes:", 0) == 0) {
            std::istringstream hexBytes(valueOf(line));
            std::string pair;
            while (hexBytes >> pair) bytesOf[current] += char(std::stoi(pair, nullptr, 16));
        } else if (current < paths.size() && line.rfind("EC Level:", 0) == 0) {
            levelOf[current] = valueOf(line);
        }
    }
    for (size_t n = 0; n < paths.size(); ++n) {
        EXPECT_TRUE(seen[n]) << "ZXingReader skipped " << paths[n];
        EXPECT_EQ(bytesOf[n], texts[n]) << "ZXingReader " << paths[n];
        EXPECT_EQ(levelOf[n], "L") << "ZXingReader " << paths[n];
    }
}

// Every symbol of 0 to 271 bytes with the mask our penalty chose, and a few texts under all
// eight masks, drawn again by python3-qrcode with the same version, mask, level and mode.
TEST(QrSecondEncoder, SameMatricesAsPythonQrcode) {
    const std::string dir = artifactsDir();
    std::vector<std::string> labels;
    std::vector<std::string> ours;
    std::ostringstream requests;
    auto add = [&](const std::string& label, const std::string& text, const QrMatrix& m, int mask) {
        labels.push_back(label);
        ours.push_back(asBits(m));
        requests << qr::versionFor(text.size()) << ' ' << mask << ' ' << hex(text) << '\n';
    };
    for (size_t n = 0; n <= qr::kMaxBytes; ++n) {
        const std::string text = menuText(n);
        const QrMatrix m = encodeQr(text);
        add(std::to_string(n) + " bytes", text, m, maskOf(m));
    }
    std::string everyByte;
    for (int b = 0; b < 256; ++b) everyByte += char(255 - b);
    const std::string texts[] = {
        "",
        "https://menu.rilo.example/mobile/api_mobile/qr_menu.php?t=demo_rental",
        menuText(100),
        everyByte.substr(0, 150),
        menuText(192),
        everyByte.substr(0, 231),
        (everyByte + everyByte).substr(0, 271),
    };
    for (const std::string& text : texts) {
        const qr::QrCanvas base = qr::unmaskedSymbol(text);
        for (int mask = 0; mask < 8; ++mask) {
            add(std::to_string(text.size()) + " bytes, mask " + std::to_string(mask), text,
                qr::maskedSymbol(base, mask), mask);
        }
    }

    const std::string input = dir + "/python_requests.txt";
    const std::string output = dir + "/python_matrices.txt";
    std::ofstream(input) << requests.str();
    const std::string script = std::string(RILO_TEST_SOURCE_DIR) + "/tests/screens/fnb/qr_reference.py";
    // Debian's own interpreter: the package lives in its dist-packages.
    std::string ignored;
    ASSERT_TRUE(runCapture("/usr/bin/python3 '" + script + "' < '" + input + "' > '" + output + "'", ignored));

    std::ifstream in(output);
    std::string line;
    size_t i = 0;
    for (; i < labels.size() && std::getline(in, line); ++i) EXPECT_EQ(line, ours[i]) << labels[i];
    EXPECT_EQ(i, labels.size());
}

} // namespace
