// ListScreen: construction, entering, loading the records (online and demo), the per-frame
// update with the outcome of every write, row parsing and the two row sorts.
#include "screens/admin/list_screen.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "app/app.h"
#include "foundation/api_client.h"
#include "foundation/utf.h"
#include "platform/clipboard.h"
#include "plugs/plug_cache.h"

const char* const bookingStatusKeys[6] = {"pending", "confirmed", "aktif", "selesai", "terlambat", "batal"};

namespace {

// Upper limit on the rows kept from one list reply; takeListReply ignores the items after it.
constexpr size_t kMaxRows = 200;

// Drops the fraction towards zero, so 2.9 gives 2 and -2.9 gives -2. NaN gives 0, and values
// beyond the 64-bit range stop at its ends, because casting them directly would be undefined
// behaviour.
int64_t truncToInt64(double v) {
    if (!(v == v)) return 0;
    const double t = std::trunc(v);
    // The constant has no exact double and rounds up to 2^63, the first value that does not fit;
    // hence >= and not >.
    if (t >= 9223372036854775807.0) return INT64_MAX;
    if (t <= -9223372036854775808.0) return INT64_MIN;
    return static_cast<int64_t>(t);
}

std::wstring digits(int64_t v) { return std::to_wstring(v); }

} // namespace

// The match is on the exact catalogue title, including the long dash in the QR order one. A title
// changed there and not here falls back to ModuleGeneric.
int moduleKindOf(const std::wstring& title) {
    if (title == L"Member & Saldo") return ModuleMember;
    if (title == L"F&B \u2014 Pesanan QR") return ModuleQrOrder;
    if (title == L"Booking") return ModuleBooking;
    if (title == L"Operator") return ModuleOperator;
    if (title == L"Unit Sewa") return ModuleUnitSewa;
    return ModuleGeneric;
}

// Builds a row without JSON for demo mode. The amount counts as present even when it is 0, and
// extra3 goes to extras alone, not to values.
void tambahBarisDemo(std::vector<ListRow>& rows, int64_t id, const std::wstring& title, const std::wstring& subtitle,
                     const std::wstring& status, int64_t amount, const std::wstring& extra1,
                     const std::wstring& extra2, const std::wstring& extra3) {
    ListRow r;
    r.id = id;
    r.title = title;
    r.subtitle = subtitle;
    r.status = status;
    r.amount = amount;
    r.hasAmount = true;
    r.extras[0] = extra1;
    r.extras[1] = extra2;
    r.extras[2] = extra3;
    // The order is fixed: title, subtitle, amount as plain digits, status, then the first two
    // extras. parseListRow instead fills values in the order of the module's form fields.
    r.values = {title, subtitle, digits(amount), status, extra1, extra2};
    rows.push_back(std::move(r));
}

// Reorders the indices and leaves the rows in place; each index must be a valid position in rows.
// Rows with equal titles may end up in either order, as std::sort is not stable.
void sortRowsByTitle(std::vector<int>& indices, const std::vector<ListRow>& rows) {
    // UTF-16 code-unit order, as the counter's other platform compares; outside the BMP a
    // character counts as its surrogate pair.
    auto units = [](const std::wstring& s) {
        std::u16string out;
        out.reserve(s.size());
        for (wchar_t c : s) {
            const uint32_t cp = static_cast<uint32_t>(c);
            if (cp >= 0x10000 && cp <= 0x10FFFF) {
                // Example: U+1F600 minus 0x10000 is 0xF600; its upper bits give 0xD83D and its
                // lower ten bits 0xDE00. It therefore sorts before U+FF01, although its code point
                // is larger. Where wchar_t has 16 bits, the halves are already separate and take
                // the other branch.
                out.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
                out.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
            } else {
                out.push_back(static_cast<char16_t>(cp));
            }
        }
        return out;
    };
    std::sort(indices.begin(), indices.end(), [&](int a, int b) {
        return units(rows[static_cast<size_t>(a)].title) < units(rows[static_cast<size_t>(b)].title);
    });
}

void sortRowsByAmount(std::vector<int>& indices, const std::vector<ListRow>& rows) {
    auto key = [&](int i) {
        const ListRow& r = rows[static_cast<size_t>(i)];
        // A row without an amount counts as 0, so it sorts below the positive ones: 50000, none,
        // 75000 becomes 75000, 50000, none.
        return r.hasAmount ? r.amount : 0;
    };
    std::sort(indices.begin(), indices.end(), [&](int a, int b) { return key(a) > key(b); });
}

