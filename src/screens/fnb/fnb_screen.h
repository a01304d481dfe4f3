// FnbScreen: the food-and-beverage page, screen id 5. It sells food and drinks at the
// counter, keeps the menu catalogue and its stock, and runs the kitchen queue of orders
// placed through the QR menu. A new page object is made at every visit, so demo changes live
// as long as the visit.
//
// Where the page's state lives (members of the page object):
//   items, qrOrders, loading, errorText, menuRequest, qrOrdersRequest, actionRequest, the
//   five statistics, pendingDeleteId/-Timer, muatMenu, hitungStatistik ...... data (FnbData)
//   editorMode, editorItemId, editorInputs, editorFocus, noteInput, cashInput,
//   paymentMethod, modalError, editDeleteTimer, the photo state, buka*, tutupEditor,
//   pilihFoto, hapusFoto, simpanMenu, stokMasuk, jualLangsung, stokOpname,
//   hapusMenu ............................................................... forms (FnbForms)
//
// The drawing here is a plain summary and list; the full page layout comes on top of the
// same data and forms.
#pragma once
#include "app/screen.h"
#include "screens/fnb/fnb_data.h"
#include "screens/fnb/fnb_forms.h"

class FnbScreen : public Screen {
public:
    FnbScreen() = default;
    ~FnbScreen() override = default;

    void onEnter(App& app) override;
    void update(App& app, float dt) override;
    void draw(App& app, Renderer& r, float dt) override;
    void onMouseMove(App& app, Vec2 p) override;
    bool onMouseDown(App& app, Vec2 p) override;

    FnbData data;
    FnbForms forms{data};
    float scroll = 0;
    float scrollTarget = 0;
};
