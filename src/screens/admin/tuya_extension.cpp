// The Tuya module's page extension: the generic module page draws the toolbar's "Scan Tuya"
// and "Tuya Cloud IoT" and each row's switch, and hands their presses, every frame and every
// event while the settings or scan dialog is open to the page's `TuyaDevices`.
#include <memory>

#include "app/app.h"
#include "screens/admin/list_screen.h"
#include "screens/admin/tuya_devices.h"

namespace {

class TuyaListExtension final : public ListScreenExtension {
public:
    bool ownsModal(int modal) const override { return modal == kModalTuyaSettings || modal == kModalTuyaScan; }
    void drawModal(ListScreen& page, App& app, Renderer& r, float dt) override {
        page.tuya.drawModal(page, app, r, app.contentRect(), dt);
    }
    void onMouseDown(ListScreen& page, App& app, Vec2 p) override { page.tuya.onMouseDown(page, app, p); }
    void onMouseMove(ListScreen& page, App&, Vec2 p) override { page.tuya.onMouseMove(page, p); }
    void onMouseUp(ListScreen& page, App&, Vec2) override { page.tuya.onMouseUp(); }
    void onKeyDown(ListScreen& page, App& app, int vk, bool ctrl, bool shift) override {
        page.tuya.onKeyDown(page, app, vk, ctrl, shift);
    }
    void onChar(ListScreen& page, App&, wchar_t c) override { page.tuya.onChar(page, c); }
    void onWheel(ListScreen& page, App&, float delta) override { page.tuya.onWheel(page, delta); }
    void update(ListScreen& page, App& app, float dt) override { page.tuya.update(page, app, dt); }
    void onScan(ListScreen& page, App& app) override { page.tuya.scanTuyaCloud(page, app); }
    void onHeaderAction(ListScreen& page, App& app) override { page.tuya.muatTuyaCloud(page, app); }
    // The switch reads the row's own state (an "on" row switches off), as the module does.
    void onPlugSwitch(ListScreen& page, App& app, int64_t rowId, bool) override {
        page.tuya.tekanColokan(page, app, rowId);
    }
};

} // namespace

std::unique_ptr<ListScreenExtension> makeTuyaListExtension() { return std::make_unique<TuyaListExtension>(); }