// Turns one JSON record into a row, guided by the module's key names: the columns shown in the
// list first, then the amount's kind, then one text per form field. The loops stop at 3 extras and
// 6 fields even if a module states more.
ListRow parseListRow(const ModuleDef& m, const JsonValue& item) {
    ListRow row;
    row.id = item.get("id").asInt64(0);
    row.title = jsonText(item, m.titleKey);
    // Without text under the module's title key, the record's first text member serves as the
    // title.
    if (row.title.empty()) row.title = firstTextMember(item);
    row.subtitle = jsonText(item, m.subtitleKey);
    row.status = jsonText(item, m.statusKey);
    row.photos[0] = item.get("foto_url").asWString();
    row.photos[1] = item.get("foto_url_2").asWString();
    row.photos[2] = item.get("foto_url_3").asWString();
    if (m.amountKey && *m.amountKey) {
        const JsonValue& a = item.get(m.amountKey);
        // The amount is taken from a JSON number alone. A record that carries it as text keeps
        // hasAmount false, which sortRowsByAmount treats as 0.
        if (a.isNumber()) {
            row.amount = truncToInt64(a.number);
            row.hasAmount = true;
        }
    }
    for (int i = 0; i < std::min(m.extraCount, 3); ++i) {
        if (std::string_view(m.extraKeys[i]) == "saldo_waktu_detik") {
            const JsonValue& s = item.get("saldo_waktu_detik");
            // The balance arrives in seconds and is shown in whole minutes: 5430 seconds become
            // "90 mnt", the remaining 30 being dropped.
            if (s.isNumber()) row.extras[i] = digits(truncToInt64(s.number) / 60) + L" mnt";
        } else {
            row.extras[i] = jsonText(item, m.extraKeys[i]);
        }
    }
    const std::wstring voucherType = jsonText(item, "tipe");
    // Finds the form field that edits the same member as the list's amount and takes over its
    // number kind, so the row's text uses the same unit as the form. For some fields that kind
    // depends on the voucher type read above.
    for (int j = 0; j < std::min(m.fieldCount, 6); ++j)
        if (m.amountKey && std::string_view(m.fieldKeys[j]) == m.amountKey && m.fieldKinds[j] == FieldNumber) {
            row.amountKind = fieldNumberKind(m, j, voucherType);
            row.freePlay = std::string_view(m.endpoint) == "voucher.php" && voucherType.find(L"gratis") != std::wstring::npos;
        }
    for (int j = 0; j < std::min(m.fieldCount, 6); ++j) {
        std::wstring v = m.fieldKinds[j] == FieldNumber
                             ? numberMemberText(item, m.fieldKeys[j], fieldNumberKind(m, j, voucherType))
                             : jsonText(item, m.fieldKeys[j]);
        // A record without a "nama" text may carry the name under nama_device.
        if (v.empty() && std::string_view(m.fieldKeys[j]) == "nama") v = jsonText(item, "nama_device");
        // Pushed even when empty, so values[j] stays the text of fieldKeys[j].
        row.values.push_back(std::move(v));
    }
    return row;
}

// Writes the amount in the unit found by parseListRow: 20 as a percentage gives "20%", while kinds
// without a case here are shown as rupiah. hasAmount is not consulted, so a row without an amount
// yields the text for its stored number.
std::wstring rowAmountText(const ListRow& row) {
    switch (row.amountKind) {
    case NumberKind::Percent:
        return std::to_wstring(row.amount) + L"%";
    case NumberKind::Minutes:
        // A free-play voucher with no minutes set has no number worth showing, so 0 reads
        // "Gratis"; from 1 minute on the minutes are written out.
        if (row.freePlay && row.amount < 1) return L"Gratis";
        return numberFieldText(NumberKind::Minutes, row.amount) + L" menit";
    default:
        return formatRupiah(row.amount);
    }
}

namespace {

// The list is created on the first call and is not destroyed at exit, so it can be used during the
// start and end of the program whatever the order in which other static objects come and go.
std::vector<std::pair<std::string, ListScreenExtensionFactory>>& extensionFactories() {
    // The Tuya module's dialogs are built in; a registration may replace them.
    static auto* list = new std::vector<std::pair<std::string, ListScreenExtensionFactory>>{
        {"tuya.php", &makeTuyaListExtension}};
    return *list;
}

} // namespace

