// PaketScreen: the package page, screen id 4. A read-only grid of the shop's rental
// packages (name, category, price, minutes) from paket.php, or six sample packages in demo
// mode. Packages are made in the mobile app; here one only reloads and scrolls. A new page
// object is made at every visit.
//
// UI thread only; the one request runs on the HTTP client's workers and update takes it.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/screen.h"
#include "foundation/http_client.h"
#include "foundation/json_value.h"
#include "ui/ui_kit.h"

inline constexpr const char* kPaketEndpoint = "paket.php";

struct PaketItem {
    int64_t id = 0;
    std::wstring nama_paket;
    std::wstring kategori_nama;  // empty: valid for every category
    int64_t harga = 0;           // rupiah
    int32_t durasi_menit = 0;
};

// One element of the reply; anything that is not an object gives the defaults.
PaketItem paketItemFromJson(const JsonValue& v);
// The six sample packages of demo mode.
std::vector<PaketItem> paketDemoItems();

// Grid geometry for a page `width` logical pixels wide.
struct PaketGrid {
    int columns = 1;
    float cardWidth = 0;
};
PaketGrid paketGrid(float width);
// Height of the grid for `count` packages: whole rows of 132, at least one.
float paketContentHeight(size_t count, int columns);

class PaketScreen : public Screen {
public:
    void onEnter(App& app) override;
    void update(App& app, float dt) override;
    void draw(App& app, Renderer& r, float dt) override;
    void onMouseMove(App& app, Vec2 p) override;
    bool onMouseDown(App& app, Vec2 p) override;
    void onWheel(App& app, float delta) override;

    // Starts a load (nothing while one runs); demo mode fills the samples at once.
    void muatPaket(App& app);

    bool loading = false;
    std::wstring error;  // the banner; empty = none
    std::shared_ptr<HttpRequest> request;
    std::vector<PaketItem> items;
    Tween appear{0, 0.7f, 0, false};
    float clock = 0;
    ButtonAnim reloadAnim;
    Rect reloadRect;
    float scroll = 0;
    float scrollTarget = 0;
    float contentHeight = 0;
};
