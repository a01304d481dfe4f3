// laporan.php and insight.php of the fake cloud: the financial report and its insights,
// computed on each request from the shop's transactions (fake_sales::kTransactionsTable)
// and the rental pack's units and categories, the way the service aggregates them.
//
// laporan.php: jenis "harian" (today), "mingguan" (the last 7 days), "bulanan" (this month
// so far) or "rentang" with dari/sampai ("YYYY-MM-DD", from not after to; else 422). Voided
// and cancelled transactions do not count. Answers omset, billing (rental charges), fnb
// (F&B sales and food on rental bills), jumlah, dari, sampai, deret_harian (every day of
// the range), metode and kategori (largest first), and heatmap: 7 rows Monday..Sunday of 14
// hours 10:00..23:00, the rental sessions running in each hour as a percentage of the
// busiest hour of the range.
// insight.php: fixed windows ending today — banding_minggu (last 7 days against the 7
// before), tv_teratas, jam_sibuk, paket_teratas and retensi over 30 days (top 5 each,
// busiest first), prediksi_omzet_7d (the last 7 days' daily average times 7) and
// member_teratas over 7 days (absent when nobody came).
// Both want a signed-in token.
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "support/fake_cloud.h"
#include "support/fake_cloud_values.h"

namespace {

using nlohmann::json;

// ---- Civil dates, by day number ------------------------------------------------------------
long long dayNumber(int y, int m, int d) {
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = unsigned((153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1);
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + (long long)doe - 719468;
}

std::string isoOf(long long days) {
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned doe = unsigned(days - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    const long long y = (long long)yoe + era * 400 + (m <= 2);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04lld-%02u-%02u", y, m, d);
    return buf;
}

// A real calendar date "YYYY-MM-DD" as its day number.
bool parseIso(const std::string& s, long long& out) {
    if (s.size() != 10 || s[4] != '-' || s[7] != '-') return false;
    for (size_t i = 0; i < s.size(); ++i)
        if (i != 4 && i != 7 && (s[i] < '0' || s[i] > '9')) return false;
    const int y = std::stoi(s.substr(0, 4)), m = std::stoi(s.substr(5, 2)), d = std::stoi(s.substr(8, 2));
    if (m < 1 || m > 12 || d < 1 || d > 31) return false;
    out = dayNumber(y, m, d);
    return isoOf(out) == s;
}

long long today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return dayNumber(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

// ---- The shop's transactions as the report reads them ----------------------------------
struct Sale {
    long long day = 0;
    int hour = 0;
    std::string jenis, method, unit, package, customer;
    int64_t total = 0;    // grand_total
    int64_t rental = 0;   // total_bayar of a rental
    int64_t food = 0;     // F&B on the bill or sold at the counter
    int64_t minutes = 0;  // rental length
};

std::vector<Sale> counted(FakeCloudState& s) {
    std::vector<Sale> out;
    for (const json& t : arrayTable(s, fake_sales::kTransactionsTable)) {
        const std::string status = t.value("status", "");
        if (status == "void" || status == "batal") continue;
        const std::string start = t.value("start_time", "");
        Sale sale;
        if (start.size() < 13 || !parseIso(start.substr(0, 10), sale.day)) continue;
        sale.hour = std::atoi(start.substr(11, 2).c_str());
        sale.jenis = t.value("jenis", "");
        sale.method = t.value("payment_method", "");
        sale.total = t.value("grand_total", int64_t(0));
        if (sale.jenis == "sewa") {
            sale.unit = t.value("nama_tv", "");
            sale.package = t.value("nama_paket", "");
            sale.rental = t.value("total_bayar", int64_t(0));
            sale.food = t.value("total_fnb", int64_t(0));
            sale.minutes = t.value("durasi_menit", int64_t(60));
        } else if (sale.jenis == "fnb") {
            sale.food = sale.total;
        } else if (sale.jenis == "booking") {
            sale.customer = t.value("nama_penyewa", "");
        } else if (sale.jenis == "topup") {
            sale.customer = t.value("nama_pelanggan", "");
        }
        out.push_back(std::move(sale));
    }
    return out;
}

std::string categoryOfUnit(FakeCloudState& s, const std::string& unit) {
    int64_t category = -1;
    for (const json& u : arrayTable(s, fake_tv::kUnitsTable))
        if (u.value("nama_tv", "") == unit) category = u.value("kategori_id", int64_t(-1));
    for (const json& c : arrayTable(s, fake_tv::kCategoriesTable))
        if (c.value("id", int64_t(0)) == category) return c.value("nama_kategori", "");
    return "Lainnya";
}

// Groups summed by key, largest total first (ties by first appearance).
struct Group {
    std::string key;
    int64_t total = 0;
    int64_t count = 0;
};
std::vector<Group> ranked(std::vector<Group> groups) {
    std::stable_sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) { return a.total > b.total; });
    return groups;
}
void addTo(std::vector<Group>& groups, const std::string& key, int64_t total) {
    for (Group& g : groups)
        if (g.key == key) {
            g.total += total;
            ++g.count;
            return;
        }
    groups.push_back({key, total, 1});
}

FakeReply laporan(FakeCloudState& s, const FakeCloudRequest& r) {
    if (!s.accountFor(r)) return unauthorizedReply();
    const std::string jenis = r.param("jenis");
    const long long now = today();
    long long from = now, to = now;
    if (jenis == "mingguan") {
        from = now - 6;
    } else if (jenis == "bulanan") {
        from = now - (std::atoi(isoOf(now).substr(8, 2).c_str()) - 1);
    } else if (jenis == "rentang") {
        if (!parseIso(r.param("dari"), from) || !parseIso(r.param("sampai"), to) || from > to || to - from > 366)
            return errorReply(422, "Rentang tanggal tidak valid", "VALIDATION");
    } else if (jenis != "harian") {
        return errorReply(422, "Jenis laporan tidak dikenal", "VALIDATION");
    }

    int64_t omset = 0, billing = 0, fnb = 0, jumlah = 0;
    std::map<long long, int64_t> perDay;
    std::vector<Group> methods, categories;
    int64_t heat[7][14] = {};
    for (const Sale& sale : counted(s)) {
        if (sale.day < from || sale.day > to) continue;
        omset += sale.total;
        billing += sale.rental;
        fnb += sale.food;
        ++jumlah;
        perDay[sale.day] += sale.total;
        addTo(methods, sale.method, sale.total);
        if (sale.jenis != "sewa") continue;
        addTo(categories, categoryOfUnit(s, sale.unit), sale.rental);
        // 1970-01-01 was a Thursday: Monday is 0.
        const int weekday = int(((sale.day % 7) + 7 + 3) % 7);
        const int hours = int(std::max<int64_t>(1, (sale.minutes + 59) / 60));
        for (int h = sale.hour; h < sale.hour + hours && h < 24; ++h)
            if (h >= 10) ++heat[weekday][h - 10];
    }
    json series = json::array();
    for (long long d = from; d <= to; ++d) series.push_back({{"tanggal", isoOf(d)}, {"omset", perDay[d]}});
    json metode = json::array(), kategori = json::array();
    for (const Group& g : ranked(methods)) metode.push_back({{"metode", g.key}, {"total", g.total}});
    for (const Group& g : ranked(categories)) kategori.push_back({{"nama_kategori", g.key}, {"total", g.total}});
    int64_t busiest = 1;
    for (const auto& row : heat)
        for (int64_t v : row) busiest = std::max(busiest, v);
    json heatmap = json::array();
    for (const auto& row : heat) {
        json values = json::array();
        for (int64_t v : row) values.push_back(v * 100 / busiest);
        heatmap.push_back(values);
    }
    return okReply({{"omset", omset},
                    {"billing", billing},
                    {"fnb", fnb},
                    {"jumlah", jumlah},
                    {"dari", isoOf(from)},
                    {"sampai", isoOf(to)},
                    {"deret_harian", series},
                    {"metode", metode},
                    {"kategori", kategori},
                    {"heatmap", heatmap}});
}

json top5(const std::vector<Group>& groups) {
    json out = json::array();
    for (const Group& g : ranked(groups)) {
        if (out.size() == 5) break;
        out.push_back({{"nama", g.key}, {"omset", g.total}, {"jumlah", g.count}});
    }
    return out;
}

FakeReply insight(FakeCloudState& s, const FakeCloudRequest& r) {
    if (!s.accountFor(r)) return unauthorizedReply();
    const long long now = today();
    int64_t thisOmset = 0, thisCount = 0, lastOmset = 0, lastCount = 0;
    std::vector<Group> units, packages, customers30, customers7;
    int64_t hourCount[24] = {}, hourOmset[24] = {};
    for (const Sale& sale : counted(s)) {
        const long long age = now - sale.day;
        if (age < 0) continue;
        if (age < 7) {
            thisOmset += sale.total;
            ++thisCount;
            if (!sale.customer.empty()) addTo(customers7, sale.customer, 0);
        } else if (age < 14) {
            lastOmset += sale.total;
            ++lastCount;
        }
        if (age >= 30) continue;
        if (sale.hour >= 0 && sale.hour < 24) {
            ++hourCount[sale.hour];
            hourOmset[sale.hour] += sale.total;
        }
        if (!sale.customer.empty()) addTo(customers30, sale.customer, 0);
        if (sale.jenis != "sewa") continue;
        addTo(units, sale.unit, sale.rental);
        if (!sale.package.empty()) addTo(packages, sale.package, sale.rental);
    }
    std::vector<int> hours;
    for (int h = 0; h < 24; ++h)
        if (hourCount[h] > 0) hours.push_back(h);
    std::stable_sort(hours.begin(), hours.end(), [&](int a, int b) { return hourCount[a] > hourCount[b]; });
    json busy = json::array();
    for (size_t i = 0; i < hours.size() && i < 5; ++i)
        busy.push_back({{"jam", hours[i]}, {"jumlah", hourCount[hours[i]]}, {"omset", hourOmset[hours[i]]}});
    int64_t repeat = 0;
    for (const Group& g : customers30) repeat += g.count >= 2 ? 1 : 0;
    json data = {{"banding_minggu",
                  {{"ini", {{"omset", thisOmset}, {"transaksi", thisCount}}},
                   {"lalu", {{"omset", lastOmset}, {"transaksi", lastCount}}}}},
                 {"tv_teratas", top5(units)},
                 {"jam_sibuk", busy},
                 {"paket_teratas", top5(packages)},
                 {"retensi", {{"total_member", customers30.size()}, {"member_repeat", repeat}}},
                 {"prediksi_omzet_7d", thisOmset / 7 * 7}};
    if (!customers7.empty()) {
        const Group* best = &customers7.front();
        for (const Group& g : customers7)
            if (g.count > best->count) best = &g;
        data["member_teratas"] = {{"nama", best->key}, {"jumlah", best->count}};
    }
    return okReply(data);
}

} // namespace

void installLaporanEndpoints(FakeCloud& cloud) {
    cloud.on("laporan", "", laporan);
    cloud.on("insight", "", insight);
}
