// FnbScreen lifecycle: entering the page and the per-frame work (timers, springs, scroll
// easing, and the replies of every request the page started).
#include "screens/fnb/fnb_screen.h"

#include <algorithm>

#include "app/app.h"

void FnbAnims::step(float dt) {
    for (ButtonAnim* a : {&refresh, &tambah, &kitchen, &generateQr, &simpan, &batal, &hapusMenu, &photo,
                          &photoHapus, &qrPng, &qrPrint, &qrCopy, &qrClose})
        a->step(dt);
    for (ButtonAnim& a : categories) a.step(dt);
    for (ButtonAnim& a : sorts) a.step(dt);
}

void FnbScreen::onEnter(App& app) {
    scrollTarget = 0;
    forms.editorMode = FnbEditorClosed;
    qr.reset();
    data.muatMenu(app);
    // A queue load still on its way from an earlier entry is good enough.
    if (!fnbDemoMode(app) && !data.qrOrdersRequest) data.muatAntrean(app);
}

void FnbScreen::update(App& app, float dt) {
    forms.takePhotoDownload();
    forms.stepTimers(dt);
    data.stepTimers(dt);
    anims.step(dt);
    shimmerTime += dt;
    scroll += (scrollTarget - scroll) * std::clamp(14.0f * dt, 0.0f, 1.0f);
    const FnbWriteOutcome write = data.takeReplies(app);
    if (write.answered) {
        if (forms.awaitingReply) forms.takeWriteAnswer(write.ok, write.text);
        else if (!write.ok) forms.modalError = write.text;
    }
    qr.takeReplies(app);
}

std::vector<const FnbItem*> FnbScreen::visibleItems() const {
    return fnbVisibleItems(data.items, categoryFilter, search.text, sortMode);
}

bool FnbScreen::capturesKeyboard() const { return forms.isOpen() || qr.qrModalOpen || search.focused; }
