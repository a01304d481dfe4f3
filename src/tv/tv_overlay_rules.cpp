/*
 * Supplies the tables, geometry and parsing behind the overlay dialog, and keeps no state between
 * calls. overlayDialogLayout places the card for the window size, and overlayControlsFor turns
 * that card and a tab number into pressable rectangles. A pressed control goes to
 * applyOverlayControl, which uses its index to find the draft field in the same tables. Row order
 * is therefore shared between drawing, hit testing and editing. The text parsers do not report
 * errors but fall back to a fixed value.
 */
#include "tv/tv_overlay_rules.h"

#include <algorithm>
#include <limits>

#include "foundation/utf.h"

// Each row ties a label to a layout field with its lowest value, highest value and step. The
// drawing places the position heading for exactly five rows, so another row needs that offset
// changed too.
const std::array<OverlaySizeRow, 5> kOverlaySizeRows = {{
    {L"Ukuran Jam Timer", &TvOverlayLayout::timerSize, 1, 140, 2},
    {L"Ukuran Label Status", &TvOverlayLayout::labelSize, 1, 32, 1},
    {L"Ukuran No. TV & Tamu", &TvOverlayLayout::infoSize, 1, 48, 2},
    {L"Ukuran Nama Rental", &TvOverlayLayout::rentalSize, 1, 36, 1},
    {L"Jarak Tepi (Margin)", &TvOverlayLayout::margin, 0, 96, 4},
}};

const std::array<OverlayPositionRow, 4> kOverlayPositionRows = {{
    {L"Posisi Jam Timer", &TvOverlayLayout::posTimer},
    {L"Posisi Nomor TV", &TvOverlayLayout::posTvNo},
    {L"Posisi Nama Tamu", &TvOverlayLayout::posCustomer},
    {L"Posisi Nama Rental", &TvOverlayLayout::posRental},
}};

const std::array<OverlayColourRow, 6> kOverlayColourRows = {{
    {L"Timer Normal", &TvOverlayLayout::colorNormal},
    {L"Timer Hampir Habis", &TvOverlayLayout::colorWarning},
    {L"Timer Habis / Danger", &TvOverlayLayout::colorDanger},
    {L"Timer Open Billing", &TvOverlayLayout::colorOpenBill},
    {L"Teks Info (TV / Tamu)", &TvOverlayLayout::colorInfo},
    {L"Label & Nama Rental", &TvOverlayLayout::colorLabel},
}};

// Must stay at four entries: index 4 means the master switch, and a fifth entry would take over
// its presses in applyOverlayControl.
const std::array<OverlayShowSwitch, 4> kOverlayShowSwitches = {{
    {L"Nomor TV", &TvOverlayLayout::showTvNo},
    {L"Nama Tamu", &TvOverlayLayout::showCustomer},
    {L"Nama Rental", &TvOverlayLayout::showRental},
    {L"Label Status", &TvOverlayLayout::showLabel},
}};

// The code is what the layout stores and the TV receives; the label is only for the chip. The chip
// width in overlayControlsFor is worked out for five of them.
const std::array<OverlayPositionChip, 5> kOverlayPositions = {{
    {"TL", L"Kiri Atas"},
    {"TR", L"Kanan Atas"},
    {"BL", L"Kiri Bawah"},
    {"BR", L"Kanan Bawah"},
    {"C", L"Tengah"},
}};

// Eight-digit values carry alpha first. The left edge of the swatches in overlayControlsFor counts
// on eight entries.
const std::array<const char*, 8> kOverlaySwatches = {"#00FF9D", "#00E5FF", "#FFD84D", "#FF4D6A",
                                                     "#FFFFFF", "#CCFFFFFF", "#A78BFA", "#FB923C"};

namespace {

bool inRange(int index, size_t count) { return index >= 0 && static_cast<size_t>(index) < count; }

} // namespace

// Changes the draft only; nothing is stored or sent until the save. An index outside its table
// leaves the draft as it was.
void applyOverlayControl(TvOverlayLayout& draft, const OverlayControl& c) {
    switch (static_cast<OverlayControlKind>(c.kind)) {
    case OverlayControlKind::Stepper: {
        if (!inRange(c.index, kOverlaySizeRows.size())) return;
        const OverlaySizeRow& row = kOverlaySizeRows[static_cast<size_t>(c.index)];
        // Widened so a stored value far outside the range cannot overflow on the way back.
        const int64_t next = static_cast<int64_t>(draft.*row.field) + c.delta;
        // The clamp lets a step end short at the limit: timer size 139 plus 2 becomes 140, and the
        // next minus gives 138.
        draft.*row.field = static_cast<int32_t>(std::clamp<int64_t>(next, row.min, row.max));
        return;
    }
    case OverlayControlKind::Position:
        if (inRange(c.index, kOverlayPositionRows.size()))
            draft.*kOverlayPositionRows[static_cast<size_t>(c.index)].field = c.value;
        return;
    case OverlayControlKind::Toggle:
        if (inRange(c.index, kOverlayShowSwitches.size())) {
            bool& flag = draft.*kOverlayShowSwitches[static_cast<size_t>(c.index)].field;
            flag = !flag;
        } else if (c.index == 4) {
            // Flips only the master flag; the four show switches keep their values for when the
            // overlay is shown again.
            draft.hidden = !draft.hidden;
        }
        return;
    case OverlayControlKind::Swatch:
        if (inRange(c.index, kOverlayColourRows.size()))
            draft.*kOverlayColourRows[static_cast<size_t>(c.index)].field = c.value;
        return;
    }
}

