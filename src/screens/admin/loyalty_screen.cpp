// LoyaltyScreen: entering, loading a tab (online and demo), taking the replies, every write
// with its local demo counterpart, dialog validation and the CSV files of the three lists.
#include "screens/admin/loyalty_screen.h"

#include <algorithm>
#include <climits>
#include <initializer_list>
#include <utility>

#include "app/app.h"
#include "foundation/api_client.h"
#include "foundation/csv.h"
#include "foundation/format.h"
#include "foundation/printing.h"
#include "foundation/shop_rights.h"
#include "foundation/utf.h"

// Runs an admin page with three lists (members, rewards, point redemptions) and a settings form.
// onEnter() and pilihTab() call muatTab(), which starts a request; update() polls it and hands the
// finished reply to takeTabReply(), which fills the list or form of the current tab. Writes go
// through startWrite() into the single actionRequest slot, and a successful one makes update()
// reload the tab. In demo mode no request is made: the same methods edit the in-memory lists
// instead.
const LoyaltyRewardType kLoyaltyRewardTypes[kLoyaltyRewardTypeCount] = {
    {"voucher_diskon", L"Voucher Diskon (Rp)"}, {"voucher_waktu", L"Voucher +Waktu (mnt)"},
    {"bermain_gratis", L"Voucher Main Gratis"}, {"waktu_gratis", L"Saldo Waktu (mnt)"},
    {"custom", L"Custom"},
};

namespace {

// How long, in seconds, a first click on delete stays armed before update() forgets it.
constexpr float kDeleteArmSeconds = 4.0f;

// Indexed directly by the tab number in muatTab(), so the order must stay members, rewards,
// redemptions. The settings tab has no entry and is handled before the lookup.
const char* const kTabActions[3] = {"members", "rewards", "redemptions"};

// Pairs a server key with the value shown when the settings reply lacks that key.
struct SettingDef {
    const char* key;
    int64_t fallback;
};
// Runs parallel to kLoyaltySettingLabels and the settings inputs: index i means the same setting
// in all three, so reordering one means reordering the others. Index 0 is the on/off switch, which
// is read as a boolean and does not use its fallback here.
const SettingDef kSettings[5] = {
    {"aktif", 0}, {"menit_per_poin", 60}, {"poin_per_kelipatan", 1}, {"min_menit_dapat_poin", 0},
    {"poin_daftar_member", 0},
};

// The cast picks one JsonValue constructor whatever type int64_t is on the platform.
JsonValue num(int64_t v) { return JsonValue(static_cast<long long>(v)); }

// Plain digits without grouping, for CSV cells; text in input fields goes through
// numberFieldText() instead.
std::wstring decimal(int64_t v) { return std::to_wstring(v); }

// Puts the caret behind the last character, so typing continues after the prefilled text.
TextInput fieldWith(const std::wstring& text) {
    TextInput in;
    in.text = text;
    in.caret = text.size();
    return in;
}

} // namespace

// The default branch serves the members tab and would also catch a number outside the known tabs,
// so the result is never null.
const wchar_t* loyaltyTabLabel(int tab) {
    switch (tab) {
    case LoyaltyTabRewards: return L"Katalog Hadiah";
    case LoyaltyTabRedemptions: return L"Penukaran Poin";
    case LoyaltyTabSettings: return L"Pengaturan Poin";
    default: return L"Member & Poin";
    }
}

// Used both as form labels and as the field names in the messages of simpanPengaturan(). Same
// order as kSettings.
const wchar_t* const kLoyaltySettingLabels[5] = {
    L"Aktifkan loyalty (1 = ya, 0 = tidak)", L"Menit per 1 poin", L"Poin per kelipatan",
    L"Minimal menit dapat poin",             L"Poin bonus daftar member",
};

// Decides how a reward's value is shown and read back. It matches the substring "waktu", so
// "voucher_waktu" and "waktu_gratis" give minutes, while "voucher_diskon" and "custom" give
// rupiah. bukaDialogHadiah() and kirimDialog() must both use it, or a value would be formatted one
// way and parsed another.
NumberKind loyaltyRewardValueKind(const std::wstring& type) {
    return type.find(L"waktu") != std::wstring::npos ? NumberKind::Minutes : NumberKind::Rupiah;
}

