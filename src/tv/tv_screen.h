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
//   Rental actions: the action maker, write-ahead submission, the local
//     view of an action, the TV and plug steps, ordered replay ......... tv_screen_actions.cpp
//   Mutation and replay replies, bulk steps, the queue check ......... tv_screen_replies.cpp
//   Unit list: reading a list reply, the list reply of the frame ...... tv_screen_units.cpp
//   Catalog replies: packages, categories, vouchers, members, F&B, the
//     editor's devices and photo, the member search ..................... tv_screen_catalog.cpp
//   Demo data: units, categories, packages, F&B items, demo actions ... tv_screen_demo.cpp
//   TV messages: the sending gate, the push steps, the steps an action
//     queues ......................................................... tv_screen_tv_steps.cpp
//   Plug power: the card's toggle, the queue of switching jobs ........ tv_screen_plugs.cpp
//   Open billing, stop and pay, the receipt ........................... tv_screen_billing.cpp
//   Move, F&B on a bill ............................................... tv_screen_transfer.cpp
//   Remote keys ........................................................ tv_remote_keys.cpp
//   Timer recovery, the snapshot, the expiry watch ................... tv_screen_recovery.cpp
//   The page: toolbar, search, chips, pills, grid ....................... tv_screen_draw.cpp
//   One unit card in every state ........................................ tv_screen_cards.cpp
//   Pointer, wheel, keys and characters of the page ..................... tv_screen_input.cpp
//   RA Rerada link on the page: heartbeat, poll, resync, Scan LAN ...... tv_screen_link.cpp
//   Unit editor: form, save, delete, photo, remote-key buttons ......... tv_unit_editor.cpp,
//     its drawing ...................................................... tv_unit_editor_draw.cpp
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/tv_access.h"
#include "foundation/http_client.h"
#include "foundation/json_value.h"
#include "platform/image_codec.h"
#include "tv/ra_link.h"
#include "ui/text_input.h"
#include "tv/ra_rerada.h"
#include "tv/offline_queue.h"
#include "tv/rental_action.h"
#include "tv/tv_action_host.h"
#include "tv/tv_category.h"
#include "tv/tv_fnb_item.h"
#include "tv/tv_media.h"
#include "tv/tv_overlay_rules.h"
#include "tv/tv_page_layout.h"
#include "tv/tv_member.h"
#include "tv/tv_package.h"
#include "tv/tv_plug_device.h"
#include "tv/tv_screen_hooks.h"
#include "tv/tv_unit.h"
#include "tv/tv_voucher.h"
#include "tv/timer_recovery.h"