// Sets the dialog factory for one endpoint and returns the one it replaces, so a caller can put
// that back later. A null factory just removes the entry, and a null endpoint changes nothing.
// Factories are read when a ListScreen is constructed, so pages already made keep their extension.
ListScreenExtensionFactory registerListScreenExtension(const char* endpoint, ListScreenExtensionFactory factory) {
    if (!endpoint) return nullptr;
    ListScreenExtensionFactory previous = nullptr;
    auto& list = extensionFactories();
    for (const auto& e : list)
        if (e.first == endpoint) previous = e.second;
    // Removing the old entry first keeps one factory per endpoint.
    std::erase_if(list, [&](const auto& e) { return e.first == endpoint; });
    if (factory) list.emplace_back(endpoint, factory);
    return previous;
}

// The kind is worked out once from the catalogue title. The extension stays empty for a module
// whose endpoint has no registered factory, which is why update tests it before use.
ListScreen::ListScreen(int index) : moduleIndex(index), moduleKind(moduleKindOf(moduleAt(index).title)) {
    for (const auto& [endpoint, factory] : extensionFactories())
        if (endpoint == modul().endpoint) extension = factory();
}

bool ListScreen::isDemo(const App& app) const { return app.session.token == L"demo"; }

bool ListScreen::canEdit(App& app) const { return moduleEditAllowed(app.currentOperator(), modul().title); }

// Returns the page to its plain state, with form and dialog closed and no date field focused. Rows
// from an earlier visit are not cleared, so they remain until the new reply replaces them.
void ListScreen::onEnter(App& app) {
    scrollTarget = 0;
    formOpen = false;
    modal = ModalNone;
    dateRangeOn = std::wstring(modul().title) == L"Pengeluaran";
    dateRange.focus = -1;
    dateRange.from.focused = false;
    dateRange.to.focused = false;
    // Must come before muatData, which puts the two dates of the range into the query. Each visit
    // starts again with the last 30 days.
    if (dateRangeOn) dateRange.setLastDays(30);
    muatData(app);
}

// Starts a load, or returns at once while one is running. Online, loading stays set until update
// collects the reply; the demo branch finishes within the call.
void ListScreen::muatData(App& app) {
    if (loading) return;
    // The activity log shows what every cashier did: it loads only for whoever may view it.
    if (!moduleViewAllowed(app.currentOperator(), modul().title)) {
        rows.clear();
        errorText = L"Anda tidak punya izin melihat log aktivitas.";
        return;
    }
    loading = true;
    errorText.clear();
    if (isDemo(app)) {
        // Sample rows are made just once, while the list is empty, so changes made to them in demo
        // mode outlast a refresh.
        if (rows.empty()) fillDemoRows();
        loading = false;
        return;
    }
    const ModuleDef& m = modul();
    ParamList query;
    // Fixed parameters from the catalogue, at most three; slots with a null or empty key are
    // skipped.
    for (int i = 0; i < std::min(m.paramCount, 3); ++i)
        if (m.paramKeys[i] && *m.paramKeys[i]) query.emplace_back(m.paramKeys[i], m.paramValues[i]);
    if (dateRangeOn) {
        query.emplace_back("dari", toUtf8(dateRange.from.text));
        query.emplace_back("sampai", toUtf8(dateRange.to.text));
    }
    listRequest = apiGet(m.endpoint, query, app.session.token);
}

// Moves animations and timers on first, then collects finished requests. The list reply goes
// before the pickers and the action reply, because a failed list ends this frame's work.
void ListScreen::update(App& app, float dt) {
    advanceClock(animClock, dt);
    dateRange.animate(dt);
    for (ButtonAnim* a : {&addAnim, &refreshAnim, &csvAnim, &scanAnim, &headerActionAnim, &saveAnim, &cancelAnim,
                          &deleteAnim, &modalSaveAnim, &testAnim, &sortAnims[0], &sortAnims[1], &sortAnims[2]})
        a->step(dt);
    for (ButtonAnim& a : chipAnims) a.step(dt);
    search.focusAnim.step(dt);
    if (extension) extension->update(*this, app, dt);
    if (deleteArmTimer > 0) deleteArmTimer -= dt;
    if (rowDeleteArmTimer > 0) {
        // When the time runs out the armed row is forgotten too, so the next press on its delete
        // button counts as a first press.
        rowDeleteArmTimer -= dt;
        if (rowDeleteArmTimer <= 0) rowDeleteArmedId = 0;
    }
    for (TextInput& in : formInputs) in.focusAnim.step(dt);
    for (TextInput& in : modalInputs) in.focusAnim.step(dt);
    // Closes part of the remaining distance per frame: at dt = 0.016 the factor is 0.208, so 100
    // left becomes 79.2. The clamp makes a frame longer than about 0.077 s land exactly on the
    // target and not beyond it.
    scroll += (scrollTarget - scroll) * clampf(13.0f * dt, 0.0f, 1.0f);

    if (listRequest && listRequest->done.load()) {
        const HttpResult result = listRequest->result();
        // The request is released and loading lowered before the reply is read, so muatData can
        // start again whatever the outcome.
        listRequest.reset();
        loading = false;
        bool stop = false;
        takeListReply(app, result, stop);
        // After a failed load or a logout the other replies are left alone. Their requests are
        // still held, so the next update picks them up.
        if (stop) return;
    }
    takePickerReplies();
    if (actionRequest && actionRequest->done.load()) {
        const HttpResult result = actionRequest->result();
        actionRequest.reset();
        takeActionReply(app, result);
    }
}