LoyaltyMember parseLoyaltyMember(const JsonValue& item) {
    LoyaltyMember m;
    m.id = item.get("id").asInt64(0);
    m.name = item.get("nama_lengkap").asWString();
    m.whatsapp = item.get("no_whatsapp").asWString();
    m.points = item.get("poin").asInt64(0);
    m.totalEarned = item.get("total_poin_didapat").asInt64(0);
    m.totalRedeemed = item.get("total_poin_ditukar").asInt64(0);
    return m;
}

LoyaltyReward parseLoyaltyReward(const JsonValue& item) {
    LoyaltyReward r;
    r.id = item.get("id").asInt64(0);
    r.name = item.get("nama_reward").asWString();
    r.type = item.get("tipe").asWString();
    r.pointsRequired = item.get("poin_dibutuhkan").asInt64(0);
    r.value = item.get("nilai").asInt64(0);
    r.description = item.get("deskripsi").asWString();
    // A reply without "stok" means unlimited stock (-1), not sold out (0).
    r.stock = item.contains("stok") ? item.get("stok").asInt64(-1) : -1;
    // A reward counts as active unless the server says otherwise, so a reply without the key does
    // not lower activeRewards().
    r.active = item.contains("aktif") ? item.get("aktif").asBool(true) : true;
    return r;
}

LoyaltyRedemption parseLoyaltyRedemption(const JsonValue& item) {
    LoyaltyRedemption r;
    r.id = item.get("id").asInt64(0);
    r.customerName = item.get("nama_pelanggan").asWString();
    r.whatsapp = item.get("no_whatsapp").asWString();
    r.rewardName = item.get("nama_reward").asWString();
    r.rewardType = item.get("tipe_reward").asWString();
    r.pointsUsed = item.get("poin_dipakai").asInt64(0);
    r.voucherCode = item.get("kode_voucher").asWString();
    r.status = item.get("status").asWString();
    // The time is turned into display text here, once; the CSV export therefore writes this
    // formatted text and not the server's raw value.
    r.time = formatServerDateTime(item.get("created_at").asWString());
    return r;
}

LoyaltyScreen::LoyaltyScreen() = default;

// Demo mode is carried by the session token itself. Methods that would contact the server test
// this first and work on the local lists instead.
bool LoyaltyScreen::isDemo(const App& app) const { return app.session.token == L"demo"; }

// Adding on the members tab creates a member, which needs a different right from managing rewards.
// kirimDialog() makes the same split when the dialog is submitted, so the two have to change
// together.
ShopAction LoyaltyScreen::addAction() const {
    return tab == LoyaltyTabMembers ? ShopAction::MemberManage : ShopAction::LoyaltyManage;
}

bool LoyaltyScreen::mayManage(App& app) const { return mayDo(app.currentOperator(), ShopAction::LoyaltyManage); }

int64_t LoyaltyScreen::totalPoints() const {
    int64_t sum = 0;
    for (const LoyaltyMember& m : members) sum += m.points;
    return sum;
}

int64_t LoyaltyScreen::activeRewards() const {
    int64_t n = 0;
    for (const LoyaltyReward& r : rewards) n += r.active ? 1 : 0;
    return n;
}

// Resets tab, dialog, scroll and form before loading. The tab must be set before muatTab(), which
// reads it to choose the request.
void LoyaltyScreen::onEnter(App& app) {
    tab = LoyaltyTabMembers;
    dialog = LoyaltyDialogNone;
    scrollTarget = 0;
    // Drops text and focus left from an earlier visit. The first input is then focused again, in
    // step with settingsFocus = 0.
    for (TextInput& s : settings) s = TextInput();
    settings[0].focused = true;
    settingsFocus = 0;
    errorText.clear();
    muatTab(app);
}

// The sample numbers agree with each other: a member's points are earned minus redeemed (65 - 20 =
// 45 for the first), and the two waiting redemptions cost 20 and 30 points, as their rewards do in
// the catalogue.
void LoyaltyScreen::fillDemo() {
    members = {{1, L"Rizky Pratama", L"081234567801", 45, 65, 20},
               {2, L"Dewi Lestari", L"081234567802", 120, 150, 30},
               {3, L"Andi Saputra", L"081234567803", 15, 15, 0},
               {4, L"Sinta Maharani", L"081234567804", 80, 110, 30}};
    rewards = {{1, L"Gratis Main 1 Jam", L"waktu_gratis", 20, 60, L"Bonus sewa 60 menit", -1, true},
               {2, L"Voucher Diskon Rp 10.000", L"voucher_diskon", 30, 10000, L"Potongan sewa TV", 50, true},
               {3, L"Gratis Mie Instan + Es Teh", L"custom", 25, 0, L"Tukar di kasir F&B", 20, true}};
    redemptions = {{1, L"Rizky Pratama", L"081234567801", L"Gratis Main 1 Jam", L"waktu_gratis", 20, L"LYL-7KQ2MD",
                    L"menunggu", L"Hari ini 15:20"},
                   {2, L"Dewi Lestari", L"081234567802", L"Voucher Diskon Rp 10.000", L"voucher_diskon", 30,
                    L"LYL-X93BTA", L"menunggu", L"Hari ini 14:10"}};
    const wchar_t* texts[5] = {L"1", L"60", L"1", L"30", L"5"};
    for (int i = 0; i < 5; ++i) {
        settings[i].text = texts[i];
        settings[i].caret = settings[i].text.size();
    }
}