// A rental press while the page's one mutation request is still out (a plug switch can hold it
// for many seconds): said, so the click is not lost without a word.
inline constexpr const wchar_t* kMutationBusyText = L"Aksi sebelumnya masih diproses. Coba lagi sebentar.";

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
    // Refreshes the unit list and the catalogs (the demo data in demo mode). While a list
    // request, a rental action or a replay is in flight it only notes that a list is wanted
    // (`reloadWanted`); the frame asks once nothing is in flight. Entries still queued are
    // applied on top of every list that arrives (takeUnitList).
    void reload(App& app);
    void reload(TvActionHost& host);
    // The list last kept on disk for this account (and its packages and categories), with
    // the queued entries on top: what a start during an outage shows until a list loads.
    // Nothing when the page already has units or in demo mode.
    void loadRememberedUnits(TvActionHost& host);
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

    // ==== Rental actions (tv_screen_actions.cpp) ================================================
    // Every rental action reaches the service through the offline queue: the entry is on disk
    // before the request leaves, and its uid is the body's "client_uid" on the first send and
    // on every replay, so the service applies it once however often it arrives. A new action
    // is never posted while older entries wait or a replay is in flight; it is applied to the
    // local view at once and waits its turn. The App& forms run with the application object.

    // The action maker of one unit: start (with a package or a number of minutes), extend,
    // pause, resume, or a stop without payment. Demo mode changes the sample unit at once;
    // otherwise nothing happens while a mutation is in flight, an open-billing session is
    // never extended, and the body goes to submitAction with `inFlightAction` filled.
    SubmitOutcome kirimAksi(App& app, const std::wstring& action, int64_t tvId, int64_t paketId, int32_t tambahMenit,
                            bool bayarDiDepan, const std::string& paymentMethod, bool pakaiSaldoWaktu,
                            int64_t pelangganId);
    SubmitOutcome kirimAksi(TvActionHost& host, const std::wstring& action, int64_t tvId, int64_t paketId,
                            int32_t tambahMenit, bool bayarDiDepan, const std::string& paymentMethod,
                            bool pakaiSaldoWaktu, int64_t pelangganId);
    // Writes the action of `inFlightAction` (its steps in `tvCallbacks`) to the queue with
    // "client_uid", "offline_at" (and "offline_sisa" for a pause or resume) added to `body`,
    // then posts it or lets it wait. Outside demo mode, with no mutation in flight.
    SubmitOutcome submitAction(App& app, const std::string& action, JsonValue body);
    SubmitOutcome submitAction(TvActionHost& host, const std::string& action, JsonValue body);
    // Shows an action on its unit as the service will compute it from "offline_at" (epoch
    // seconds on the service's clock; 0 or less = now).
    // A start takes its payment from `body` ("bayar_di_depan", "pakai_saldo_waktu",
    // "payment_method"; none: paid at the end); a stop leaves nothing of the session.
    void applyActionLocally(const std::wstring& action, int64_t tvId, int64_t paketId, int32_t minutes, int32_t sisa,
                            int64_t offlineAt, const JsonValue* body = nullptr);
    // Runs the queued TV and plug steps once, in order.
    void runTvCallbacks(App& app);
    // Replays the oldest queue entry, unless a mutation or a replay is in flight, a queue
    // update failed, or in demo mode.
    void flushOfflineQueue(App& app);
    void flushOfflineQueue(TvActionHost& host);
    // The page's refresh command: lifts a queue-write stop, asks for the catalogs afresh, then
    // replays the queue and reloads.
    void refresh(App& app);
    void refresh(TvActionHost& host);
    // The extra price of `minutes` more of the unit's current package, prorated in whole
    // rupiah; 0 for open billing, an unknown unit or a package not in the list.
    int64_t proratedPrice(int64_t tvId, int32_t minutes) const;

    // ==== Replies of the mutation slot and the replay (tv_screen_replies.cpp) ====================
    // The reply to `actionRequest`; false when the frame ends here (the offline path, a bulk
    // step, the end of a bulk run, a sign-out).
    bool takeActionReply(TvActionHost& host);
    // The reply to `replayRequest`.
    void takeReplayReply(TvActionHost& host);
    // Every 5 s (30 s after a server failure of the replay): count the queue and replay.
    void checkOfflineQueue(TvActionHost& host, float dt);

    // ==== TV messages (tv_screen_tv_steps.cpp) ==================================================
    // The one way timer messages leave: nothing unless the unit has an address and a pairing
    // code; the overlay block is appended to the messages that carry it. Never waits and
    // never reads the reply. False when nothing was sent.
    bool sendToTv(const TvUnit& unit, const std::string& action, TvBridgeParams params);
    // Run steps of the callbacks a rental action leaves. `params` starts as the common trio.
    void pushTimerToTv(const TvUnit& unit, TvBridgeParams params, int64_t seconds, bool paused, int64_t tvId);
    void pushPauseToTv(const TvUnit& unit, TvBridgeParams params, int32_t seconds);
    void pushResumeToTv(const TvUnit& unit, TvBridgeParams params, int32_t seconds, int64_t tvId);
    void pushStopToTv(const TvUnit& unit, TvBridgeParams params);
    void pushOpenTimerToTv(const TvUnit& unit, TvBridgeParams params);
    // SETTINGS to every paired unit: the overlay layout and the expiry medium as they stand.
    void pushSettingsToAll();
    // The frame's look at the media request: a failure is said, a stored document goes to
    // every paired TV.
    void takeTvMediaReplyOfFrame(TvActionHost& host);
    // The fixed-time TIMER with the service's remaining time, after a list that follows a
    // start, extension or resume.
    void pushServerTimer(const TvUnit& unit, const std::wstring& rentalName);
    // Queues into `tvCallbacks` the TV and plug steps of an action on a unit of the list, in
    // their order (timer, wake, plug on for a start): "start", "extend", "pause", "resume",
    // "stop" (a plain stop: its plug goes off silently), "start_open" and "stop_pay" (a paid
    // stop, whose plug outcome is shown).
    void queueRentalSteps(const std::wstring& rentalName, const std::wstring& action, int64_t tvId, int64_t paketId,
                          int32_t tambahMenit);

    // ==== Plug power (tv_screen_plugs.cpp) =======================================================
    // The card's plug button: all plugs of the unit over to the other state, through the
    // mutation slot (nothing while it is busy).
    void toggleUnitPlug(App& app, int64_t tvId);
    void toggleUnitPlug(TvActionHost& host, int64_t tvId);
    // Appends a switching request and starts it when the queue is idle.
    void queuePlugPower(App& app, int64_t tvId, bool on, bool silent);
    void queuePlugPower(TvActionHost& host, int64_t tvId, bool on, bool silent);
    // Starts the oldest waiting request unless a queue job is in flight.
    void pumpPlugQueue(TvActionHost& host);
    // The finished queue job: its outcome (unless silent or "no plug"), then the next one.
    void takePlugQueueReply(TvActionHost& host);

    // ==== Open billing, stop and pay (tv_screen_billing.cpp) ======================================
    // Starts open billing on a unit with a category. Nothing while the mutation slot is busy
    // but a short toast saying so.
    SubmitOutcome mulaiOpenBilling(App& app, int64_t tvId);
    SubmitOutcome mulaiOpenBilling(TvActionHost& host, int64_t tvId);
    // Ends a session and records its payment; a cash payment needs `cashInput` to hold at
    // least the amount due.
    SubmitOutcome selesaiSewa(App& app, int64_t tvId, const std::string& paymentMethod);
    SubmitOutcome selesaiSewa(TvActionHost& host, int64_t tvId, const std::string& paymentMethod);
    // Prints the receipt of a confirmed stop whose body asked for one.
    void cetakStruk(App& app, const ApiResponse& reply, const JsonValue& body);

    // ==== Unit list (tv_screen_units.cpp) ========================================================
    // Takes a successful tv.php list: the units in reply order (bridgeOnline kept by id), the
    // category filters and the service's clock offset (only from a list whose round trip
    // `listSentMs` .. `arrivedMs` was quick; 0 for either: the old rule, read now).
    void readUnitList(const JsonValue& data, int64_t arrivedMs = 0);
    // The list reply of the frame, when there is one. A list asked for before the last
    // confirmed rental action, or one that lands while a rental request is in flight, may
    // be older than what the service now has: it is dropped and asked for again. A failed
    // one is asked for again after 2 s, doubling to 30 s, and at once when the service
    // answers another request. A list taken is kept on disk and the queued entries are
    // applied on top of it. The outcome says what the frame does next.
    enum class ListOutcome { None, Dropped, Failed, SignedOut, Taken };
    ListOutcome takeUnitList(TvActionHost& host);
    // Every frame: the list retry's back-off and a list that is wanted once nothing is in
    // flight.
    void stepListReload(TvActionHost& host, float dt);
    // The queued entries that still wait for the service (not those only waiting to be
    // struck from the file), applied to the units as submission applies them.
    void applyQueuedEntries();
    std::vector<OfflineAction> waitingEntries() const;
    // The extra price of `minutes` more of the unit's package; nothing when the unit or the
    // price of its package is not known here (open billing costs nothing extra).
    std::optional<int64_t> extensionPrice(int64_t tvId, int32_t minutes) const;

    // ==== Demo data (tv_screen_demo.cpp) ==========================================================
    // The six sample units; their RA Rerada addresses are on this machine, one port each.
    static std::vector<TvUnit> demoUnits();
    static std::vector<TvCategory> demoCategories();
    static std::vector<TvPackage> demoPackages();
    static std::vector<TvFnbItem> demoFnbItems();

    // ==== The page: toolbar, filters, pills, unit cards (tv_screen_draw.cpp, tv_screen_cards.cpp)
    // and its input (tv_screen_input.cpp); pure layout rules in tv_page_layout.h ===================
    void draw(App& app, Renderer& r, float dt) override;
    void onMouseMove(App& app, Vec2 p) override;
    bool onMouseDown(App& app, Vec2 p) override;
    void onMouseUp(App& app, Vec2 p) override;
    void onKeyDown(App& app, int virtualKey, bool ctrl, bool shift) override;
    void onChar(App& app, wchar_t ch) override;
    void onWheel(App& app, float delta) override;
    bool capturesKeyboard() const override;
    bool modalOpen() const override { return overlayDialogOpen || dialogOverPage() || unitEditorOpen(); }
    // Presses, keys and the cursor wait while a timer recovery is pending or its list is due.
    bool recoveryHold() const { return recoveryHolds(); }
    // A unit dialog is drawn over the page and owns the input (the dialogs' own answer).
    bool dialogOverPage() const;
    // The units the filters and the search let through, in list order.
    std::vector<const TvUnit*> shownUnits() const;
    // "Jeda Semua" / "Lanjut Semua": every running (paused) unit, one request after another.
    void bulkPauseResume(App& app, bool pause);
    // The action of one card button.
    void cardAction(App& app, const CardHit& hit);
    // One card in its state; its buttons go into cardHits in the order the input tests them,
    // also when `paint` is false (a card outside the visible list).
    void drawUnitCard(Renderer& r, const Rect& card, const TvUnit& unit, bool mayUsePlug, bool paint);
    void drawCardButton(Renderer& r, const Rect& rect, const std::wstring& label, Color colour, bool hovered);

    TextInput searchInput;              // "Cari unit TV, pelanggan, IP..."
    Rect searchRect;
    int statusFilter = 0;               // 0 all, 1 running, 2 paused, 3 ready
    int selectedCategory = 0;           // index into categoryFilters; 0 = every category
    Rect statusChipRects[4];
    ButtonAnim statusChipAnims[4];
    std::vector<Rect> categoryChipRects;     // one per drawn category chip, rebuilt each frame
    std::vector<ButtonAnim> categoryChipAnims;
    Rect refreshRect, addUnitRect, resumeAllRect, pauseAllRect, overlayRect, scanLanRect, reconnectRect;
    ButtonAnim refreshAnim, addUnitAnim, resumeAllAnim, pauseAllAnim, overlayAnim, scanLanAnim, reconnectAnim;
    std::vector<CardHit> cardHits;      // every button of every drawn card, in drawing order
    int hoveredHit = -1;                // index in cardHits under the pointer
    float skeletonPhase = 0;            // clock of the loading placeholders

    // ==== Timer recovery and the expiry watch (tv_screen_recovery.cpp) ==========================
    // The per-frame driver of the snapshot and the recovery: a snapshot every second while
    // sessions run and no list or other request is in flight (through an outage too: a unit
    // with a queued action keeps its older entry); a pending recovery is sent once nothing
    // else is in flight and the offline queue is empty, again 15 s after each failure. First
    // in every update; nothing before the first entry and nothing in demo mode.
    void powerLossGuard(TvActionHost& host, float dt);
    // The running sessions as snapshot entries, in list order; a unit in `unsettled` (an action
    // of it queued or out) keeps its entry of `previous` (the last snapshot) instead, or none.
    JsonValue recoverySnapshotEntries(const std::vector<int64_t>& unsettled = {},
                                      const JsonValue& previous = JsonValue()) const;
    // The watch list of the expiry guard from the units (emptied while a recovery holds the page).
    void rebuildExpiryWatch(bool autoOff);
    // A recovery pending, an unreadable snapshot or a reload after a recovery: the page takes
    // no rental control. True (after saying why) when a press must be refused.
    bool holdForRecovery(TvActionHost& host);
    bool recoveryHolds() const;
    // The recovery steps of the hooks (filled by the constructor).
    static void fillRecoveryHooks(TvScreenHooks& hooks);

    TimerRecovery timerRecovery;
    bool recoveryNoticeShown = false;   // the unreadable-file or snapshot-failure toast was shown
    float snapshotTimer = 0;            // seconds to the next snapshot; 0 after every fresh list
    float recoveryRetryTimer = 0;       // seconds to the next recovery attempt
    std::shared_ptr<HttpRequest> recoveryRequest;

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
    // and the offline replay; a reload waits for both. They are never in flight together
    // for a rental action.
    std::shared_ptr<HttpRequest> actionRequest, replayRequest;
    RentalAction inFlightAction;   // the rental action `actionRequest` carries; empty: none
    std::string inFlightQueueId;   // its queue entry's uid; empty: not queued
    JsonValue inFlightBody;        // the body it carries
    std::string replayQueueId;     // the uid of the entry being replayed
    JsonValue replayPayload;       // the body of that replay
    int offlineCount = 0;          // offline queue entries still waiting, at the last count
    // Entries the service has answered for good whose removal from the file failed: never
    // sent again nor applied again, and struck from the file at every queue check.
    std::vector<std::string> removalsOwed;
    // Rental actions the service has confirmed or refused for good; a list asked for at an
    // older count may predate one of them.
    uint64_t confirmedActions = 0;
    uint64_t listAskedAtConfirmed = 0;  // confirmedActions when the list in flight was asked for
    int64_t listSentMs = 0;             // local wall clock (ms) when it was asked for
    bool reloadWanted = false;          // a list is due once nothing is in flight
    float listRetryIn = -1;             // seconds to the next try after a failed list; < 0 none
    float listBackoff = 2;              // the wait after the next failure
    bool rememberedTried = false;       // the list kept on disk was looked at
    // Units whose actions reached the service while a recovery waited: their snapshot
    // entries are older than those actions and are not sent.
    std::vector<int64_t> unitsChangedBeforeRecovery;
    float replayTimer = 5;         // seconds to the next queue check
    bool queueWriteFailed = false; // a queue update failed: no replay until the page's refresh
    // RA Rerada and plug steps of the last action, run once after its acceptance (or at once
    // when it waits in the queue), dropped when the service refuses it.
    std::vector<std::function<void(App&)>> tvCallbacks;
    std::vector<TvBulkStep> bulkActions;  // steps of a bulk pause or resume still to send
    bool bulkRunning = false;             // a bulk run is under way
    // The one unit dialog over the page (UnitDialogKind as int) and the unit it is about.
    int dialogType = 0;
    int64_t dialogUnitId = 0;
    TextInput fnbQtyInput;                // the F&B dialog's quantity field ("1" when it opens)
    int64_t cashReceived = 0;             // the cash amount last read from `cashInput`
    bool printAfterStop = false;          // the next stop asks for a printed receipt

    // The plug queue: one switching job at a time, oldest request first.
    std::vector<PlugPowerRequest> plugQueue;
    PlugPowerRequest plugCurrent;
    bool plugInFlight = false;
    std::shared_ptr<HttpRequest> plugRequest;

    // The shop's expiry media: the load at page entry, the dialog's upload and save.
    TvMediaState media;

    // The RA Rerada link: the TV state each unit was last sent, heartbeat and searches.
    RaLink raLink;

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
    int64_t pendingTimerPush = 0;                    // unit whose TIMER goes out again after the next list
    float heartbeatTimer = 30;                       // seconds to the next RA Rerada heartbeat round
    float cardFade = 0;                              // entrance of the unit rows, 0..1

    // The list drawing.
    float scrollY = 0;
    float scrollTarget = 0;
    float contentHeight = 0;  // height of the rows last drawn
    float viewHeight = 0;     // height of the area they scroll in

    // ==== Unit dialogs: start rental, finish and pay (tv_dialogs.cpp, tv_dialog_start.cpp,
    //      tv_dialog_pay.cpp, tv_voucher_effect.cpp) ==============================================
    // One modal dialog about one unit over the page. Opening resets the fields and asks for
    // the catalogs the dialog shows; closing keeps the texts (the next opening clears them).
    void openUnitDialog(App& app, UnitDialogKind type, int64_t tvId);
    void closeDialogs();
    bool unitDialogOpen() const { return dialogType != 0; }
    // Drawn over the page; rebuilds the clickable row lists.
    void drawUnitDialog(App& app, Renderer& r, float dt);
    void unitDialogMouseMove(App& app, Vec2 p);
    // Every press while a dialog is open belongs to it (true).
    bool unitDialogMouseDown(App& app, Vec2 p);
    void unitDialogKey(App& app, int virtualKey, bool ctrl, bool shift);
    void unitDialogChar(App& app, wchar_t ch);
    // A package row pressed: the payment step of a start, or an extension sent at once.
    void tambahWaktu(App& app, int64_t packageId);
    // The first voucher whose code matches the typed text (blanks around it and case do not
    // count), or nullptr.
    const TvVoucher* findVoucher(const std::wstring& typed) const;
    // What the voucher does to a rental of `price`; valid is false for an inactive or
    // used-up one.
    std::wstring voucherEffect(const TvVoucher& voucher, int64_t price, bool& valid) const;
    // The packages the start and extension lists offer for the unit.
    std::vector<TvPackage> packagesForUnit(int64_t tvId) const;
    // The members the payment step lists for the search typed (at most 4).
    std::vector<const TvMember*> membersShown() const;
    // The chosen member when the payment step lists it right now; otherwise the choice is
    // dropped (`selectedMemberId` 0) and nullptr.
    const TvMember* chosenMemberShown();
    // The finish dialog's short form: the unit exists and owes nothing.
    bool finishPayShort() const;
    void drawStartDialog(App& app, Renderer& r, float dt);
    void pressStartDialog(App& app, Vec2 p);
    // "Mulai Sewa" of the payment step.
    void startRentalFromDialog(App& app);
    void drawFinishPayDialog(App& app, Renderer& r, float dt);
    void pressFinishPayDialog(App& app, Vec2 p);
    // The cash field focused with its amount selected (opening, a quick amount, Ctrl+A).
    void selectCashText();
    // Keys and digits for the focused cash field: a selected amount is replaced by the first
    // digit, cleared by Backspace or Delete, replaced by a paste.
    void cashFieldKey(int virtualKey, bool ctrl);
    void cashFieldChar(wchar_t ch);

    Tween dialogAnim;                     // the open animation
    int64_t chosenPackageId = 0;          // the package picked in the start list
    int paymentTiming = 0;                // PaymentTiming
    std::string paymentMethod = "Cash";   // the method of a start paid up front
    int64_t selectedMemberId = 0;         // the member paying with time balance, 0 none
    TextInput memberSearch;               // the member search field
    std::wstring lastMemberQuery;         // the text of the last member search sent
    float memberSearchDelay = 0;          // seconds of typing pause before a member search
    TextInput voucherInput;               // the start dialog's voucher field, sent as typed
    TextInput cashInput;                  // the finish-and-pay dialog's cash field, as typed
    bool cashSelected = false;            // its whole text is selected: typing replaces it
    bool finishPayShortShown = false;     // the finish dialog is in its short form (last drawn)
    int hoverRow = -1;                    // row of dialogRowRects under the pointer, -1 none
    std::vector<Rect> dialogRowRects;     // clickable rows of the open dialog, from its last draw
    std::vector<int64_t> dialogRowIds;    // the id of each row (package id in the start list)
    std::vector<Rect> memberRowRects;     // the member rows of the payment step
    std::vector<int64_t> memberRowIds;
    bool openBillingHover = false;        // pointer over the open-billing card
    bool payButtonHover = false;          // pointer over the finish dialog's bottom button
    ButtonAnim startButtonAnim, backButtonAnim;
    // Opens the unit editor for a unit (filled by the editor's part; empty: not built).
    std::function<void(TvScreen&, App&, int64_t tvId)> openUnitEditor;

    // ==== Move, F&B on a bill, remote keys, editor catalogs (tv_screen_transfer.cpp,
    //      tv_remote_keys.cpp, tv_screen_catalog.cpp) =============================================
    // Moves the session of the move dialog's unit (`dialogUnitId`, while `dialogType` is
    // MoveUnit) to the free unit `targetId`. The dialogs close first. The old TV's STOP and
    // sleep, the new TV's TIMER and wake and both units' plugs wait in `tvCallbacks` and run
    // only once the service accepts the move: a refused or failed move switches nothing.
    // Refused with a toast while the mutation slot is busy, while offline actions wait or a
    // replay is in flight (it must never overtake a queued start or stop of the unit).
    void pindahUnit(App& app, int64_t targetId);
    void pindahUnit(TvActionHost& host, int64_t targetId);
    // Puts `itemId` onto the running bill of `tvId`, quantity from `fnbQtyInput`; the dialog
    // stays open when the sale cannot go out yet. Same queue rule as a move.
    void tambahFnb(App& app, int64_t tvId, int64_t itemId);
    void tambahFnb(TvActionHost& host, int64_t tvId, int64_t itemId);
    // The RA Rerada parameters of the new unit's TIMER after a move, following the common trio.
    static TvBridgeParams moveTimerParams(const TvUnit& source, int64_t nowEpoch);
    // A remote-key press ("KEY_SLEEP", "KEY_HOME" ...): the RA Rerada action of a paired unit,
    // otherwise a raw command to the service through the mutation slot when it is free.
    void sendRemoteKey(App& app, int64_t tvId, const std::string& command);
    void sendRemoteKey(TvActionHost& host, int64_t tvId, const std::string& command);
    // The raw commands of an accepted move for units without RA Rerada: they go out on their
    // own (the slot belongs to the move's reply and the reload after it); a failure is said.
    void sendMoveRawCommand(TvActionHost& host, int64_t tvId, const std::string& command);
    void takeSideCommandReplies(TvActionHost& host);
    // The unit editor's Tuya device list: the reply of the frame, then (while the editor is
    // open and the list is not loaded) its request.
    void stepPlugDeviceList(TvActionHost& host);
    void takePlugDeviceReply(const ApiResponse& reply);
    // Starts the preview download of a unit photo (capped at kEditorPhotoMaxBytes); the frame
    // keeps a 200 answer with a body in `editorPhotoBytes`.
    void loadEditorPhoto(const std::wstring& url);
    void takeEditorPhotoReply();
    // The preview as pixels, decoded with the image layer's size limits; false when there is
    // none or it does not decode.
    bool editorPhotoPreview(platform::DecodedImage& out) const;
    // The debounced member search of the payment step; `searching` while the member-balance
    // choice is shown, `text` its search field.
    void stepMemberSearch(TvActionHost& host, float dt, bool searching, const std::wstring& text);
    // The catalog replies of the frame (packages, categories with the editor's choice kept
    // by id, vouchers, members, F&B items).
    void takeCatalogReplies();

    static constexpr int64_t kEditorPhotoMaxBytes = 5 * 1024 * 1024;
    std::vector<std::shared_ptr<HttpRequest>> sideCommandRequests;  // raw commands of moves
    // The unit editor's view of the catalogs (the form itself is drawn elsewhere).
    int editorMode = 0;              // 0 closed, 1 add, 2 edit
    int64_t editorTvId = 0;          // the unit edited; 0 when adding
    int editorCategoryIndex = -1;    // index into `categories`; -1 none
    int editorPlugIndex = -1;        // index into `plugDevices`; -1 none
    std::vector<Rect> editorCategoryRects;  // one chip per category, in list order
    std::wstring editorPhotoUrl;
    std::vector<uint8_t> editorPhotoBytes;  // the downloaded current photo
    std::shared_ptr<HttpRequest> editorPhotoRequest;
    std::vector<TvPlugDevice> plugDevices;
    bool plugDevicesLoaded = false;
    std::shared_ptr<HttpRequest> plugDeviceRequest;

    // ==== F&B and move dialogs (tv_dialog_fnb.cpp, tv_dialog_move.cpp) =========================
    // "Tambah F&B ke Tagihan": search, category chips, a quantity and a scrolling grid of item
    // cards; a card press sells through tambahFnb. "Pindah Unit": the free units, a row press
    // moves through pindahUnit. Layout rules in bill_dialog_layout.h.
    // Opening either dialog: the F&B search empty (focused for AddFnb), every chip, scroll
    // offset and drag reset. Closing: the search unfocused and a drag ended.
    void resetBillDialogs(UnitDialogKind type);
    void endBillDialogs();
    void drawFnbDialog(App& app, Renderer& r, float dt);
    void pressFnbDialog(App& app, Vec2 p);
    // The thumb drag follows the pointer; false when no drag is under way.
    bool dragFnbScroll(Vec2 p);
    void fnbDialogKey(App& app, int virtualKey, bool ctrl, bool shift);
    // A character for the focused field; the refusal to show when the quantity cannot take
    // it (empty: taken, or nothing to say).
    std::wstring fnbDialogChar(wchar_t ch);
    void fnbDialogWheel(App& app, float delta);
    // The items the chips and the search let through, in list order.
    std::vector<const TvFnbItem*> fnbShownItems() const;
    void drawMoveDialog(App& app, Renderer& r, float dt);
    void pressMoveDialog(App& app, Vec2 p);

    TextInput fnbSearch;                  // "Cari menu F&B (nama atau kategori)…"
    std::wstring fnbCategory;             // the selected chip's category; empty = every item
    std::vector<std::wstring> fnbCategories;  // the chips after "Semua", from the last draw
    float fnbScroll = 0;                  // target offset of the item grid, px
    float fnbScrollShown = 0;             // drawn offset, easing toward the target
    float fnbScrollMax = 0;               // content height - view height, at least 0
    bool fnbScrollDrag = false;           // the scrollbar thumb is being dragged
    float fnbDragPressY = 0;              // pointer y at the press that started the drag
    float fnbDragFromScroll = 0;          // the target offset at that press
    float moveScroll = 0;                 // "Pindah Unit": offset of the list, px
    bool moveScrollDrag = false;          // its scrollbar thumb is being dragged
    float moveDragPressY = 0;
    float moveDragFromScroll = 0;
    void scrollMoveDialog(App& app, float delta);
    bool moveDialogKey(App& app, int virtualKey);
    bool dragMoveScroll(App& app, Vec2 p);
    // From the last draw of the F&B dialog: the chips that fit (parallel: their category,
    // empty for "Semua") and the scrollbar (empty rects without one).
    std::vector<Rect> fnbChipRects;
    std::vector<std::wstring> fnbChipValues;
    Rect fnbTrackRect, fnbThumbRect;

