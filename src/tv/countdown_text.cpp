/*
 * Splits seconds into clock fields and joins them with colons, leaving the hour unpadded.
 */
#include "tv/countdown_text.h"

namespace {

std::wstring twoDigits(int v) {
    std::wstring s = std::to_wstring(v);
    return s.size() < 2 ? L"0" + s : s;
}

} // namespace

std::wstring formatCountdown(int seconds) {
    if (seconds < 0) seconds = 0;
    const int h = seconds / 3600;
    // 3725 / 60 is 62 and % 60 leaves 2, giving "1:02:05".
    const int m = seconds / 60 % 60;
    const int s = seconds % 60;
    if (h == 0) return twoDigits(m) + L":" + twoDigits(s);
    return std::to_wstring(h) + L":" + twoDigits(m) + L":" + twoDigits(s);
}