// Starts loading the current tab unless a load is already under way; the reply is picked up later
// by update().
void LoyaltyScreen::muatTab(App& app) {
    if (tabRequest) return;
    errorText.clear();
    if (isDemo(app)) {
        // Samples are filled in only while both lists are empty, so additions, edits and deletions
        // made in demo mode survive a change of tab.
        if (members.empty() && rewards.empty()) fillDemo();
        return;
    }
    loading = true;
    // Remembers which tab the request belongs to, because the user may switch before the reply
    // arrives. takeTabReply() and pilihTab() compare against it.
    requestedTab = tab;
    ParamList query;
    if (tab == LoyaltyTabSettings) {
        query.emplace_back("action", "settings");
    } else {
        query.emplace_back("action", kTabActions[tab]);
        // Only redemptions still waiting for a decision are asked for, so a processed one is no
        // longer requested when the tab reloads.
        if (tab == LoyaltyTabRedemptions) query.emplace_back("status", "menunggu");
    }
    tabRequest = apiGet("loyalty.php", query, app.session.token);
}

// Ignores numbers outside the tab range and a click on the tab already shown, so such a click does
// not reload.
void LoyaltyScreen::pilihTab(App& app, int newTab) {
    if (newTab < LoyaltyTabMembers || newTab > LoyaltyTabSettings || newTab == tab) return;
    tab = newTab;
    scrollTarget = 0;
    // The request for the old tab must be let go first. muatTab() returns at once while tabRequest
    // is set, so the new tab would otherwise not be loaded.
    if (tabRequest && requestedTab != tab) {
        tabRequest.reset();
        loading = false;
    }
    muatTab(app);
}

// Called with the time step dt in seconds. It advances the animations, then collects finished
// requests; a result is read only once its done flag is set, so this does not wait for the
// network.
void LoyaltyScreen::update(App& app, float dt) {
    advanceClock(animClock, dt);
    search.focusAnim.step(dt);
    for (TextInput& s : settings) s.focusAnim.step(dt);
    for (TextInput& f : dialogFields) f.focusAnim.step(dt);
    for (ButtonAnim& a : tabAnims) a.step(dt);
    for (ButtonAnim* a : {&refreshAnim, &csvAnim, &addAnim, &saveAnim, &submitAnim, &cancelAnim, &chipAnim}) a->step(dt);
    // Moves a share of the remaining distance per step: with dt = 0.016 that is 13 * 0.016 =
    // 0.208, about a fifth. The clamp matters for long frames: dt = 0.1 would give 1.3 and
    // overshoot the target, but is held at 1 and lands on it.
    scroll += (scrollTarget - scroll) * clampf(13.0f * dt, 0.0f, 1.0f);
    if (rewardDeleteArmTimer > 0) {
        rewardDeleteArmTimer -= dt;
        // Clears the id together with the timer, so an expired first click leaves no reward armed.
        if (rewardDeleteArmTimer <= 0) rewardDeleteArmedId = 0;
    }

    if (packageRequest && packageRequest->done.load()) {
        const ApiResponse reply = parseApiResponse(packageRequest->result());
        packageRequest.reset();
        // A failed or oddly shaped reply leaves the package list as it was and shows no message.
        // With the list still empty, the next opening of the member dialog asks again.
        if (reply.ok && reply.data.isArray()) {
            packages.clear();
            for (const JsonValue& it : reply.data.items) {
                LoyaltyPackage p{it.get("id").asInt64(0), it.get("nama_paket").asWString(),
                                 it.get("harga").asInt64(0), static_cast<int>(it.get("durasi_menit").asInt64(0))};
                // Packages without an id, a name or a positive duration are dropped. An id of 0
                // would clash with chosenPackageId = 0, which stands for no package.
                if (p.id > 0 && p.minutes > 0 && !p.name.empty()) packages.push_back(std::move(p));
            }
        }
    }
    // Handled before the write reply below: this frees tabRequest, which has to be empty for the
    // reload after a successful write to start in the same step.
    if (tabRequest && tabRequest->done.load()) takeTabReply(app);
    if (actionRequest && actionRequest->done.load()) {
        const ApiResponse reply = parseApiResponse(actionRequest->result());
        // Frees the slot before the outcome is handled; while it is set, the write methods return
        // without doing anything.
        actionRequest.reset();
        if (reply.ok) {
            app.toast(reply.message.empty() ? L"Berhasil disimpan." : reply.message, false);
            muatTab(app);
        } else {
            app.toast(reply.message.empty() ? L"Gagal memproses." : reply.message, true);
        }
    }
}

