// The loopback stand-in for the shop's cloud service: an HTTP or HTTPS server on 127.0.0.1
// that keeps its state in memory, answers with the envelope {success, message, code, data},
// records every request and can be told to misbehave per endpoint.
//
// Index
//   1. Requests and replies
//   2. State (accounts, sessions, free tables for later endpoints)
//   3. Faults
//   4. FakeCloud
//   5. Endpoint packs (auth.php now; later subsystems add theirs)
//
// Adding endpoints: write `void installXxxEndpoints(FakeCloud&)` in its own
// tests/support/fake_cloud_xxx.cpp, register handlers there with
// `cloud.on("xxx", "action", handler)` (endpoint without ".php"; action "" answers every
// action), and add one call to installAllFakeCloudEndpoints in fake_cloud_endpoints.cpp.
// Handlers run one at a time under the cloud's lock, so they may use the state freely.
#pragma once
#include <nlohmann/json.hpp>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

// ---- 1. Requests and replies ------------------------------------------------------------

// One part of a multipart/form-data body, as the HTTP library's own parser read it.
struct FakeCloudFile {
    std::string name;         // the form field
    std::string filename;
    std::string contentType;
    std::string content;
};

struct FakeCloudRequest {
    std::string method;
    std::string target;    // raw request target: path and query as sent
    std::string path;      // decoded path
    std::string endpoint;  // last path segment without ".php", e.g. "auth"
    std::string action;    // query parameter "action", or ""
    std::vector<std::pair<std::string, std::string>> params;   // decoded query parameters
    std::vector<std::pair<std::string, std::string>> headers;  // names as sent (order not kept)
    std::string body;                // empty for a multipart/form-data request: see `files`
    std::vector<FakeCloudFile> files;  // the parts of a multipart/form-data body

    std::string header(const std::string& name) const;  // case-insensitive; "" when absent
    std::string param(const std::string& name) const;   // "" when absent
    std::string bearer() const;                         // token of "Authorization: Bearer ..."
    nlohmann::json json() const;                        // the body; discarded value when not JSON
};

struct FakeReply {
    int status = 200;
    std::string contentType = "application/json";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;  // extra reply headers
};

// {success, message, code, data}; `code` is left out when empty, `data` when null.
FakeReply envelope(bool success, const std::string& message, const nlohmann::json& data = nullptr,
                   const std::string& code = "", int status = 200);
FakeReply okReply(const nlohmann::json& data = nullptr, const std::string& message = "OK");
FakeReply errorReply(int status, const std::string& message, const std::string& code = "");
FakeReply unauthorizedReply();  // 401, the reply to a missing or unknown session token

// A POST body as the client sent it, less the idempotency key it adds last, so tests can
// compare bodies exactly; a text saying what is wrong when there is no such key.
std::string bodyWithoutClientUid(const std::string& body);

// ---- 2. State ---------------------------------------------------------------------------

struct FakeAccount {
    int64_t id = 0;
    std::string username;
    std::string password;
    std::string displayName;  // nama_operator
    std::string role;         // "admin" or "pegawai"
    std::string rentalName;   // nama_rental
    std::string email;
    std::string whatsapp;
    std::string photoUrl;
    nlohmann::json permissions = nlohmann::json::object();  // operator_permissions

    nlohmann::json userJson() const;  // the login reply's data.user
};

// The built-in accounts.
namespace fake_accounts {
inline constexpr const char* kAdminUser = "owner";
inline constexpr const char* kAdminPassword = "owner-sandi-1";
inline constexpr const char* kStaffUser = "kasir";
inline constexpr const char* kStaffPassword = "kasir-sandi-1";
inline constexpr const char* kTraineeUser = "magang";  // "pegawai" without any permission
inline constexpr const char* kTraineePassword = "magang-sandi-1";
inline constexpr const char* kRentalName = "Rilo Game Center";
} // namespace fake_accounts

struct FakeCloudState {
    std::vector<FakeAccount> accounts;
    std::map<std::string, std::string> sessions;  // token -> username
    std::map<std::string, std::string> otps;      // username -> one-time code of a password reset
    // Free room for the endpoints of later subsystems, by a name of their choosing.
    std::map<std::string, nlohmann::json> tables;
    int64_t nextId = 100;
    int64_t nextToken = 1;
    // baseUrl() of the running service, for addresses that point back at it.
    std::string baseUrl;

