// TvScreen: the "Kontrol TV" page and the owner of the rental state of the whole program.
// One exists per signed-in session: the application object makes it on the first frame
// after a real sign-in (in demo mode the first time a page needs it), runs its update on
// every frame whichever page is shown, and drops it at sign-out. Other pages never touch
// its units: they read TvUnitSummary values and leave a PendingTvAction that the page
// carries out.
//
// Index (and where each part lives)
//   Lifecycle: construction, onEnter, reload, lookups, summaries .... tv_screen.cpp
//   The frame: update order, one-minute warnings, cross-screen requests . tv_screen_update.cpp
//   Unit list: reading a list reply, the list reply of the frame ...... tv_screen_units.cpp
//   Catalog replies: packages, categories, vouchers, members, F&B ..... tv_screen_catalog.cpp
//   Demo data: units, categories, packages, F&B items ................. tv_screen_demo.cpp
//   Drawing: the unit list with live timers, wheel scrolling ......... tv_screen_draw.cpp
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/tv_access.h"
#include "foundation/http_client.h"
#include "tv/tv_category.h"
#include "tv/tv_fnb_item.h"
#include "tv/tv_member.h"
#include "tv/tv_package.h"
#include "tv/tv_screen_hooks.h"
#include "tv/tv_unit.h"
#include "tv/tv_voucher.h"

struct JsonValue;

// The first filter chip, before the categories of the units.
inline constexpr const wchar_t* kAllCategories = L"Semua Kategori";

class TvScreen final : public TvControlPage {
public:
    TvScreen();
    ~TvScreen() override;
    TvScreen(const TvScreen&) = delete;
    TvScreen& operator=(const TvScreen&) = delete;

    // ==== Lifecycle (tv_screen.cpp) ===========================================================
    // First-time work (timer recovery outside demo mode) and the page reset, then a reload;
    // runs right after creation and on every navigation to the page.
    void onEnter(App& app) override;
    // Refreshes the unit list and the catalogs (the demo data in demo mode). Does nothing
    // while a list request, a rental action or a replay is in flight, or while actions wait
    // in the offline queue: the local view of queued actions stays until the queue is empty.
    void reload(App& app);
    // The first unit with that id, or nullptr.
    TvUnit* findUnit(int64_t tvId);
    const TvUnit* findUnit(int64_t tvId) const;
    std::vector<TvUnitSummary> unitSummaries() const override;
    bool markTimerRecoveryClean() override;
    void markTimerRecoveryInUse() override;
    // A timer recovery is pending (rental work and cross-screen requests wait).
    bool timerRecoveryPending() const;

    // ==== The frame (tv_screen_update.cpp) =====================================================
    void update(App& app, float dt) override;

    // ==== Unit list (tv_screen_units.cpp) ========================================================
    // Takes a successful tv.php list: the units in reply order (bridgeOnline kept by id), the
    // category filters and the service's clock offset.
    void readUnitList(const JsonValue& data);

    // ==== Demo data (tv_screen_demo.cpp) ==========================================================
    // The six sample units; their RA Rerada addresses are on this machine, one port each.
    static std::vector<TvUnit> demoUnits();
    static std::vector<TvCategory> demoCategories();
    static std::vector<TvPackage> demoPackages();
    static std::vector<TvFnbItem> demoFnbItems();

    // ==== Drawing and input (tv_screen_draw.cpp) ====================================================
    void draw(App& app, Renderer& r, float dt) override;
    void onMouseMove(App& app, Vec2 p) override;
    bool onMouseDown(App& app, Vec2 p) override;
    void onWheel(App& app, float delta) override;

    // ==== State =======================================================================================
    TvScreenHooks hooks;

    bool enteredOnce = false;          // onEnter did its first-time work
    bool unitsLoaded = false;          // a list arrived since creation or the last recovery
    bool reloadAfterRecovery = false;  // a finished recovery waits for a fresh list
    std::vector<TvUnit> units;         // in the order of the service's reply
    bool unitsLoading = false;         // a list request is in flight
    std::wstring unitsError;           // why the last list load failed; cleared when one starts

    // Requests in flight (an empty handle: none).
    std::shared_ptr<HttpRequest> unitsRequest, packagesRequest, categoriesRequest, fnbRequest, voucherRequest,
        memberRequest;
    // The one mutation request (rental actions, move, F&B on a bill, plug toggle, unit edits)
    // and the offline replay; a reload waits for both.
    std::shared_ptr<HttpRequest> actionRequest, replayRequest;
    int offlineCount = 0;  // offline queue entries at the last count

    std::vector<TvPackage> packages;
    bool packagesLoaded = false;
    std::vector<TvCategory> categories;
    bool categoriesStale = true;  // fetch at the next reload
    std::vector<TvFnbItem> fnbItems;
    bool fnbLoaded = false;
    std::vector<TvVoucher> vouchers;
    bool vouchersLoaded = false;
    std::vector<TvMember> members;
    bool membersLoaded = false;

    // "Semua Kategori", then each distinct unit category in list order.
    std::vector<std::wstring> categoryFilters;
    std::vector<int64_t> warnedUnits;                // units that got the one-minute warning
    std::optional<PendingTvAction> pendingTvAction;  // the page's own copy of a request
    int64_t pendingTimerPush = 0;                    // unit whose TIMER goes out again after the next list
    float heartbeatTimer = 30;                       // seconds to the next RA Rerada heartbeat round
    float cardFade = 0;                              // entrance of the unit rows, 0..1

    // The list drawing.
    float scrollY = 0;
    float scrollTarget = 0;
    float contentHeight = 0;  // height of the rows last drawn
    float viewHeight = 0;     // height of the area they scroll in

private:
    // The steps of one frame, in their order (tv_screen_update.cpp, tv_screen_units.cpp,
    // tv_screen_catalog.cpp).
    void warnOneMinuteLeft(App& app);
    // False when the frame's update ends here (a failed list, or a sign-out).
    bool takeUnitListReply(App& app);
    void takeCatalogReplies();
    void carryOutPendingTvAction(App& app);
    // The unit a request names: by id, else by name as typed.
    TvUnit* unitForRequest(const PendingTvAction& request);
    void loadDemoData();
};