private:
    // The steps of one frame, in their order (tv_screen_update.cpp, tv_screen_units.cpp,
    // tv_screen_catalog.cpp).
    void warnOneMinuteLeft(App& app);
    // False when the frame's update ends here (a failed list, or a sign-out).
    bool takeUnitListReply(App& app);
    // The oldest request another page left, when the page can act on it now
    // (tv_screen_requests.cpp); its outcome goes back through the application object.
    void carryOutPendingTvAction(App& app);
    TvRequestOutcome carryOutRequest(App& app, const PendingTvAction& request);
    // Sends the next bulk steps until one is in flight; ends the run when none is left.
    void sendNextBulkStep(TvActionHost& host);
    // Demo mode's rental actions: the sample unit changes at once, with a toast.
    void demoAction(TvActionHost& host, const std::wstring& action, int64_t tvId, int64_t paketId, int32_t tambahMenit,
                    bool bayarDiDepan, const std::string& paymentMethod);
    // The unit a request names: by id, else by the one typed-name rule; null with `why`.
    TvUnit* unitForRequest(const PendingTvAction& request, std::wstring& why);
    void loadDemoData();

    // ==== Overlay and expiry-media settings (tv_overlay_dialog.cpp, tv_overlay_dialog_draw.cpp) ====
public:
    // The toolbar's "Overlay TV": the media settings are loaded afresh, the working copy of
    // the layout taken from the settings, and the first tab shown with the minutes focused.
    void openOverlaySettings(App& app);
    // "Reset Default": the layout's defaults into the working copy only.
    void resetOverlayDraft(App& app);
    // "Simpan" and Enter: the settings file, SETTINGS to every paired TV, then the media
    // choice to the service when it can take it.
    void saveOverlaySettings(App& app);
    // The upload button: a file picked, checked and sent as one multipart request.
    void uploadTvMedia(App& app);
    // The eye button of a unit card: that unit's overlay hidden or shown again.
    void toggleUnitOverlay(App& app, int64_t tvId);
    // Page entry: the minutes, the message and the automatic switch from the settings.
    void seedOverlayInputs();
    // Closes without storing anything; neither text field keeps the keyboard.
    void closeOverlaySettings();
    // The service stored a save of the dialog.
    void takeOverlaySaveReply(TvActionHost& host);
    // While the dialog is open it is drawn over the page and owns every press and key.
    void drawOverlayDialog(App& app, Renderer& r, float dt);
    void overlayMouseMove(App& app, Vec2 p);
    bool overlayMouseDown(App& app, Vec2 p);
    void overlayKey(App& app, int virtualKey, bool ctrl, bool shift);
    void overlayChar(App& app, wchar_t ch);

    bool overlayDialogOpen = false;
    int overlayTab = 0;                 // 0 expiry and media, 1 sizes and positions, 2 colours and visibility
    TvOverlayLayout overlayDraft;       // working copy of the layout
    TextInput warnMinutesInput;         // warning minutes, as typed
    TextInput overlayMessageInput;      // running-text message
    int overlayFocus = 0;               // first tab: 0 minutes, 1 message
    bool autoOffDraft = true;           // working copy of the automatic sleep and plug-off
    std::vector<OverlayControl> overlayControls;  // second and third tabs, from the last draw
    ButtonAnim overlayTabAnims[3], overlayModeAnims[3], overlayUploadAnim, overlayAutoAnim, overlayResetAnim,
        overlaySaveAnim, overlayCloseAnim;

