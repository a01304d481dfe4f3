// The self-update dialog's drawing. The Updater (updater.h) holds its states and texts; the
// input routing hands it the presses on the three buttons recorded here and the Esc key.
// The full dialog is built on top of this file; until then it shows the title, the
// subtitle and the primary button.
#include "app/app.h"

void App::drawUpdateDialog(Renderer& r) {
    const float W = r.width();
    const float H = r.height();
    r.fillRect(Rect(0, 0, W, H), Color(0, 0, 0, 0.72f));
    const Rect card(W / 2 - 260, H / 2 - 120, 520, 240);
    r.fillRoundRect(card, 6, Color::fromRgb(0x111217, 0.99f));
    r.strokeRoundRect(card, 6, Color::withAlpha(Palette::accent(), 0.35f), 1.2f);
    r.drawText(updater.title(), Rect(card.x + 28, card.y + 24, card.w - 56, 28), TextStyle(18, 800), Palette::text());
    r.drawText(updater.subtitle(), Rect(card.x + 28, card.y + 56, card.w - 56, 40), TextStyle(11, 500, false, false, true),
               Palette::textMuted());
    updatePrimaryButton = updater.hasPrimaryButton() ? Rect(card.right() - 208, card.bottom() - 66, 180, 42) : Rect();
    updateLaterButton = updater.hasLaterButton() ? Rect(card.right() - 332, card.bottom() - 66, 112, 42) : Rect();
    updateCloseButton = updater.hasCloseButton() ? Rect(card.right() - 332, card.bottom() - 66, 112, 42) : Rect();
    if (updater.hasPrimaryButton()) {
        r.fillRoundRect(updatePrimaryButton, 6, Palette::accent());
        r.drawText(updater.primaryButtonText(), updatePrimaryButton, TextStyle(14, 700, true), Color(1, 1, 1, 0.98f));
    }
    if (updater.hasLaterButton()) r.drawText(L"Nanti Saja", updateLaterButton, TextStyle(12, 600, true), Palette::text());
    if (updater.hasCloseButton()) r.drawText(L"Tutup", updateCloseButton, TextStyle(12, 600, true), Palette::text());
}