    FakeAccount* findAccount(const std::string& username);
    // The account signed in with this token, or nullptr.
    FakeAccount* accountForToken(const std::string& token);
    FakeAccount* accountFor(const FakeCloudRequest& request) { return accountForToken(request.bearer()); }
    std::string openSession(const std::string& username);
};

// ---- 3. Faults --------------------------------------------------------------------------

enum class FakeFault {
    None,                // answer normally (after `delayMs`)
    CloseWithoutAnswer,  // read the request, then drop the connection without a byte
    Unauthorized,        // 401 envelope
    Html,                // `status` (502 by default) with a hosting error page
    Refuse,              // envelope with success false and `message`, at `status` (200 by default)
    Raw,                 // `status` with `body` as it is (not the envelope)
    LostReply,           // do the request's work, then drop the connection: done, but unconfirmed
    Flap,                // each request: an answer as normal, or one of `flapWith`, by turns of a die
};

struct FaultPlan {
    FakeFault kind = FakeFault::None;
    int status = 0;
    int delayMs = 0;      // wait this long before answering (or closing)
    std::string message;  // for Refuse
    std::string code;     // for Refuse
    std::string body;     // for Raw
    int times = -1;       // requests it applies to; -1 = until cleared
    bool held = false;    // wait for FakeCloud::release() before answering (or closing)
    std::vector<FaultPlan> flapWith;  // for Flap
    uint64_t dice = 0;                // for Flap: the state of its seeded die

    static FaultPlan closeWithoutAnswer() { return make(FakeFault::CloseWithoutAnswer); }
    static FaultPlan late(int ms) {
        FaultPlan p;
        p.delayMs = ms;
        return p;
    }
    static FaultPlan unauthorized() { return make(FakeFault::Unauthorized); }
    static FaultPlan html(int status) {
        FaultPlan p = make(FakeFault::Html);
        p.status = status;
        return p;
    }
    static FaultPlan refuse(std::string message, std::string code = "") {
        FaultPlan p = make(FakeFault::Refuse);
        p.message = std::move(message);
        p.code = std::move(code);
        return p;
    }
    // The envelope with success false at any status: 409, 422, 503 ...
    static FaultPlan refuseWith(int status, std::string message, std::string code = "") {
        FaultPlan p = refuse(std::move(message), std::move(code));
        p.status = status;
        return p;
    }
    static FaultPlan raw(int status, std::string body) {
        FaultPlan p = make(FakeFault::Raw);
        p.status = status;
        p.body = std::move(body);
        return p;
    }
    static FaultPlan lostReply() { return make(FakeFault::LostReply); }
    // Half of the requests are answered as normal, the others get one of `faults`, chosen by
    // a die seeded with `seed`.
    static FaultPlan flapping(std::vector<FaultPlan> faults, uint64_t seed) {
        FaultPlan p = make(FakeFault::Flap);
        p.flapWith = std::move(faults);
        p.dice = seed;
        return p;
    }
    // The request stays unanswered until the test calls release(), so a test can act while
    // it is certainly in flight.
    FaultPlan& untilReleased() {
        held = true;
        return *this;
    }
    FaultPlan& once() {
        times = 1;
        return *this;
    }

private:
    static FaultPlan make(FakeFault kind) {
        FaultPlan p;
        p.kind = kind;
        return p;
    }
};

// ---- 4. FakeCloud -----------------------------------------------------------------------

class FakeCloud {
public:
    struct Options {
        int port = 0;                         // 0: any free port
        std::string certFile;                 // both set: HTTPS
        std::string keyFile;
        std::string prefix = "/mobile/api_native";
        // Write "<method> <target>" of every request to standard error (the standalone
        // program's --log), so a run of the real binary can follow what it was sent.
        bool logRequests = false;
    };
    using Handler = std::function<FakeReply(FakeCloudState&, const FakeCloudRequest&)>;

    FakeCloud();
    explicit FakeCloud(Options options);
    ~FakeCloud();
    FakeCloud(const FakeCloud&) = delete;
    FakeCloud& operator=(const FakeCloud&) = delete;

    bool ok() const { return port_ > 0; }
    int port() const { return port_; }
    bool tls() const { return tls_; }
    // "http(s)://127.0.0.1:<port>/mobile/api_native", for RILO_API_BASE or setApiBaseUrlForTests.
    std::string baseUrl() const;

    void on(const std::string& endpoint, const std::string& action, Handler handler);
    void inject(const std::string& endpoint, const std::string& action, FaultPlan plan);
    void clearFaults();
    // Lets one request held by an untilReleased() plan go on.
    void release();