public:
    // ==== RA Rerada link on the page, unit editor and its remote keys (tv_screen_link.cpp,
    //      tv_unit_editor.cpp, tv_unit_editor_draw.cpp) ===========================================
    // Fills the heartbeat and Scan LAN hooks, the editor's opener and the routing of input to
    // the open editor (called last by the constructor).
    void fillLinkHooks();
    void fillUnitEditorHooks();
    // The units as the link sees them: references into `units`.
    std::vector<RaLinkUnit> linkUnits();
    // One heartbeat cycle: pings the next (at most 16) paired units.
    void pingRound();
    // Each frame: the finished pairing search, Scan LAN searches, connection test and pings.
    void pollBridge(App& app);
    // SETTINGS, then the unit's timer state (only SETTINGS while a recovery is pending).
    void resyncTv(App& app, const TvUnit& unit);
    // The editor's "Tes Koneksi" and "Cari IP (LAN)", on the texts as typed.
    void testConnection(App& app);
    void searchTvByCode(App& app, const std::wstring& code);
    void fillEditorFromSearch(const TvDiscoveryFound& found, const std::wstring& address);
    // The toolbar's Scan LAN (demo mode: sample addresses, no traffic).
    void scanLan(App& app);

    // The unit editor. `openUnitEditor` (above) leads here; tvId below 1 adds a unit.
    void beginUnitEditor(int64_t tvId);
    void closeUnitEditor();
    bool unitEditorOpen() const { return editorMode != 0; }
    // A stored unit opens in the Tuya kind: no address and no code, or a plug-only brand.
    static bool opensAsTuya(const TvUnit& unit);
    // The save request's body, keys in the order the service reads them.
    JsonValue unitSaveBody() const;
    void pickUnitPhoto(TvActionHost& host);
    void removeUnitPhoto();
    void saveUnit(TvActionHost& host);
    void deleteUnit(TvActionHost& host);
    // Lowers the delete arming by the frame time.
    void stepUnitEditor(float dt);
    void drawUnitEditor(App& app, Renderer& r, float dt);
    void unitEditorMouseMove(Vec2 p);
    void unitEditorMouseDown(App& app, Vec2 p);
    void unitEditorKey(App& app, int virtualKey, bool ctrl, bool shift);
    void unitEditorChar(wchar_t ch);
    // The four fields by index: 0 name, 1 IP address, 2 pairing code, 3 brand.
    TextInput& editorField(int index);
    void focusEditorField(int index);

    // How a unit's TV is switched: its RA Rerada app over the LAN, or its Tuya plug alone.
    enum class UnitControlKind : int { Bridge = 0, Tuya = 1 };
    enum EditorButton {
        EdSave, EdCancel, EdDelete, EdWake, EdSleep, EdSearch, EdTest, EdHome, EdVolDown, EdVolUp, EdMute,
        EdPhotoPick, EdPhotoRemove, EdButtonCount
    };
    int editorKind = 0;                   // UnitControlKind: 0 Bridge, 1 Tuya
    TextInput editorName, editorIp, editorPairing, editorBrand;
    int editorFocus = 0;                  // the focused field, see editorField
    std::wstring editorError;             // the form's banner; empty = none
    float deleteConfirmTimer = 0;         // the delete button is armed while above 0
    std::string editorPhotoBase64;        // a newly picked photo; empty = none
    bool editorRemovePhoto = false;       // the operator removed the photo
    float editorTuyaHeight = 0;           // card height in the Tuya kind, from the last draw
    std::vector<Rect> plugDeviceRects;    // one chip per device, from the last draw
    Rect editorCardRect, editorTabRects[2], editorFieldRects[4];
    Rect editorButtonRects[EdButtonCount];
    ButtonAnim editorButtonAnims[EdButtonCount];
    ButtonAnim editorTabAnims[2];
    std::vector<ButtonAnim> editorChipAnims;  // devices, then categories
};