// Brings stored or drafted sizes into their ranges, so a margin of 120 becomes 96. Only the margin
// may be 0. Positions and colours are not touched.
void clampOverlayLayout(TvOverlayLayout& layout) {
    for (const OverlaySizeRow& row : kOverlaySizeRows)
        layout.*row.field = std::clamp(layout.*row.field, row.min, row.max);
}

// Reads leading blanks, an optional sign and digits, and ignores what follows: "12 menit" gives
// 12. Text without a number gives 5, and a number below 1 gives 1.
int32_t parseWarnMinutes(const std::wstring& text) {
    constexpr int32_t kDefault = 5;
    size_t i = 0;
    while (i < text.size() && (text[i] == L' ' || (text[i] >= L'\t' && text[i] <= L'\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) negative = text[i++] == L'-';
    int64_t value = 0;
    // Counted apart from the value so that "0", a real number that ends up as 1, differs from
    // empty text, which gives the default 5.
    size_t digits = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i, ++digits) {
        value = value * 10 + (text[i] - L'0');
        // Past the 32-bit range there is no point reading on (and no overflow here).
        if (value > static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + 1) return kDefault;
    }
    if (digits == 0) return kDefault;
    if (negative) value = -value;
    // The loop lets 2147483648 pass because its negative still fits 32 bits. With a minus sign it
    // ends up as 1; without one it is refused here and gives 5.
    if (value > std::numeric_limits<int32_t>::max() || value < std::numeric_limits<int32_t>::min()) return kDefault;
    return std::max<int32_t>(1, static_cast<int32_t>(value));
}

// Accepts RRGGBB or AARRGGBB, and any other number of digits gives opaque white. "#FF4D6A" becomes
// red 1.0, green 77/255 and blue 106/255 with full alpha.
Color parseHexColor(const std::string& text) {
    uint64_t value = 0;
    int digits = 0;
    for (char ch : text) {
        int d = -1;
        if (ch >= '0' && ch <= '9') d = ch - '0';
        else if (ch >= 'a' && ch <= 'f') d = ch - 'a' + 10;
        else if (ch >= 'A' && ch <= 'F') d = ch - 'A' + 10;
        // Characters that are not hex digits are skipped wherever they stand, which is how the
        // leading "#" is passed over.
        if (d < 0) continue;
        if (++digits > 8) return Color(1, 1, 1, 1);
        value = (value << 4) | static_cast<uint64_t>(d);
    }
    auto channel = [&](int shift) { return static_cast<float>((value >> shift) & 0xFF) / 255.0f; };
    // The first two of eight digits end up in the top byte, so "#CCFFFFFF" is white with alpha
    // 204/255, or 0.8.
    if (digits == 8) return Color(channel(16), channel(8), channel(0), channel(24));
    if (digits == 6) return Color(channel(16), channel(8), channel(0), 1.0f);
    return Color(1, 1, 1, 1);
}

// Every mode except 2 gets the image limit; uploadTvMedia has already refused modes other than 1
// and 2.
int64_t mediaSizeLimit(int mode) { return mode == 2 ? kMediaVideoMaxBytes : kMediaImageMaxBytes; }

// Looks at the last path component only, so a dot in a folder name does not count. The result is
// lower case and keeps its dot: "Promo.MP4" gives ".mp4".
std::wstring mediaFileExtension(const std::wstring& path) {
    const size_t cut = path.find_last_of(L"/\\");
    const std::wstring name = cut == std::wstring::npos ? path : path.substr(cut + 1);
    if (name == L"." || name == L"..") return {};
    const size_t dot = name.rfind(L'.');
    // A name whose only dot comes first, such as ".mp4", has no extension.
    if (dot == std::wstring::npos || dot == 0) return {};
    return toLowerW(name.substr(dot));
}

// Expects the form mediaFileExtension returns, lower case with the dot. It judges the name alone,
// not the content of the file.
bool mediaExtensionAllowed(int mode, const std::wstring& extension) {
    if (mode == 1) return extension == L".jpg" || extension == L".jpeg" || extension == L".png";
    if (mode == 2) return extension == L".mp4";
    return false;
}

// All parts are placed from the card's corner, and the card is centred. A 1280 x 720 window gives
// a card of 620 x 560 at (330, 80).
OverlayDialogLayout overlayDialogLayout(float sw, float sh) {
    OverlayDialogLayout l;
    const float w = std::min(sw - 80, 620.0f), h = std::min(sh - 60, 560.0f);
    const float x = (sw - w) / 2, y = (sh - h) / 2;
    l.card = Rect(x, y, w, h);
    // The 60 is two side margins of 22 plus two gaps of 8, so three tabs or mode chips fill the
    // width exactly.
    const float third = (w - 60) / 3;
    for (int i = 0; i < 3; ++i) {
        l.tabs[i] = Rect(x + 22 + i * (third + 8), y + 62, third, 30);
        l.modeChips[i] = Rect(x + 22 + i * (third + 8), y + 292, third, 32);
    }
    l.minutesField = Rect(x + 22, y + 106, w - 44, 54);
    l.messageField = Rect(x + 22, y + 170, w - 44, 54);
    l.autoSwitch = Rect(x + 22, y + 238, w - 44, 40);
    l.upload = Rect(x + 22, y + 336, 160, 34);
    l.uploadNote = Rect(x + 192, y + 342, w - 214, 22);
    const float footer = y + h - 50;
    l.reset = Rect(x + 22, footer, 128, 36);
    // Set before the close button, which is placed 10 to the left of it.
    l.save = Rect(x + w - 22 - 118, footer, 118, 36);
    l.close = Rect(l.save.x - 10 - 90, footer, 90, 36);
    return l;
}

// Any tab other than 1 and 2 gives an empty list. `card` must be the card of overlayDialogLayout,
// or the rectangles will not match the drawn rows.
std::vector<OverlayControl> overlayControlsFor(const Rect& card, int tab) {
    std::vector<OverlayControl> out;
    const float x = card.x, y = card.y, w = card.w, right = card.right();
    auto add = [&](Rect rect, OverlayControlKind kind, int index, int delta, std::string value) {
        out.push_back({rect, static_cast<int>(kind), index, delta, std::move(value)});
    };
    if (tab == 1) {
        float row = y + 126;
        for (size_t i = 0; i < kOverlaySizeRows.size(); ++i, row += 34) {
            const int step = kOverlaySizeRows[i].step;
            add(Rect(right - 148, row + 3, 32, 24), OverlayControlKind::Stepper, static_cast<int>(i), -step, {});
            add(Rect(right - 60, row + 3, 32, 24), OverlayControlKind::Stepper, static_cast<int>(i), step, {});
        }
        // The last size row ends at row - 4 (30 high, 34 apart); the heading sits 10 below.
        row = row - 4 + 10 + 22;
        const float chipsLeft = x + 186, chipsRight = right - 30;
        // Five chips share the width left after four gaps of 4: on a 620 wide card that is (404 -
        // 16) / 5 = 77.6 each.
        const float chipW = (chipsRight - chipsLeft - 4 * 4) / 5;
        for (size_t i = 0; i < kOverlayPositionRows.size(); ++i, row += 38)
            for (size_t c = 0; c < kOverlayPositions.size(); ++c)
                add(Rect(chipsLeft + c * (chipW + 4), row + 5, chipW, 24), OverlayControlKind::Position,
                    static_cast<int>(i), 0, kOverlayPositions[c].code);
    } else if (tab == 2) {
        // The 68 is two margins of 22 and three gaps of 8, which makes each switch 138 wide on a
        // 620 wide card.
        const float switchW = (w - 68) / 4;
        for (int i = 0; i < 4; ++i)
            add(Rect(x + 22 + i * (switchW + 8), y + 126, switchW, 30), OverlayControlKind::Toggle, i, 0, {});
        add(Rect(x + 22, y + 164, w - 44, 32), OverlayControlKind::Toggle, 4, 0, {});
        // The colour heading sits 44 below the master switch's top, its rows 22 below that.
        float row = y + 164 + 44 + 22;
        for (size_t i = 0; i < kOverlayColourRows.size(); ++i, row += 33) {
            // Eight swatches of 22 with seven gaps of 4 take 204, so the last one ends 22 from the
            // card's right edge.
            const float swatchesLeft = right - 22 - 8 * 22 - 7 * 4;
            for (size_t s = 0; s < kOverlaySwatches.size(); ++s)
                add(Rect(swatchesLeft + s * 26, row + 5, 22, 20), OverlayControlKind::Swatch, static_cast<int>(i), 0,
                    kOverlaySwatches[s]);
        }
    }
    return out;
}