// Must be called only when tabRequest is set and done. The request is released and loading cleared
// before any early return, so a failed or outdated reply does not block the next load.
void LoyaltyScreen::takeTabReply(App& app) {
    const ApiResponse reply = parseApiResponse(tabRequest->result());
    tabRequest.reset();
    loading = false;
    // A reply for a tab left behind never fills the tab shown now (a members list read as
    // settings would show every default and a save would switch the programme off).
    if (requestedTab != tab) return;
    if (!reply.ok) {
        // The server no longer accepts the session, so the user is logged out instead of being
        // shown an error on the page.
        if (reply.httpStatus == 401) {
            app.logout();
            return;
        }
        // The lists are not touched on failure, so rows loaded earlier remain next to the error
        // text.
        errorText = reply.message;
        return;
    }
    const JsonValue& data = reply.data;
    switch (tab) {
    case LoyaltyTabMembers: {
        members.clear();
        // Accepts members either as an object holding an "items" array or as a bare array. The
        // list is cleared beforehand, so any other shape leaves it empty.
        const JsonValue& rows = (data.isObject() && data.contains("items")) ? data.get("items") : data;
        if (rows.isArray())
            for (const JsonValue& it : rows.items) members.push_back(parseLoyaltyMember(it));
        break;
    }
    case LoyaltyTabRewards:
        rewards.clear();
        if (data.isArray())
            for (const JsonValue& it : data.items) rewards.push_back(parseLoyaltyReward(it));
        break;
    case LoyaltyTabRedemptions:
        redemptions.clear();
        if (data.isArray())
            for (const JsonValue& it : data.items) redemptions.push_back(parseLoyaltyRedemption(it));
        break;
    default:
        // Fills the form from one settings object. The switch becomes "1" or "0"; for the numbers
        // a missing key takes its fallback, so without "menit_per_poin" the second field shows 60.
        for (int i = 0; i < 5; ++i) {
            const JsonValue& v = data.get(kSettings[i].key);
            std::wstring text;
            if (i == 0)
                text = v.asBool(false) ? L"1" : L"0";
            else
                text = numberFieldText(NumberKind::Quantity,
                                       data.contains(kSettings[i].key) ? v.asInt64(kSettings[i].fallback)
                                                                       : kSettings[i].fallback);
            settings[i].text = text;
            settings[i].caret = text.size();
        }
        break;
    }
}

// Occupies the shared actionRequest slot. Callers check that the slot is empty first, since an
// assignment here would replace a write still in progress.
bool LoyaltyScreen::startWrite(App& app, const char* endpoint, const char* action, const JsonValue& body) {
    actionRequest = apiPost(endpoint, {{"action", action}}, body, app.session.token);
    return true;
}

// Reads all five inputs before building the body. The first one that cannot be read stops the save
// with its message, so the server never gets a half-checked set.
void LoyaltyScreen::simpanPengaturan(App& app) {
    if (actionRequest) return;
    if (!mayManage(app)) {
        app.toast(L"Anda tidak punya izin mengelola poin & hadiah loyalty.", true);
        return;
    }
    if (isDemo(app)) {
        app.toast(L"Pengaturan poin loyalty disimpan (Mode Demo).", false);
        return;
    }
    int64_t values[5] = {};
    for (int i = 0; i < 5; ++i) {
        const NumberReading n = readNumber(NumberKind::Quantity, settings[i].text, kLoyaltySettingLabels[i]);
        if (!n.ok) {
            app.toast(n.error, true);
            return;
        }
        values[i] = n.value;
    }
    // The switch is typed as a number, so an input such as 2 reads without error and has to be
    // refused here.
    if (values[0] > 1) {
        app.toast(std::wstring(kLoyaltySettingLabels[0]) + L": isi 1 atau 0.", true);
        return;
    }
    JsonValue body = JsonValue::makeObject();
    body.set("aktif", num(values[0]));
    for (int i = 1; i < 5; ++i) body.set(kSettings[i].key, num(values[i]));
    startWrite(app, "loyalty.php", "save_settings", body);
}

