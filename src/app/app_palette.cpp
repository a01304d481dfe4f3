// Command palette: opening, closing, the selection keys and opening a result. The search
// field (typing, editing), the result list it rebuilds and the panel's drawing are built
// on top of this file; until then the palette opens empty and only Esc, Ctrl+K and a press
// outside it close it.
#include "app/app.h"
#include "platform/input.h"

namespace vk = platform::vk;

void App::openPalette() {
    paletteOpen = true;
    paletteSelection = 0;
}

void App::closePalette() { paletteOpen = false; }

void App::paletteKey(int virtualKey, bool /*ctrl*/, bool /*shift*/) {
    const int count = static_cast<int>(paletteResults.size());
    const int shown = count < 8 ? count : 8;
    switch (virtualKey) {
    case vk::Down:
        if (shown > 0) paletteSelection = (paletteSelection + 1) % shown;
        break;
    case vk::Up:
        if (shown > 0) paletteSelection = (paletteSelection - 1 + shown) % shown;
        break;
    case vk::Return:
        if (paletteSelection >= 0 && paletteSelection < count) {
            const int code = paletteResults[paletteSelection];
            closePalette();
            openPaletteResult(code);
        }
        break;
    case vk::Escape:
        closePalette();
        break;
    default:
        paletteSelection = 0;
        break;
    }
}

void App::paletteChar(wchar_t) { paletteSelection = 0; }

void App::drawCommandPalette(Renderer& r) {
    paletteHits.clear();
    const float W = r.width();
    const float H = r.height();
    r.fillRect(Rect(0, 0, W, H), Color(0, 0, 0, 0.72f));
    const float pw = std::min(W - 40, 540.0f);
    palettePanel = Rect(W / 2 - pw / 2, std::max(0.18f * H, 60.0f), pw, 44 + 118);
}

void App::openPaletteResult(int code) {
    if (code >= 0) {
        onSidebarClick(code);
        return;
    }
    const size_t i = static_cast<size_t>(~code);
    if (i >= paletteUnits.size()) return;
    denahFocusUnitId = paletteUnits[i].unitId;
    if (currentScreenId == ScreenDenah) {
        // Already on the floor plan: a fresh one focuses the unit without a transition.
        currentScreen = makeScreen(ScreenDenah);
        if (currentScreen) currentScreen->onEnter(*this);
    } else {
        navigate(ScreenDenah, 0);
    }
}
