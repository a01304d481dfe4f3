// Demo mode: the sample shop the page shows when the session token is "demo", and its rental
// actions. It changes locally like the real one and never reaches the cloud service or the
// plugs.
//
// The sample units' RA Rerada addresses are on this machine, one port per unit, so a demo
// can never command a real TV on the shop's network, while a local stand-in can still
// answer each unit on its own port.
#include <algorithm>

#include "tv/saturating_math.h"
#include "tv/server_clock.h"
#include "tv/tv_screen.h"

#include "app/app.h"

namespace {

// One sample unit as plain literals, which demoUnits() copies into a TvUnit. Text that a unit
// lacks is an empty literal and not null, because the pointers are assigned to strings.
struct DemoUnitRow {
    int64_t id;
    const wchar_t* name;
    const wchar_t* category;
    int64_t categoryId;
    const wchar_t* status;
    const wchar_t* package;
    const wchar_t* customer;
    const wchar_t* address;
    const wchar_t* brand;
    const wchar_t* pairingCode;
    int64_t total;
    int32_t secondsLeft;
    bool hasPlug;
};

// The ids must be unique, since demoAction() finds its unit by id, and each categoryId must be one
// that demoCategories() returns. PS 5 is the bare case: no address, brand, pairing code or plug.
const DemoUnitRow kDemoUnits[] = {
    {1, L"PS 1", L"PlayStation", 1, L"active", L"Paket 1 Jam", L"Budi Santoso", L"127.0.0.1:7951", L"Android TV",
     L"K7M2Q9XA", 20000, 2145, true},
    {2, L"PS 2", L"PlayStation", 1, L"active", L"Paket 3 Jam", L"Rina Amelia", L"127.0.0.1:7952", L"LG WebOS",
     L"P4T8W2ZD", 60000, 7600, true},
    {3, L"PS 3", L"PlayStation", 1, L"paused", L"Open Billing", L"Dimas Pratama", L"127.0.0.1:7953", L"Samsung",
     L"H3N6R1YC", 0, 940, true},
    {4, L"PS 4", L"PlayStation", 1, L"available", L"", L"", L"127.0.0.1:7954", L"Android TV", L"B9F5L7UE", 0, 0,
     true},
    {5, L"PS 5", L"PlayStation", 1, L"available", L"", L"", L"", L"", L"", 0, 0, false},
    {6, L"Racing Rig", L"Simulator", 2, L"active", L"Paket 2 Jam", L"Agus Wijaya", L"127.0.0.1:7960", L"Android TV",
     L"V2J8D4SG", 40000, 260, true},
};

// Open billing of the sample shop: started 940 s ago at 500 per minute.
constexpr int64_t kDemoOpenSeconds = 940;
constexpr int64_t kDemoOpenTariff = 500;

} // namespace

// Builds the units from the table, then reworks the open-billing one, whose time is counted up
// from a start and not down from secondsLeft.
std::vector<TvUnit> TvScreen::demoUnits() {
    // One clock reading for the whole list, so that all the sample countdowns share the same
    // starting tick.
    const double now = tickSeconds();
    std::vector<TvUnit> out;
    for (const DemoUnitRow& row : kDemoUnits) {
        TvUnit u;
        u.tvId = row.id;
        u.name = row.name;
        u.category = row.category;
        u.categoryId = row.categoryId;
        u.status = row.status;
        u.package = row.package;
        u.customer = row.customer;
        u.ip = row.address;
        u.brand = row.brand;
        u.pairingCode = row.pairingCode;
        u.total = row.total;
        u.secondsLeft = row.secondsLeft;
        u.hasPlug = row.hasPlug;
        u.syncTick = now;
        // Asked only after the address, brand and pairing code are filled in, because the answer
        // is about the unit as it stands at this point.
        u.bridgeOnline = u.bridgeConfigured();
        // Open billing is recognised by the package name alone, and the match is case-sensitive.
        // Of the sample rows only PS 3 ("Open Billing") qualifies.
        if (u.package.find(L"Open") != std::wstring::npos) {
            u.open = true;
            // Back-dated, so the session already shows 940 s (15 min 40 s) of use when the demo
            // opens.
            u.openStart = serverEpochSeconds() - kDemoOpenSeconds;
            u.tariffPerMin = kDemoOpenTariff;
            u.total = 0;
            // A paused open session needs its elapsed time frozen here: the resume action
            // subtracts this value from the clock to find the new start.
            if (u.status == L"paused") u.secondsAtPause = kDemoOpenSeconds;
        }
        out.push_back(std::move(u));
    }
    return out;
}