// Common opening for the dialogs. The number and order of the texts define the field indexes that
// kirimDialog() reads without a bounds check, so both places must change together.
void LoyaltyScreen::openDialog(int code, int64_t id, std::wstring title, std::vector<std::wstring> texts) {
    dialog = code;
    dialogId = id;
    dialogTitle = std::move(title);
    dialogFields.clear();
    for (const std::wstring& t : texts) dialogFields.push_back(fieldWith(t));
    dialogFocus = 0;
    if (!dialogFields.empty()) dialogFields[0].focused = true;
    dialogError.clear();
}

// The two variants lay out their fields differently: adjusting has the amount in field 0 and the
// note in field 1, while resetting has only a note, in field 0.
void LoyaltyScreen::bukaDialogPoin(int64_t memberId, const std::wstring& memberName, bool reset) {
    if (reset)
        openDialog(LoyaltyDialogReset, memberId, L"Reset Poin \u2014 " + memberName, {L"Reset poin manual"});
    else
        openDialog(LoyaltyDialogAdjust, memberId, L"Sesuaikan Poin \u2014 " + memberName, {L"", L""});
}

// An id of 0 or less opens the dialog for a new reward with default texts; a positive id loads the
// matching row. The fields are name, type, points, value, stock and description, in that order.
void LoyaltyScreen::bukaDialogHadiah(int64_t rewardId) {
    std::vector<std::wstring> texts = {L"", L"voucher_diskon", L"20", L"10.000", L"-1", L""};
    if (rewardId > 0) {
        for (const LoyaltyReward& r : rewards) {
            if (r.id != rewardId) continue;
            texts = {r.name,
                     r.type,
                     numberFieldText(NumberKind::Quantity, r.pointsRequired),
                     numberFieldText(loyaltyRewardValueKind(r.type), r.value),
                     numberFieldText(NumberKind::SignedCount, r.stock),
                     r.description};
            break;
        }
    }
    openDialog(LoyaltyDialogReward, rewardId, rewardId > 0 ? L"Ubah Hadiah Loyalty" : L"Tambah Hadiah Loyalty",
               std::move(texts));
}

// Field order is name, WhatsApp, minutes, starting points. The package choice is reset at each
// opening, so one made for an earlier member does not carry over.
void LoyaltyScreen::bukaDialogMember(App& app) {
    openDialog(LoyaltyDialogMember, 0, L"Tambah Member (Sinkron RILO Rental)", {L"", L"", L"0", L"0"});
    chosenPackageId = 0;
    paymentAmount = 0;
    paymentNote = L"Saldo awal member";
    // Packages are fetched once and reused. While the list is still loading the dialog is already
    // open, and update() fills the list when the reply arrives.
    if (!packages.empty() || packageRequest) return;
    if (isDemo(app)) {
        packages = {{1, L"1 JAM", 5000, 60}, {2, L"2 JAM", 10000, 120}};
        return;
    }
    packageRequest = apiGet("paket.php", {}, app.session.token);
}

// Chip 0 means no package and chips from 1 on map to packages[chip - 1]. With the demo packages,
// chip 2 picks the second one: price 10000 and 120 minutes. The size check protects the access to
// field 2, the minutes.
void LoyaltyScreen::pilihPaket(int chip) {
    if (dialog != LoyaltyDialogMember || dialogFields.size() < 3) return;
    TextInput& minutes = dialogFields[2];
    if (chip <= 0 || chip > static_cast<int>(packages.size())) {
        chosenPackageId = 0;
        paymentAmount = 0;
        paymentNote = L"Saldo awal member";
        minutes.text = L"0";
    } else {
        const LoyaltyPackage& p = packages[static_cast<size_t>(chip - 1)];
        chosenPackageId = p.id;
        paymentAmount = p.price;
        paymentNote = L"Saldo awal paket " + p.name;
        minutes.text = numberFieldText(NumberKind::Minutes, p.minutes);
    }
    minutes.caret = minutes.text.size();
}

