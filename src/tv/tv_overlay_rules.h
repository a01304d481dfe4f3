// The rules of the overlay settings dialog that do not need a screen: the rows of its size,
// position and colour controls with their ranges, what one control press does to the
// working copy, the warning-minutes text, colour texts, and which media files an upload
// takes. The dialog (tv_overlay_dialog.cpp) and its drawing read the same tables.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/settings.h"
#include "ui/ui_kit.h"

// ---- Controls of the second and third tabs ------------------------------------------------

enum class OverlayControlKind : int { Stepper = 1, Position = 2, Toggle = 3, Swatch = 4 };

// One pressable control, recorded while drawing. A Stepper carries its size row (0..4) and
// signed step; a Position its row (0..3) and the code in `value`; a Toggle 0..3 for the
// four show switches and 4 for the master hide switch; a Swatch its colour row (0..5) and
// the colour text in `value`.
struct OverlayControl {
    Rect rect;
    int kind = 0;
    int index = 0;
    int delta = 0;
    std::string value;
};

struct OverlaySizeRow {
    const wchar_t* label;
    int32_t TvOverlayLayout::*field;
    int32_t min, max, step;
};
struct OverlayPositionRow {
    const wchar_t* label;
    std::string TvOverlayLayout::*field;
};
struct OverlayColourRow {
    const wchar_t* label;
    std::string TvOverlayLayout::*field;
};
struct OverlayShowSwitch {
    const wchar_t* label;
    bool TvOverlayLayout::*field;
};
struct OverlayPositionChip {
    const char* code;
    const wchar_t* label;
};

extern const std::array<OverlaySizeRow, 5> kOverlaySizeRows;
extern const std::array<OverlayPositionRow, 4> kOverlayPositionRows;
extern const std::array<OverlayColourRow, 6> kOverlayColourRows;
extern const std::array<OverlayShowSwitch, 4> kOverlayShowSwitches;
extern const std::array<OverlayPositionChip, 5> kOverlayPositions;  // chip order
extern const std::array<const char*, 8> kOverlaySwatches;           // offered to every colour row

// What a press on `control` does to the working copy; a control of an unknown kind or row
// does nothing.
void applyOverlayControl(TvOverlayLayout& draft, const OverlayControl& control);
// Every size and the margin limited to its row's range.
void clampOverlayLayout(TvOverlayLayout& layout);

// The warning minutes as typed: the decimal number at the start (leading blanks and a sign
// allowed, reading stops at the first other character); 5 when there is none or it does not
// fit 32 bits; at least 1.
int32_t parseWarnMinutes(const std::wstring& text);

// The hexadecimal digits of `text` in order, everything else dropped: 8 digits are
// AARRGGBB, 6 are RRGGBB (opaque); any other count is opaque white.
Color parseHexColor(const std::string& text);

// ---- Expiry media files ---------------------------------------------------------------------

// 1 image, 2 video.
constexpr int64_t kMediaImageMaxBytes = 10485760;
constexpr int64_t kMediaVideoMaxBytes = 52428800;
int64_t mediaSizeLimit(int mode);

// The extension of the last path component, from its last ".", lower-cased: ".png". Empty
// when the component has no dot, its only dot is its first character, or it is "." or "..".
std::wstring mediaFileExtension(const std::wstring& path);
// ".jpg", ".jpeg", ".png" for images (mode 1), ".mp4" for videos (mode 2).
bool mediaExtensionAllowed(int mode, const std::wstring& extension);

// ---- Where the dialog's fixed parts sit -------------------------------------------------------

// The card centred in a window of sw x sh and its fixed rectangles; the controls of the
// second and third tabs are laid out while drawing (overlayControlsFor).
struct OverlayDialogLayout {
    Rect card;
    Rect tabs[3];
    Rect minutesField, messageField, autoSwitch;
    Rect modeChips[3];
    Rect upload, uploadNote;
    Rect reset, close, save;
};
OverlayDialogLayout overlayDialogLayout(float sw, float sh);

// The controls of tab 1 or 2 for the card, in the order a press tests them.
std::vector<OverlayControl> overlayControlsFor(const Rect& card, int tab);