// Replaces the rows with the reply's records. On failure the old rows stay and errorText carries
// the cause; a 401 logs out without setting a text. stop is raised in both cases.
void ListScreen::takeListReply(App& app, const HttpResult& result, bool& stop) {
    const ApiResponse reply = parseApiResponse(result);
    if (!reply.ok) {
        stop = true;
        if (reply.httpStatus == 401) {
            app.logout();
            return;
        }
        errorText = reply.message.empty() ? L"Gagal memuat data." : reply.message;
        return;
    }
    const ModuleDef& m = modul();
    // Some modules wrap their records in a named member; with no listKey the reply's data is the
    // list itself.
    const JsonValue& list = (m.listKey && *m.listKey) ? reply.data.get(m.listKey) : reply.data;
    rows.clear();
    // The rows are already cleared here, so a successful reply without a list shows as an empty
    // page.
    if (!list.isArray()) return;
    for (const JsonValue& item : list.items) {
        if (rows.size() >= kMaxRows) break;
        rows.push_back(parseListRow(m, item));
    }
}

void ListScreen::takePickerReplies() {
    // Shared steps for the four pickers: wait for done, release the request, then fill. A failed
    // reply, or one that is not a list, leaves the former options in place and shows no message.
    auto take = [](std::shared_ptr<HttpRequest>& request, auto&& fill) {
        if (!request || !request->done.load()) return;
        const ApiResponse reply = parseApiResponse(request->result());
        request.reset();
        if (reply.ok && reply.data.isArray()) fill(reply.data);
    };
    take(kategoriRequest, [&](const JsonValue& data) {
        kategoriOptions.clear();
        for (const JsonValue& it : data.items)
            kategoriOptions.emplace_back(it.get("id").asInt64(0), it.get("nama_kategori").asWString());
    });
    take(tvRequest, [&](const JsonValue& data) {
        tvOptions.clear();
        for (const JsonValue& it : data.items) {
            TvOption o;
            o.id = it.get("id").asInt64(0);
            o.name = it.get("nama_tv").asWString();
            o.status = it.get("status").asWString();
            o.tarifPerMenit = it.get("tarif_per_menit").asInt64(0);
            // Ids below 1 are dropped, which includes records without an id, as those read as 0;
            // an option must name a real record to be chosen.
            if (o.id >= 1) tvOptions.push_back(std::move(o));
        }
    });
    take(unitRequest, [&](const JsonValue& data) {
        unitOptions.clear();
        for (const JsonValue& it : data.items) {
            UnitOption o;
            o.id = it.get("id").asInt64(0);
            o.label = it.get("nomor_unit").asWString();
            const std::wstring type = it.get("tipe_unit").asWString();
            // The type is added in brackets when there is one: unit "PS 4" of type "PlayStation 5"
            // reads "PS 4 (PlayStation 5)".
            if (!type.empty()) o.label += L" (" + type + L")";
            o.status = it.get("status").asWString();
            o.hargaPerHari = it.get("harga_sewa_per_hari").asInt64(0);
            o.hargaPerJam = it.get("harga_sewa_per_jam").asInt64(0);
            if (o.id >= 1) unitOptions.push_back(std::move(o));
        }
    });
    take(paketRequest, [&](const JsonValue& data) {
        paketOptions.clear();
        for (const JsonValue& it : data.items) {
            PaketOption o;
            o.id = it.get("id").asInt64(0);
            o.nama = it.get("nama_paket").asWString();
            // A negative price is raised to 0.
            o.harga = std::max<int64_t>(it.get("harga").asInt64(0), 0);
            const int64_t minutes = it.get("durasi_menit").asInt64(0);
            // Limits the duration before narrowing it to int: -5 becomes 0, and a value above
            // INT_MAX stops there. A package left with 0 minutes is then filtered out below.
            o.durasiMenit = minutes < 1 ? 0 : static_cast<int>(std::min<int64_t>(minutes, INT_MAX));
            if (o.id >= 1 && o.durasiMenit >= 1) paketOptions.push_back(std::move(o));
        }
    });
}