std::vector<TvCategory> TvScreen::demoCategories() {
    return {{1, L"PlayStation", 0}, {2, L"Simulator", 0}};
}

// The columns are id, name, price, category id and minutes. The first row has the same name, price
// and length as the fallback in demoAction(), so an unknown package id acts like package 1.
std::vector<TvPackage> TvScreen::demoPackages() {
    return {
        {1, L"Paket 1 Jam", 20000, 1, 60},         {2, L"Paket 2 Jam", 38000, 1, 120},
        {3, L"Paket 3 Jam", 55000, 1, 180},        {4, L"Paket Malam (5 Jam)", 80000, 1, 300},
        {5, L"Simulator 1 Jam", 25000, 2, 60},     {6, L"Simulator 2 Jam", 45000, 2, 120},
    };
}

std::vector<TvFnbItem> TvScreen::demoFnbItems() {
    return {
        {1, L"Es Teh Manis", 8000, 42, L"Minuman", 10},
        {2, L"Kopi Hitam", 10000, 18, L"Minuman", 10},
        {3, L"Mie Instan", 12000, 6, L"Makanan", 8},
        {4, L"Air Mineral", 5000, 60, L"Minuman", 10},
        {5, L"Keripik", 7000, 21, L"Snack", 5},
        {6, L"Nasi Goreng", 18000, 9, L"Makanan", 5},
        {7, L"Cola / Fanta / Sprite", 6000, 51, L"Minuman", 10},
        {8, L"Floridina", 5000, 23, L"Minuman", 10},
        {9, L"Frestea", 6000, 20, L"Minuman", 10},
        {10, L"ABC Kopi", 5000, 20, L"Minuman", 10},
        {11, L"Roti Bakar Cokelat Keju", 15000, 12, L"Makanan", 5},
        {12, L"Kentang Goreng", 12000, 4, L"Snack", 5},
        {13, L"Sosis Bakar", 10000, 15, L"Snack", 5},
        {14, L"4 Player PS3", 1000, 999, L"Tambahan", 0},
        {15, L"4 Player PS4", 2000, 1000, L"Tambahan", 0},
        {16, L"4 Player PS5", 3000, 1000, L"Tambahan", 0},
        {17, L"Roti Bakar", 15000, 3, L"", 0},
    };
}

void TvScreen::loadDemoData() {
    // Local demo changes survive later reloads: the sample units are made only once.
    if (units.empty()) units = demoUnits();
    // Unlike the units, these lists are replaced on each call, so a local change to them lasts
    // only until the next load.
    categories = demoCategories();
    packages = demoPackages();
    fnbItems = demoFnbItems();
    packagesLoaded = true;
    fnbLoaded = true;
    // The entry for all categories comes first. The position in this list is what selectedCategory
    // holds, so reordering it changes what a stored selection means.
    categoryFilters = {kAllCategories, L"PlayStation", L"Simulator"};
    // Skips the entrance slide: at 1 the six sample cards are already at rest in draw().
    cardFade = 1;
}