// Submits whichever dialog is open. Rights are checked first, then the input; a refusal sets
// dialogError and keeps the dialog open for correction. Online, the dialog closes as soon as the
// request has started, and the outcome comes later as a toast from update().
void LoyaltyScreen::kirimDialog(App& app) {
    if (actionRequest || dialog == LoyaltyDialogNone) return;
    const bool demo = isDemo(app);
    // Returns a reference into dialogFields, so the texts have to be used before the dialog's
    // fields are cleared.
    auto field = [&](size_t i) -> const std::wstring& { return dialogFields[i].text; };
    if (dialog != LoyaltyDialogMember && !mayManage(app)) {
        dialogError = L"Anda tidak punya izin mengelola poin & hadiah loyalty.";
        return;
    }
    // A new member with its time balance is the member right's, as in "Member & Saldo".
    if (dialog == LoyaltyDialogMember && !mayDo(app.currentOperator(), ShopAction::MemberManage)) {
        dialogError = refusalText(ShopAction::MemberManage);
        return;
    }

    if (dialog == LoyaltyDialogAdjust) {
        const NumberReading read = readNumber(NumberKind::SignedCount, field(0), L"Jumlah poin");
        if (!read.ok) {
            dialogError = read.error;
            return;
        }
        const int64_t value = read.value;
        if (value == 0) {
            dialogError = L"Masukkan jumlah poin (positif tambah, negatif kurangi).";
            return;
        }
        if (demo) {
            for (LoyaltyMember& m : members) {
                if (m.id != dialogId) continue;
                // Saturating: a huge typed number must not wrap a balance around.
                const int64_t sum = (value > 0 && m.points > INT64_MAX - value) ? INT64_MAX
                                    : (value < 0 && m.points < INT64_MIN - value) ? INT64_MIN
                                                                                  : m.points + value;
                // A balance never goes below zero: 15 points adjusted by -20 gives -5, which is
                // stored as 0.
                m.points = sum < 1 ? 0 : sum;
                // Only additions count as earned. A deduction lowers the balance but leaves both
                // totals alone.
                if (value > 0) m.totalEarned = m.totalEarned > INT64_MAX - value ? INT64_MAX : m.totalEarned + value;
            }
            tutupDialog();
            app.toast(L"Poin member berhasil disesuaikan.", false);
            return;
        }
        JsonValue body = JsonValue::makeObject();
        body.set("pelanggan_id", num(dialogId));
        body.set("poin", num(value));
        body.set("keterangan", JsonValue(field(1).empty() ? std::wstring(L"Penyesuaian poin manual") : field(1)));
        startWrite(app, "loyalty.php", "adjust", body);
        tutupDialog();
        return;
    }

    if (dialog == LoyaltyDialogReset) {
        if (demo) {
            for (LoyaltyMember& m : members)
                if (m.id == dialogId) m.points = 0;
            tutupDialog();
            app.toast(L"Poin member berhasil di-reset ke 0.", false);
            return;
        }
        JsonValue body = JsonValue::makeObject();
        body.set("pelanggan_id", num(dialogId));
        body.set("keterangan", JsonValue(field(0).empty() ? std::wstring(L"Reset poin") : field(0)));
        startWrite(app, "loyalty.php", "reset", body);
        tutupDialog();
        return;
    }

    if (dialog == LoyaltyDialogReward) {
        if (field(0).empty()) {
            dialogError = L"Nama hadiah wajib diisi.";
            return;
        }
        const NumberReading pointsRead = readNumber(NumberKind::Quantity, field(2), L"Poin dibutuhkan");
        if (!pointsRead.ok) {
            dialogError = pointsRead.error;
            return;
        }
        const int64_t points = pointsRead.value;
        if (points <= 0) {
            dialogError = L"Poin dibutuhkan harus lebih dari 0.";
            return;
        }
        // The type has to be settled before the value is read, because it decides whether that
        // text is parsed as minutes or rupiah. An empty type becomes "custom", which reads as
        // rupiah.
        const std::wstring type = field(1).empty() ? std::wstring(L"custom") : field(1);
        const NumberReading valueRead =
            readNumber(loyaltyRewardValueKind(type), field(3), L"Nilai (Rp atau menit)", false);
        if (!valueRead.ok) {
            dialogError = valueRead.error;
            return;
        }
        const int64_t value = valueRead.value;
        // -1 is the catalogue's "no limit"; an empty field means the same.
        const NumberReading stockRead =
            readNumber(NumberKind::SignedCount, field(4), L"Stok (-1 = tak terbatas)", false, -1);
        if (!stockRead.ok || stockRead.value < -1) {
            dialogError = stockRead.ok ? L"Stok (-1 = tak terbatas) tidak boleh di bawah -1." : stockRead.error;
            return;
        }
        const int64_t stock = stockRead.value;
        if (demo) {
            if (dialogId < 1) {
                // The new id is one above that of the last row, so with the three sample rewards
                // the next one gets 4.
                const int64_t id = rewards.empty() ? 1 : rewards.back().id + 1;
                rewards.push_back({id, field(0), type, points, value, field(5), stock, true});
                app.toast(L"Hadiah baru berhasil ditambahkan ke katalog.", false);
            } else {
                for (LoyaltyReward& r : rewards) {
                    if (r.id != dialogId) continue;
                    r.name = field(0);
                    r.type = type;
                    r.pointsRequired = points;
                    r.value = value;
                    r.stock = stock;
                    r.description = field(5);
                }
                app.toast(L"Hadiah loyalty berhasil diperbarui.", false);
            }
            tutupDialog();
            return;
        }
        JsonValue body = JsonValue::makeObject();
        // The id is sent only when editing; a new reward goes out without one.
        if (dialogId > 0) body.set("id", num(dialogId));
        body.set("nama_reward", JsonValue(field(0)));
        body.set("tipe", JsonValue(type));
        body.set("poin_dibutuhkan", num(points));
        body.set("nilai", num(value));
        body.set("stok", num(stock));
        body.set("deskripsi", JsonValue(field(5)));
        body.set("aktif", num(1));
        startWrite(app, "loyalty.php", "save_reward", body);
        tutupDialog();
        return;
    }

    // Add a member.
    if (field(0).empty() || field(1).empty()) {
        dialogError = L"Nama lengkap dan No. WhatsApp wajib diisi.";
        return;
    }
    // The opening balance is the chosen package's minutes, paid for; it is never typed.
    int64_t minutes = 0;
    // With no package chosen the id is 0 and nothing matches, so minutes stays 0. The text in
    // field 2 is for display and is not read here.
    for (const LoyaltyPackage& p : packages)
        if (chosenPackageId > 0 && p.id == chosenPackageId) minutes = p.minutes;
    const NumberReading pointsRead =
        readNumber(NumberKind::Quantity, field(3), L"Poin awal (opsional, 0 = bonus daftar)", false);
    if (!pointsRead.ok) {
        dialogError = pointsRead.error;
        return;
    }
    const int64_t points = pointsRead.value;
    if (demo) {
        const int64_t id = members.empty() ? 1 : members.back().id + 1;
        // Starting points count as balance and as total earned, with nothing redeemed, so that
        // balance = earned - redeemed holds from the first day.
        members.push_back({id, field(0), field(1), points, points, 0});
        tutupDialog();
        app.toast(L"Member berhasil ditambahkan.", false);
        return;
    }
    JsonValue body = JsonValue::makeObject();
    body.set("nama_lengkap", JsonValue(field(0)));
    body.set("no_whatsapp", JsonValue(field(1)));
    body.set("saldo_menit", num(minutes));
    body.set("poin_awal", num(points));
    // Payment details go along only when there is time to pay for. A negative price is sent as 0.
    if (minutes > 0) {
        body.set("nominal_bayar", num(paymentAmount > 0 ? paymentAmount : 0));
        body.set("keterangan", JsonValue(paymentNote.empty() ? std::wstring(L"Saldo awal member") : paymentNote));
    }
    startWrite(app, "member.php", "create_member", body);
    tutupDialog();
}