// Outcome of a write. A failure shows its cause and keeps the rows as they are; a success shows a
// toast and reloads the list, except for a QR link, which changes no record shown here.
void ListScreen::takeActionReply(App& app, const HttpResult& result) {
    const ApiResponse reply = parseApiResponse(result);
    if (!reply.ok) {
        app.toast(reply.message.empty() ? L"Aksi gagal." : reply.message, true);
        // The demo token belongs to no real session, so a 401 does not end demo mode.
        if (reply.httpStatus == 401 && !isDemo(app)) app.logout();
        return;
    }
    // Plug changes must reach the plug layer before anyone reads the toast and switches one.
    if (std::string_view(modul().endpoint) == "tuya.php") TuyaLocal::InvalidatePlugCache();
    // A reply with qr_url answers a request for the menu link: the link goes to the clipboard as
    // UTF-8 and the list is not reloaded.
    if (reply.data.isObject() && reply.data.contains("qr_url")) {
        const std::wstring url = reply.data.get("qr_url").asWString();
        if (!url.empty()) platform::setClipboardText(toUtf8(url));
        app.toast(L"Link QR Menu disalin ke Clipboard!", false);
        return;
    }
    app.toast(reply.message.empty() ? L"Berhasil." : reply.message, false);
    muatData(app);
}

