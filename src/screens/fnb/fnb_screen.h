// FnbScreen: the food-and-beverage page, screen id 5. It sells food and drinks at the
// counter, keeps the menu catalogue and its stock, runs the kitchen queue of orders placed
// through the QR menu, and prints or saves the shop's QR menu. A new page object is made at
// every visit, so demo changes live as long as the visit.
//
// Where the page's state lives (members of the page object):
//   items, qrOrders, loading, errorText, menuRequest, qrOrdersRequest, actionRequest, the
//   five statistics, pendingDeleteId/-Timer, muatMenu, hitungStatistik ...... data (FnbData)
//   editorMode, editorItemId, editorInputs, editorFocus, noteInput, cashInput,
//   paymentMethod, modalError, editDeleteTimer, the photo state, buka*, tutupEditor,
//   pilihFoto, hapusFoto, simpanMenu, stokMasuk, jualLangsung, stokOpname,
//   hapusMenu ............................................................... forms (FnbForms)
//   qrModalOpen, tvList, qrTargetIndex, tvRequest, tokenRequest, qrLoading, qrError,
//   qrLink, qrLabel, qrShopName, qrMatrix, muatDaftarTv, mintaTokenQr, simpanQrPng,
//   cetakQr, salinLinkQr .................................................... qr (FnbQrMenu)
//   search, categoryFilter, sortMode, kitchenOpen, scroll, rowActions, the hit areas ..... here
//
// Files: fnb_screen.cpp (lifecycle), fnb_screen_draw.cpp (the page), fnb_screen_draw_forms.cpp
// (forms and QR modal), fnb_screen_input.cpp (pointer, keys, characters, wheel).
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "app/screen.h"
#include "screens/fnb/fnb_catalogue.h"
#include "screens/fnb/fnb_data.h"
#include "screens/fnb/fnb_forms.h"
#include "screens/fnb/fnb_qr_menu.h"
#include "ui/text_input.h"

enum FnbRowActionKind : int {
    FnbRowEdit = 1,
    FnbRowStockIn = 2,
    FnbRowDelete = 3,
    FnbRowSell = 4,
    FnbRowStockCount = 5,
    FnbRowStage = 6,
};

// One clickable button inside the list area, in drawing order.
struct FnbRowAction {
    Rect rect;
    int kind = 0;
    int64_t id = 0;  // the item id, or the order id for a stage button
};

// What the last frame drew and the handlers test.
struct FnbHits {
    Rect search;
    std::array<Rect, kFnbCategoryCount> categories{};
    std::array<Rect, kFnbSortCount> sorts{};
    Rect refresh, tambah, kitchen, generateQr;
    // forms
    Rect simpan, batal, hapusMenu, photo, photoHapus, qtyField, cashField, noteField, panel;
    std::array<Rect, 6> itemFields{};  // the add/edit form's fields
    std::array<Rect, kFnbCashChipCount> cashChips{};
    std::vector<Rect> paymentChips;
    // QR modal
    Rect qrPanel, qrPng, qrPrint, qrCopy, qrClose;
    std::vector<Rect> qrTargets;
};

struct FnbAnims {
    ButtonAnim refresh, tambah, kitchen, generateQr;
    std::array<ButtonAnim, kFnbCategoryCount> categories{};
    std::array<ButtonAnim, kFnbSortCount> sorts{};
    ButtonAnim simpan, batal, hapusMenu, photo, photoHapus;
    ButtonAnim qrPng, qrPrint, qrCopy, qrClose;
    void step(float dt);
};

class FnbScreen : public Screen {
public:
    FnbScreen() = default;
    ~FnbScreen() override = default;

    void onEnter(App& app) override;
    void update(App& app, float dt) override;
    void draw(App& app, Renderer& r, float dt) override;
    void onMouseMove(App& app, Vec2 p) override;
    bool onMouseDown(App& app, Vec2 p) override;
    void onKeyDown(App& app, int virtualKey, bool ctrl, bool shift) override;
    void onChar(App& app, wchar_t ch) override;
    void onWheel(App& app, float delta) override;
    bool capturesKeyboard() const override;
    bool modalOpen() const override { return forms.isOpen() || qr.qrModalOpen; }

    // The catalogue rows as the last frame listed them (filter, search and sort applied).
    std::vector<const FnbItem*> visibleItems() const;

    FnbData data;
    FnbForms forms{data};
    FnbQrMenu qr;

    TextInput search;
    int categoryFilter = FnbCategoryAll;
    int sortMode = FnbSortName;
    bool kitchenOpen = false;
    float scroll = 0;
    float scrollTarget = 0;
    float contentHeight = 0;
    float shimmerTime = 0;

    std::vector<FnbRowAction> rowActions;
    int hoveredAction = -1;
    FnbHits hits;
    FnbAnims anims;

private:
    // Drawing (fnb_screen_draw.cpp, fnb_screen_draw_forms.cpp).
    void drawStatCards(App& app, Renderer& r, const Rect& c);
    void drawHeader(App& app, Renderer& r, const Rect& c, float dt, size_t visibleCount);
    void drawCatalogue(Renderer& r, const Rect& c, float top, const std::vector<const FnbItem*>& shown);
    void drawKitchen(Renderer& r, const Rect& c, float top);
    void drawForm(Renderer& r, float dt);
    void drawQrModal(App& app, Renderer& r);
    // Input (fnb_screen_input.cpp).
    bool clickQrModal(App& app, Vec2 p);
    bool clickForm(App& app, Vec2 p);
    bool clickPage(App& app, Vec2 p);
    void toggleKitchen(App& app);
    void rowAction(App& app, const FnbRowAction& action);
    void focusFormInput(int index);
    TextInput* focusedFormInput();
    bool handCursor_ = false;
};