// Applies one rental action to the unit in memory. An unknown unit id returns at once, and an
// action name that matches no branch leaves the unit as it was, without a toast.
void TvScreen::demoAction(TvActionHost& host, const std::wstring& action, int64_t tvId, int64_t paketId,
                          int32_t tambahMenit, bool bayarDiDepan, const std::string& paymentMethod) {
    TvUnit* unit = findUnit(tvId);
    if (!unit) return;
    TvUnit& u = *unit;

    // Package lookup: the sample shop's hour, unless the list has the package or minutes
    // were asked for.
    std::wstring name = L"Paket 1 Jam";
    int64_t minutes = 60;
    int64_t price = 20000;
    for (const TvPackage& p : packages) {
        if (p.id != paketId) continue;
        name = p.nama_paket;
        minutes = p.durasi_menit;
        price = p.harga;
        break;
    }
    // Minutes asked for replace both the length and the price of the package, but not its name.
    // With 30 the block is 1800 s at the prorated price; zero or less keeps the package.
    if (tambahMenit >= 1) {
        minutes = tambahMenit;
        price = proratedPrice(tvId, tambahMenit);
    }
    // Saturates rather than wrapping on an absurd length; the result is clamped again where it
    // goes into the 32-bit secondsLeft.
    const int64_t packageSeconds = saturatingMul(minutes, 60);

    if (action == L"pause") {
        if (!u.open) {
            // Freezes what is left right now. It must be read before the status and syncTick
            // change below, as the remaining time depends on them.
            u.secondsLeft = u.remainingSeconds();
        } else if (u.openStart < 1) {
            u.secondsAtPause = 0;
        } else if (u.status == L"paused") {
            // A second pause keeps the frozen value. Recomputing it from the start would count the
            // pause itself: paused at 940 s and pressed again a minute later, it would give 1000.
            u.secondsAtPause = std::max<int64_t>(0, u.secondsAtPause);
        } else {
            // The floor of zero covers a start that lies ahead of the server clock.
            u.secondsAtPause = std::max<int64_t>(0, saturatingSub(serverEpochSeconds(), u.openStart));
        }
        u.status = L"paused";
        u.syncTick = tickSeconds();
        // During a bulk run the toast for each single unit is held back.
        if (!bulkRunning) host.toast(u.name + L" dijeda.", false);
    } else if (action == L"resume") {
        if (u.open) {
            // Moves the start forward by the length of the pause. With 940 s frozen, the new start
            // is 940 s before now, so the paused time is never billed.
            u.openStart = saturatingSub(serverEpochSeconds(), u.secondsAtPause);
            u.secondsAtPause = 0;
        }
        u.status = L"active";
        u.syncTick = tickSeconds();
        if (!bulkRunning) host.toast(u.name + L" dilanjutkan.", false);
    } else if (action == L"extend") {
        // Adds to the time left now, not to the stored secondsLeft, because syncTick is renewed
        // below: 600 s left plus 30 minutes gives 2400 s.
        u.secondsLeft = clampToInt32(saturatingAdd(packageSeconds, u.remainingSeconds()));
        u.total = saturatingAdd(u.total, price);
        u.syncTick = tickSeconds();
        host.toast(L"Waktu " + u.name + L" ditambah +" + std::to_wstring(minutes) + L" menit.", false);
    } else if (action == L"start") {
        u.status = L"active";
        u.package = name;
        u.total = price;
        u.secondsLeft = clampToInt32(packageSeconds);
        // A started package is always a fixed one, so the open flag, start and tariff of an
        // earlier open session are all cleared.
        u.open = false;
        u.takeLocalPayment(bayarDiDepan, false, toWide(paymentMethod), price);
        u.openStart = 0;
        u.tariffPerMin = 0;
        if (u.customer.empty()) u.customer = L"Umum";
        u.syncTick = tickSeconds();
        host.toast(L"Sewa dimulai pada " + u.name + L" (" + name +
                       (bayarDiDepan ? L" \u2022 Bayar di Depan)." : L" \u2022 Bayar Selesai)."),
                   false);
    } else if (action == L"stop") {
        u.endSession();
        u.syncTick = tickSeconds();
        host.toast(L"Sewa " + u.name + L" selesai.", false);
    }
}