    // Control requests, for runs of the standalone program (outside the API prefix, never
    // recorded):
    //   POST /_fake/fault  {"endpoint","action","kind","status","delay_ms","times","message",
    //                       "code","body","seed","faults":[...]}; kind is one of none, drop,
    //                       lost, unauthorized, html, status, raw, slow, flap (flap takes
    //                       "faults", a list of the same objects without "endpoint")
    //   POST /_fake/clear  every fault off (a POST needs a body, even an empty one)
    //   GET  /_fake/table?name=N  the state table N as JSON (e.g. tv_applied)
    //   POST /_fake/table?name=N  replaces the state table N with the JSON body
    std::vector<FakeCloudRequest> requests() const;
    std::vector<FakeCloudRequest> requestsTo(const std::string& endpoint, const std::string& action) const;
    // Every POST, in the order received.
    std::vector<FakeCloudRequest> posts() const;
    void clearRequests();
    // Waits until at least `count` requests have been recorded.
    bool waitForRequests(size_t count, int timeoutMs) const;

    // Runs `f(state)` under the cloud's lock.
    template <typename F>
    auto withState(F&& f) {
        std::lock_guard<std::mutex> lock(mutex_);
        return f(state_);
    }

private:
    void handle(const httplib::Request& req, httplib::Response& res);
    void handleControl(const httplib::Request& req, httplib::Response& res);
    // The work of a request that is answered: the remembered answer of a repeated
    // idempotency key, else the endpoint's handler.
    FakeReply answer(const FakeCloudRequest& r, bool underRoot);
    bool waitUnlessStopping(int ms);
    bool waitForRelease();

    Options options_;
    bool tls_ = false;
    int port_ = 0;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;

    mutable std::mutex mutex_;
    mutable std::condition_variable cv_;
    bool stopping_ = false;
    int releases_ = 0;
    FakeCloudState state_;
    std::map<std::pair<std::string, std::string>, Handler> handlers_;
    std::map<std::pair<std::string, std::string>, FaultPlan> faults_;
    std::map<std::string, FakeReply> repliesByClientUid_;
    std::vector<FakeCloudRequest> requests_;
};

// ---- 5. Endpoint packs ------------------------------------------------------------------

