// UpdateDialog: the self-update dialog, a modal card over the whole window while the
// Updater shows it (states 2 to 5). Everything it shows comes from the Updater (texts, tone,
// icons, list, progress); what it keeps is the three button rectangles of the frame just
// drawn, which its input hit-tests, and their hover and press springs. While it shows it
// takes every pointer event, key, character and wheel turn.
#pragma once
#include "app/shell_feature.h"
#include "app/updater.h"
#include "ui/renderer.h"
#include "ui/ui_kit.h"

// Where the caller keeps the buttons between frames. Each rectangle is emptied before the
// footer is drawn and set again only for a button drawn in this frame, so a press can never
// land on a button the operator does not see.
struct UpdateDialogButtons {
    Rect& primary;
    Rect& later;   // "Nanti Saja"
    Rect& close;   // "Tutup"
    ButtonAnim& primaryAnim;
    ButtonAnim& laterAnim;
    ButtonAnim& closeAnim;
};

// The card's geometry for a window of W x H logical pixels (after the opening animation).
struct UpdateDialogLayout {
    float cardWidth = 0;      // min(W - 48, 640)
    float contentHeight = 0;  // the list's full height (44 for an empty list)
    float listHeight = 0;     // visible part of the list
    Rect card;                // where the card stands once it has risen
};
UpdateDialogLayout layoutUpdateDialog(Renderer& r, const Updater& updater, float W, float H);

// One frame of the dialog: advances the Updater's animations by dt, then draws the backdrop
// and the card and records the buttons.
void drawUpdateDialog(Renderer& r, Updater& updater, const UpdateDialogButtons& buttons, float dt);

class UpdateDialog : public ShellFeature {
public:
    const char* name() const override { return "update"; }
    int rank() const override { return RankUpdateDialog; }
    // The release check 4 s after start, its reply and the finished download.
    void update(App& app, float dt) override;
    void drawOverlay(App& app, Renderer& r) override;
    bool holdsKeyboard(const App& app) const override;
    bool onPointerMove(App& app, Vec2 p) override;
    bool onPointerDown(App& app, Vec2 p) override;
    bool onKey(App& app, const KeyPress& k) override;
    bool onChar(App& app, wchar_t c) override;
    bool onWheel(App& app, float delta) override;

    Rect primaryButton, laterButton, closeButton;
    ButtonAnim primaryAnim, laterAnim, closeAnim;
};