void ListScreen::fillDemoRows() {
    const std::wstring title = modul().title;
    auto add = [&](const std::wstring& t, const std::wstring& sub, const std::wstring& status, int64_t amount,
                   const std::wstring& e1, const std::wstring& e2, const std::wstring& e3 = L"") {
        // Ids follow the row count: the first row gets 1, the next 2. They are unique because
        // muatData calls this with an empty list.
        tambahBarisDemo(rows, static_cast<int64_t>(rows.size()) + 1, t, sub, status, amount, e1, e2, e3);
    };
    // Chosen by catalogue title, like moduleKindOf, so a renamed module would get the general rows
    // at the end. The meaning of the extras changes with the module: date and cashier for
    // expenses, duration and a number for packages.
    if (title == L"Pengeluaran") {
        add(L"Token Listrik PLN 500 kWh", L"Listrik & Utilitas", L"Operasional", 750000, L"2026-11-08", L"Kasir Demo");
        add(L"Belanja Stok Indomie, Kopi & Minuman Dingin", L"Bahan Baku F&B", L"Stok Dapur", 485000, L"2026-11-07",
            L"Admin");
        add(L"Tagihan Internet Fiber Bulanan 100 Mbps", L"Internet & Jaringan", L"Rutin Bulanan", 650000, L"2026-11-05",
            L"Admin");
        add(L"Servis & Ganti Karet Analog DualSense (4 Stik)", L"Perawatan Perangkat", L"Maintenance", 180000,
            L"2026-11-04", L"Teknisi");
        add(L"Isi Ulang Galon Air Mineral & Es Batu Kristal", L"Bahan Baku F&B", L"Stok Dapur", 95000, L"2026-11-03",
            L"Kasir Pagi");
        add(L"Pembersih Lantai, Pewangi Ruangan VIP & Tisu", L"Kebersihan & Umum", L"Operasional", 120000,
            L"2026-11-02", L"Kasir Malam");
    } else if (title == L"Paket & Harga") {
        add(L"Paket Reguler 1 Jam", L"PlayStation 5", L"Reguler", 20000, L"60 mnt", L"1");
        add(L"Paket Hemat 2 Jam", L"PlayStation 5", L"Populer", 38000, L"120 mnt", L"1");
        add(L"Paket Puas 3 Jam", L"PlayStation 5", L"Best Value", 50000, L"180 mnt", L"1");
        add(L"Paket Begadang Malam (5 Jam)", L"PlayStation 5", L"Promo Malam", 75000, L"300 mnt", L"1");
        add(L"Racing Rig Simulator 1 Jam", L"Simulator Balap", L"VIP Rig", 35000, L"60 mnt", L"2");
        add(L"Racing Rig Simulator 2 Jam", L"Simulator Balap", L"VIP Rig", 65000, L"120 mnt", L"2");
        add(L"VIP Room Private 2 Jam + Free Drink", L"VIP Room", L"Eksklusif", 95000, L"120 mnt", L"3");
    } else if (title == L"Kategori Unit") {
        add(L"PlayStation 5 Digital & Disc", L"Konsol Utama 4K 120Hz", L"Aktif", 20000, L"3000", L"6");
        add(L"Simulator Racing Rig G29", L"Kokpit Balap + Force Feedback", L"Aktif", 35000, L"5000", L"2");
        add(L"VIP Room Private Sofa", L"Ruang Ber-AC + TV OLED 65 Inci", L"Aktif", 50000, L"8000", L"2");
    } else if (title == L"Unit Sewa") {
        add(L"PS 1 (Lantai 1)", L"PlayStation 5", L"online", 20000, L"192.168.1.51:5555", L"online");
        add(L"PS 2 (Lantai 1)", L"PlayStation 5", L"online", 20000, L"192.168.1.52:5555", L"online");
        add(L"PS 3 (Lantai 1)", L"PlayStation 5", L"online", 20000, L"192.168.1.53:5555", L"online");
        add(L"PS 4 (Lantai 2)", L"PlayStation 5", L"siap", 20000, L"192.168.1.54:5555", L"siap");
        add(L"Racing Rig 1", L"Simulator Balap", L"online", 35000, L"192.168.1.60:5555", L"online");
    } else if (title == L"Voucher") {
        add(L"HEMAT10K", L"Potongan Langsung Sewa TV", L"Aktif", 10000, L"nominal", L"18", L"50");
        add(L"MABAR20", L"Diskon 20% Paket Minimal 3 Jam", L"Aktif", 20000, L"persen", L"9", L"30");
        add(L"WEEKEND15K", L"Promo Akhir Pekan Semua Unit", L"Aktif", 15000, L"nominal", L"24", L"100");
        add(L"NEWMEMBER", L"Bonus Member Baru Terdaftar", L"Aktif", 12000, L"nominal", L"11", L"50");
    } else if (title == L"Pelanggan") {
        add(L"Budi Santoso", L"0812-3456-7890", L"Member VIP", 480000, L"24x", L"480000");
        add(L"Siti Rahmawati", L"0813-2233-4455", L"Member Aktif", 320000, L"16x", L"320000");
        add(L"Andi Pratama", L"0857-1122-3344", L"Pelanggan Rutin", 275000, L"11x", L"275000");
        add(L"Dewi Lestari", L"0878-9988-7766", L"Member Aktif", 190000, L"9x", L"190000");
    } else if (title == L"Member & Saldo") {
        add(L"Rizky Hidayat", L"0812-7788-9900", L"Member", 180000, L"1", L"240 mnt", L"18x");
        add(L"Nadia Putri", L"0813-5566-7788", L"Member", 120000, L"1", L"150 mnt", L"12x");
        add(L"Fajar Nugroho", L"0856-4433-2211", L"Member", 75000, L"1", L"90 mnt", L"8x");
        add(L"Yoga Saputra", L"0821-6655-4433", L"Reguler", 0, L"0", L"0 mnt", L"3x");
    } else if (title == L"Booking") {
        add(L"Agus Wijaya", L"BKG-0091 \u2022 PS 4", L"confirmed", 150000, L"confirmed", L"2026-11-08 19:00");
        add(L"Rina Marlina", L"BKG-0092 \u2022 VIP Room 1", L"pending", 95000, L"pending", L"2026-11-08 20:30");
        add(L"Doni Kurniawan", L"BKG-0093 \u2022 Racing Rig 1", L"aktif", 65000, L"aktif", L"2026-11-08 17:00");
        add(L"Maya Sari", L"BKG-0090 \u2022 PS 2", L"selesai", 50000, L"selesai", L"2026-11-08 14:00");
    } else {
        // Modules without samples of their own get three rows named after their title, so their
        // page is not empty in demo mode; "Booking TV", say, would give "Booking TV Utama #1".
        add(title + L" Utama #1", L"Operasional Aktif", L"Aktif", 50000, L"1", L"1");
        add(title + L" Cabang #2", L"Operasional Aktif", L"Aktif", 75000, L"1", L"1");
        add(title + L" Cadangan #3", L"Siap Digunakan", L"Siap", 35000, L"1", L"0");
    }
}