// auth.php: login, logout, forgot_password, reset_password, register.
void installAuthEndpoints(FakeCloud& cloud);
// tuya.php: the plug list and reports of the LAN plug layer, the plug form, and the Tuya Cloud
// credentials, device list and import of the Tuya module.
namespace fake_tuya {
inline constexpr const char* kPlugsTable = "tuya_plugs";      // array of plugs as served
inline constexpr const char* kReportsTable = "tuya_reports";  // every lan_report body received
inline constexpr const char* kCloudSettingsTable = "tuya_cloud_settings";  // {access_id, access_secret, region}
inline constexpr const char* kCloudDevicesTable = "tuya_cloud_devices";    // the Tuya Cloud account's devices
} // namespace fake_tuya
void installTuyaEndpoints(FakeCloud& cloud);
// update.php: the current release, and update_file.php: the program file it names.
void installUpdateEndpoints(FakeCloud& cloud);
// Publishes a release description; "url" (the fake's own update_file.php) and "sha256" (of
// `program`) are filled in when the description has none.
void publishFakeRelease(FakeCloud& cloud, nlohmann::json manifest, const std::string& program);
std::string fakeReleaseFileUrl(const FakeCloud& cloud);
// The shell's polls: badge_counts.php (counts from setBadgeCounts, zeros at first),
// banner.php (setBanner; inactive at first), backup.php action "auto", and media.php, the
// photos of giveAccountsPhotos. All but media.php want a signed-in token (401 otherwise).
void installShellEndpoints(FakeCloud& cloud);
// Replaces the counts the next badge poll gets; keys left out are 0.
void setBadgeCounts(FakeCloud& cloud, const nlohmann::json& counts);
void setBanner(FakeCloud& cloud, const nlohmann::json& banner);
// Every account gets a photo address on this service (call after the cloud listens).
void giveAccountsPhotos(FakeCloud& cloud);
size_t photoBytesSize();
// rilo_ai.php: anomali (the owner's security notes, from the state table "owner_alerts").
void installAlertEndpoints(FakeCloud& cloud);
// tv_media.php, load only: the document in the state table "tv_media".
namespace fake_media {
inline constexpr const char* kMediaTable = "tv_media";
} // namespace fake_media
void installMediaEndpoints(FakeCloud& cloud);
// tv_media.php actions "upload" (one multipart part "media"; the medium kind follows the
// file's extension) and "save" ({mode, image_id, video_id} made the document). Uploads are
// kept in the state table "tv_media_uploads" as {id, kind, name, size, sha256 of content}.
namespace fake_media {
inline constexpr const char* kUploadsTable = "tv_media_uploads";
} // namespace fake_media
void installMediaUploadEndpoints(FakeCloud& cloud);
// The rental shop (fake_cloud_tv.cpp): tv.php (the unit list), paket.php, kategori.php,
// voucher.php and pelanggan.php (customer search: q, limit), seeded with 22 units, and the
// rental actions of sewa.php (start, start_open, extend, pause, resume, stop), which change
// the units and are logged in kAppliedTable in the order the shop applied them.
namespace fake_tv {
// {seq, client_uid, action, tv_id, offline_at} per applied action
inline constexpr const char* kAppliedTable = "tv_applied";
// {trx_id, tv_id, total_bayar, payment_method, cash_received} per stopped session
inline constexpr const char* kTransactionsTable = "tv_transactions";
inline constexpr const char* kUnitsTable = "tv_units";
inline constexpr const char* kCategoriesTable = "tv_categories";
inline constexpr const char* kPackagesTable = "tv_packages";
inline constexpr const char* kVouchersTable = "tv_vouchers";
inline constexpr const char* kCustomersTable = "tv_customers";
inline constexpr const char* kClockTable = "tv_clock";
// {client_uid, from_tv_id, to_tv_id} per session moved (fake_cloud_transfer.cpp)
inline constexpr const char* kMovesTable = "tv_moves";
} // namespace fake_tv
void installTvEndpoints(FakeCloud& cloud);
// The unit edits of tv.php over the rental pack's units (fake_cloud_tvlink.cpp): "save",
// "delete" and "raw_cmd", each body logged as it arrived.
namespace fake_tvlink {
inline constexpr const char* kUnitEditsTable = "tv_unit_edits";  // {action, body (raw text)}
} // namespace fake_tvlink
void installTvLinkEndpoints(FakeCloud& cloud);
// unit_control.php over the rental pack's units (fake_cloud_unit_control.cpp): "stop" of a
// session that ran out fully paid, "recover_power" of a crash snapshot (an entry whose unit
// still runs that transaction at that revision is paused with the snapshot's seconds; data
// {restored, skipped}).
namespace fake_unit_control {
inline constexpr const char* kLogTable = "unit_control_log";  // {action, body} per request
} // namespace fake_unit_control
void installUnitControlEndpoints(FakeCloud& cloud);
// The shop's clock in seconds since 1970 (call under the cloud's lock).
int64_t fakeTvNow(FakeCloudState& state);
// Sets the shop's clock to `epoch` and holds it there; every session moves with it.
void setFakeTvClock(FakeCloud& cloud, int64_t epoch);
// fnb.php: menu and stock, the kitchen queue, counter sales and product photos; the tables
// below start with a small menu and two open orders.
namespace fake_fnb {
inline constexpr const char* kMenuTable = "fnb_menu";
inline constexpr const char* kOrdersTable = "fnb_orders";
inline constexpr const char* kSalesTable = "fnb_sales";
inline constexpr const char* kStockLogTable = "fnb_stock_log";
inline constexpr const char* kPhotosTable = "fnb_photos";
// {client_uid, item_id, qty, tv_id, total} per sale onto a running bill
inline constexpr const char* kBillSalesTable = "fnb_bill_sales";
} // namespace fake_fnb
void installFnbEndpoints(FakeCloud& cloud);
// sewa.php "pindah" (a session moves to a free unit) and the sale onto a running bill that
// fnb.php "jual" hands over when "bayar_sekarang" is false (fake_cloud_transfer.cpp).
void installTransferEndpoints(FakeCloud& cloud);
FakeReply sellOntoBill(FakeCloudState& s, const FakeCloudRequest& r);
// riwayat.php (list by page and date range, void, hapus) and struk.php, seeded with 60
// transactions of the last days (ids 1001..1060, newest last; 1058 and 1060 still running);
// and (fake_cloud_sales_shift.cpp) shift.php and paket.php with each package's category name:
// a running shift of "Sari Kasir" (id 12, on duty) holding 350000 cash, 120000 QRIS and
// 50000 transfer in 9 transactions plus every rental stopped and F&B sale made since, and
// three closed shifts (ids 11, 10, 9; the last without a difference).
namespace fake_sales {
inline constexpr const char* kTransactionsTable = "sales_transactions";
inline constexpr const char* kVoidsTable = "sales_voids";
inline constexpr const char* kShopTable = "sales_shop";
inline constexpr const char* kShiftTable = "sales_shift";
inline constexpr const char* kDutyTable = "sales_duty";
inline constexpr const char* kShiftHistoryTable = "sales_shift_history";
inline constexpr const char* kShiftClosesTable = "sales_shift_closes";
} // namespace fake_sales
void installSalesEndpoints(FakeCloud& cloud);
// Called by installSalesEndpoints.
void installSalesShiftEndpoints(FakeCloud& cloud);
// laporan.php and insight.php (fake_cloud_laporan.cpp): the financial report of a period and
// its fixed-window insights, computed on each request from the transactions above and the
// rental pack's units and categories.
void installLaporanEndpoints(FakeCloud& cloud);
// The module page's endpoints (fake_cloud_admin.cpp): writes of pelanggan, paket, kategori,
// voucher (on the rental pack's tables), booking.php (list, units=1, create, update_status,
// unit_*), member.php (topup, koreksi, set_member, create_member), pembayaran.php create,
// pegawai.php (the owner's alone) and pengeluaran.php.
namespace fake_admin {
inline constexpr const char* kBookingsTable = "admin_bookings";
inline constexpr const char* kUnitsTable = "admin_units";          // take-home units
inline constexpr const char* kOperatorsTable = "admin_operators";
inline constexpr const char* kExpensesTable = "admin_expenses";
inline constexpr const char* kMemberLogTable = "admin_member_log";  // {action, body} per balance write
inline constexpr const char* kPaymentsTable = "admin_payments";    // the bodies of booking payments
} // namespace fake_admin
void installAdminEndpoints(FakeCloud& cloud);
// ai_chat.php: the assistant's exchange log (log, log_batch, feedback), kept per account.
namespace fake_ai_chat {
inline constexpr const char* kEntriesTable = "ai_chat_entries";    // {account, action, entry}
inline constexpr const char* kFeedbackTable = "ai_chat_feedback";  // {account, client_id, nilai}
} // namespace fake_ai_chat
void installAiChatEndpoints(FakeCloud& cloud);
// stock.php: overview, suppliers, purchase orders (receiving adds to the menu's stock) and
// stock counts, over fnb.php's menu; starts with two suppliers and one received order.
namespace fake_stock {
inline constexpr const char* kSuppliersTable = "stock_suppliers";
inline constexpr const char* kPurchaseOrdersTable = "stock_purchase_orders";
} // namespace fake_stock
void installStockEndpoints(FakeCloud& cloud);
// dashboard.php: today's figures, the newest rentals and every unit, computed on each request
// from the tables of the packs above (fake_cloud_overview.cpp).
void installOverviewEndpoints(FakeCloud& cloud);
// chat.php and scan_tv.php (fake_cloud_chat.cpp): threads, messages, send, delete_thread.
namespace fake_chat {
inline constexpr const char* kCustomerThreads = "chat_threads";   // customers 11 and 12
inline constexpr const char* kTvThreads = "scan_tv_threads";      // threads 5 and 6
// The customer (or the guest at a TV) writes into a thread: one more unread message.
void customerWrites(FakeCloudState& s, bool tvScreen, int64_t id, const std::string& text);
} // namespace fake_chat
void installChatEndpoints(FakeCloud& cloud);
// loyalty.php (fake_cloud_loyalty.cpp): members, rewards, redemptions, settings and their
// writes; writes need the owner or kelola_loyalty.
namespace fake_loyalty {
inline constexpr const char* kMembers = "loyalty_members";          // ids 21, 22
inline constexpr const char* kRewards = "loyalty_rewards";          // ids 31, 32
inline constexpr const char* kRedemptions = "loyalty_redemptions";  // 41 waiting, 42 approved
inline constexpr const char* kSettings = "loyalty_settings";
} // namespace fake_loyalty
void installLoyaltyEndpoints(FakeCloud& cloud);
// Every pack; the constructor calls it.
void installAllFakeCloudEndpoints(FakeCloud& cloud);
// The profile page's endpoints (fake_cloud_profile.cpp): auth.php "profile" and the shop's
// settings writes, backup.php create, restore_latest and download (the document itself).
namespace fake_profile {
inline constexpr const char* kShopTable = "profile_shop";
inline constexpr const char* kBackupsTable = "profile_backups";
inline constexpr const char* kRestoresTable = "profile_restores";
} // namespace fake_profile
void installProfileEndpoints(FakeCloud& cloud);