// Approving and rejecting share one path and differ only in the status and note sent. In demo mode
// both simply remove the row, as the list shows waiting redemptions only.
void LoyaltyScreen::prosesPenukaran(App& app, int64_t redemptionId, bool approve) {
    if (actionRequest) return;
    if (!mayManage(app)) {
        app.toast(L"Anda tidak punya izin mengelola poin & hadiah loyalty.", true);
        return;
    }
    if (isDemo(app)) {
        for (size_t i = 0; i < redemptions.size(); ++i) {
            if (redemptions[i].id == redemptionId) {
                redemptions.erase(redemptions.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
        }
        app.toast(approve ? L"Penukaran poin disetujui." : L"Penukaran poin ditolak.", false);
        return;
    }
    JsonValue body = JsonValue::makeObject();
    body.set("id", num(redemptionId));
    body.set("status", JsonValue(approve ? "disetujui" : "ditolak"));
    body.set("catatan_admin", JsonValue(approve ? "Disetujui kasir" : "Ditolak kasir"));
    startWrite(app, "loyalty.php", "process_redemption", body);
}

// Deleting takes two clicks on the same reward within kDeleteArmSeconds. Clicking another reward
// in between arms that one instead and restarts the time.
void LoyaltyScreen::tekanHapusHadiah(App& app, int64_t rewardId) {
    if (actionRequest) return;
    if (rewardDeleteArmTimer > 0 && rewardDeleteArmedId == rewardId) {
        // Disarmed before the deletion runs, so a further click starts over with the warning.
        rewardDeleteArmTimer = 0;
        rewardDeleteArmedId = 0;
        hapusHadiah(app, rewardId);
        return;
    }
    rewardDeleteArmedId = rewardId;
    rewardDeleteArmTimer = kDeleteArmSeconds;
    app.toast(L"Klik Hapus sekali lagi untuk menghapus hadiah ini.", false);
}

// Does the deletion itself, without asking again; the second click is enforced by
// tekanHapusHadiah(). The right is checked here, so a first click can arm without it.
void LoyaltyScreen::hapusHadiah(App& app, int64_t rewardId) {
    if (actionRequest) return;
    if (!mayManage(app)) {
        app.toast(L"Anda tidak punya izin mengelola poin & hadiah loyalty.", true);
        return;
    }
    if (isDemo(app)) {
        for (size_t i = 0; i < rewards.size(); ++i) {
            if (rewards[i].id == rewardId) {
                rewards.erase(rewards.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
        }
        app.toast(L"Hadiah dihapus dari katalog.", false);
        return;
    }
    JsonValue body = JsonValue::makeObject();
    body.set("id", num(rewardId));
    startWrite(app, "loyalty.php", "delete_reward", body);
}

// Has to cover the same tabs as teksCsv(). The settings tab has no file, and eksporCsv() leaves
// before asking for a name.
std::wstring LoyaltyScreen::namaFileCsv() const {
    switch (tab) {
    case LoyaltyTabMembers: return L"Member_Loyalty.csv";
    case LoyaltyTabRewards: return L"Katalog_Hadiah_Loyalty.csv";
    case LoyaltyTabRedemptions: return L"Penukaran_Poin_Loyalty.csv";
    default: return L"";
    }
}

// Exports the rows held in memory for the current tab, without a new request and without applying
// the search text. An empty list still yields its header line.
std::wstring LoyaltyScreen::teksCsv() const {
    std::wstring out;
    // Joins cells with bare commas and adds no quoting, so text cells must be passed through
    // csvField() by the caller. Numbers go in as plain digits.
    auto line = [&out](std::initializer_list<std::wstring> cells) {
        bool first = true;
        for (const std::wstring& c : cells) {
            if (!first) out += L',';
            out += c;
            first = false;
        }
        out += L"\r\n";
    };
    switch (tab) {
    case LoyaltyTabMembers:
        out = L"ID,Nama Member,WhatsApp,Poin Aktif,Total Didapat,Total Ditukar\r\n";
        for (const LoyaltyMember& m : members)
            line({decimal(m.id), csvField(m.name), csvField(m.whatsapp), decimal(m.points), decimal(m.totalEarned),
                  decimal(m.totalRedeemed)});
        break;
    case LoyaltyTabRewards:
        out = L"ID,Nama Hadiah,Tipe,Poin Dibutuhkan,Nilai,Stok,Deskripsi\r\n";
        for (const LoyaltyReward& r : rewards)
            line({decimal(r.id), csvField(r.name), csvField(r.type), decimal(r.pointsRequired), decimal(r.value),
                  decimal(r.stock), csvField(r.description)});
        break;
    case LoyaltyTabRedemptions:
        out = L"ID,Pelanggan,WhatsApp,Hadiah,Poin Dipakai,Kode Voucher,Status,Waktu\r\n";
        for (const LoyaltyRedemption& r : redemptions)
            line({decimal(r.id), csvField(r.customerName), csvField(r.whatsapp), csvField(r.rewardName),
                  decimal(r.pointsUsed), csvField(r.voucherCode), csvField(r.status), csvField(r.time)});
        break;
    default: break;
    }
    return out;
}

void LoyaltyScreen::eksporCsv(App& app) {
    if (tab == LoyaltyTabSettings) return;
    std::wstring path, error;
    // A failure without an error text stays silent; only a failure that comes with a message is
    // shown.
    if (saveCsvDialog(0, namaFileCsv(), teksCsv(), path, &error)) app.toast(L"CSV Loyalty berhasil diekspor: " + path, false);
    else if (!error.empty()) app.toast(error, true);
}
