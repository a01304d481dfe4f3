// fnb.php of the fake cloud: the shop's menu with its stock, the kitchen queue of QR and
// counter orders moving through their stages, sales paid at the counter, and product photos.
//
// State (under FakeCloudState::tables, names in fake_fnb):
//   menu        array of items as served: id, nama_barang, kategori, harga_beli, harga_jual,
//               stok, stok_minimum, foto_url
//   orders      array of every order, delivered ones included: id, meja, unit_label,
//               nama_pemesan, nama_barang, created_at, total_harga, status (baru, diproses,
//               siap, selesai), siap_antar
//   sales       every counter sale: item_id, qty, total, payment_method, order_id
//   stock_log   every stock change by hand: item_id, jenis (masuk, opname), qty or
//               stok_fisik, keterangan, before, after
//   photos      object: item id (text) -> the uploaded picture in Base64
//
// Reading wants a signed-in token; writing also wants kelola_fnb (the owner always has it).
// Photos are served without a token at <base>/fnb.php?action=foto&id=N, like a web host.
// qr_menu.php "token" gives the QR-menu link of the whole rental (type=rental) or of one unit
// of tv.php's list (type=tv, id=N) on the shop's web host.
#include "foundation/base64.h"
#include "support/fake_cloud.h"
#include "support/fake_cloud_shop.h"

namespace {

using nlohmann::json;

using namespace fake_shop;

// Besides the seed, save() uses this to make a blank row, so every item has all its members and
// later code can read "stok" or "harga_jual" without testing for them.
json menuItem(int64_t id, const char* name, const char* category, int64_t buy, int64_t sell, int64_t stock,
              int64_t minimum) {
    return {{"id", id},           {"nama_barang", name}, {"kategori", category}, {"harga_beli", buy},
            {"harga_jual", sell}, {"stok", stock},       {"stok_minimum", minimum}, {"foto_url", ""}};
}

// created_at is the moment of the call, so seeded orders are dated when the state is filled. The
// status and the ready flag must agree: advanceOrder keeps the flag at 1 for siap and selesai, 0
// otherwise.
json order(int64_t id, const char* table, const char* unitLabel, const char* guest, const char* items, int64_t total,
           const char* status, int ready) {
    return {{"id", id},
            {"meja", table},
            {"unit_label", unitLabel},
            {"nama_pemesan", guest},
            {"nama_barang", items},
            {"created_at", now()},
            {"total_harga", total},
            {"status", status},
            {"siap_antar", ready}};
}

void seed(FakeCloudState& s) {
    // Stock levels cover the cases a page has to show: item 3 is below its minimum (6 of 10), item
    // 4 is sold out, the others are above theirs.
    s.tables[fake_fnb::kMenuTable] = json::array({
        menuItem(1, "Es Teh Manis", "Minuman", 4000, 8000, 42, 10),
        menuItem(2, "Kopi Susu Gula Aren", "Minuman", 7000, 15000, 18, 8),
        menuItem(3, "Mie Instan Goreng", "Makanan", 8000, 12000, 6, 10),
        menuItem(4, "Air Mineral 600ml", "Minuman", 3000, 5000, 0, 12),
        menuItem(5, "Keripik Singkong Balado", "Snack", 5000, 7000, 21, 8),
        menuItem(6, "Nasi Goreng Spesial", "Makanan", 12000, 18000, 9, 5),
    });
    // The totals follow from the menu prices: 18000 + 8000 = 26000 for order 201 and 2 * 15000 =
    // 30000 for order 202.
    s.tables[fake_fnb::kOrdersTable] = json::array({
        order(201, "", "PS 4 (Lantai 2)", "Yoga", "1x Nasi Goreng Spesial + 1x Es Teh Manis", 26000, "baru", 0),
        order(202, "Meja 3", "", "Lala", "2x Kopi Susu Gula Aren", 30000, "diproses", 0),
    });
    s.tables[fake_fnb::kSalesTable] = json::array();
    s.tables[fake_fnb::kStockLogTable] = json::array();
    // An object rather than an array, because photos are looked up by the item id written as text.
    s.tables[fake_fnb::kPhotosTable] = json::object();
}

// Registered under the empty action. Any other action that arrives here is refused before the
// token is looked at, instead of being answered with the menu.
FakeReply menu(FakeCloudState& s, const FakeCloudRequest& r) {
    if (!r.action.empty()) return errorReply(400, "Aksi tidak dikenal", "BAD_ACTION");
    FakeReply refusal;
    // The third argument tells reading (false) from writing (true). When the answer is no, refusal
    // holds the reply to send.
    if (!allowed(s, r, false, refusal)) return refusal;
    return okReply(arrayTable(s, fake_fnb::kMenuTable));
}

FakeReply queue(FakeCloudState& s, const FakeCloudRequest& r) {
    FakeReply refusal;
    if (!allowed(s, r, false, refusal)) return refusal;
    // Newest first, delivered orders left out.
    json open = json::array();
    const json& all = arrayTable(s, fake_fnb::kOrdersTable);
    // Orders are appended as they come in, so walking backwards gives the newest first: the seeded
    // ones are served as 202, 201.
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (it->value("status", "") != "selesai") open.push_back(*it);
    return okReply(open);
}

// Adds an item when the body has no id and updates one when it has. Every check comes before the
// first change, so a refused request leaves the menu and the photos as they were.
FakeReply save(FakeCloudState& s, const FakeCloudRequest& r) {
    FakeReply refusal;
    if (!allowed(s, r, true, refusal)) return refusal;
    const json body = r.json();
    const std::string name = textIn(body, "nama_barang");
    if (blank(name)) return errorReply(422, "Nama barang wajib diisi", "VALIDATION");
    json& table = arrayTable(s, fake_fnb::kMenuTable);
    int64_t id = 0;
    json* item = nullptr;
    if (numberIn(body, "id", id)) {
        item = rowWithId(table, id);
        if (!item) return errorReply(404, "Menu tidak ditemukan", "NOT_FOUND");
    }
    int64_t stock = 0, minimum = 0;
    // An update without "stok" keeps the stock the shop has now (sales since the form opened).
    const bool stockSent = numberIn(body, "stok", stock);
    // Only the stock has this fallback. An update that leaves out the category, a price or the
    // minimum stores an empty text or 0, so the client has to send those each time.
    if (!stockSent && item) stock = (*item)["stok"].get<int64_t>();
    numberIn(body, "stok_minimum", minimum);
    // Stock may be negative, but it is bounded on both sides. stockIn relies on this bound when it
    // works out how much room is left.
    if (stock > kMaxStock || stock < -kMaxStock || minimum > kMaxStock || minimum < -kMaxStock)
        return errorReply(422, "Stok melebihi batas", "VALIDATION");
    std::string photo;
    const bool newPhoto = body.contains("photo_base64");
    // Decoding only proves that the text is valid Base64. The bytes are dropped and the text
    // itself is stored; photo() decodes it again when serving.
    if (newPhoto && !base64Decode(textIn(body, "photo_base64"), photo))
        return errorReply(422, "Foto tidak valid", "VALIDATION");
    // Has to be noted now: once item points at the new row, adding and updating can no longer be
    // told apart.
    const bool added = item == nullptr;
    if (added) {
        id = nextIdIn(table, 1);
        // Appending can move the rows of the array, so item is taken from the table only after the
        // push.
        table.push_back(menuItem(id, "", "", 0, 0, 0, 0));
        item = &table.back();
    }
    // Scratch for the two prices; each is used only if numberIn found a number, otherwise the
    // price becomes 0.
    int64_t n = 0;
    (*item)["nama_barang"] = name;
    (*item)["kategori"] = textIn(body, "kategori");
    (*item)["harga_beli"] = numberIn(body, "harga_beli", n) ? n : 0;
    (*item)["harga_jual"] = numberIn(body, "harga_jual", n) ? n : 0;
    (*item)["stok"] = stock;
    (*item)["stok_minimum"] = minimum;
    json& photos = objectTable(s, fake_fnb::kPhotosTable);
    if (newPhoto) {
        // A new picture takes precedence over remove_photo. With neither in the body, the stored
        // picture and its address stay.
        photos[std::to_string(id)] = textIn(body, "photo_base64");
        // A new address for every upload, so no cache shows the old picture.
        (*item)["foto_url"] = s.baseUrl + "/fnb.php?action=foto&id=" + std::to_string(id) + "&v=" +
                              std::to_string(s.nextId++);
    } else if (body.value("remove_photo", false)) {
        // The picture and its address are cleared together, so the menu never links to a photo
        // that has just been removed.
        photos.erase(std::to_string(id));
        (*item)["foto_url"] = "";
    }
    return okReply({{"id", id}}, added ? "Menu berhasil ditambahkan" : "Menu berhasil diperbarui");
}

// The quantity is checked before the item, so a bad quantity for an unknown item gives 422, not
// 404.
FakeReply stockIn(FakeCloudState& s, const FakeCloudRequest& r) {
    FakeReply refusal;
    if (!allowed(s, r, true, refusal)) return refusal;
    const json body = r.json();
    int64_t id = 0, qty = 0;
    if (!numberIn(body, "qty", qty) || qty <= 0) return errorReply(422, "Jumlah stok masuk tidak valid", "VALIDATION");
    // A missing id and an id without a row both end as null, and so in the same 404.
    json* item = numberIn(body, "id", id) ? rowWithId(arrayTable(s, fake_fnb::kMenuTable), id) : nullptr;
    if (!item) return errorReply(404, "Menu tidak ditemukan", "NOT_FOUND");
    const int64_t before = (*item)["stok"].get<int64_t>();
    // Compares with the room left instead of adding first, so a huge quantity cannot overflow the
    // sum. With stock 5 below the limit, 5 more are accepted and 6 are refused.
    if (qty > kMaxStock - before) return errorReply(422, "Stok melebihi batas", "VALIDATION");
    (*item)["stok"] = before + qty;
    logStockChange(s, id, "masuk", "qty", qty, textIn(body, "keterangan"), before, before + qty);
    return okReply({{"stok", before + qty}}, "Stok " + (*item)["nama_barang"].get<std::string>() + " bertambah " +
                                                 std::to_string(qty));
}

// Sets the stock to the counted figure instead of adding to it. Zero is a valid count, unlike in
// stockIn.
FakeReply stockCount(FakeCloudState& s, const FakeCloudRequest& r) {
    FakeReply refusal;
    if (!allowed(s, r, true, refusal)) return refusal;
    const json body = r.json();
    int64_t id = 0, counted = 0;
    if (!numberIn(body, "stok_fisik", counted) || counted < 0 || counted > kMaxStock)
        return errorReply(422, "Stok fisik tidak valid", "VALIDATION");
    json* item = numberIn(body, "id", id) ? rowWithId(arrayTable(s, fake_fnb::kMenuTable), id) : nullptr;
    if (!item) return errorReply(404, "Menu tidak ditemukan", "NOT_FOUND");
    // Read before the overwrite, because the log needs both figures: counting 40 where 42 were
    // recorded logs before 42 and after 40.
    const int64_t before = (*item)["stok"].get<int64_t>();
    (*item)["stok"] = counted;
    logStockChange(s, id, "opname", "stok_fisik", counted, textIn(body, "keterangan"), before, counted);
    // No message: the page's own wording stands.
    return okReply({{"stok", counted}}, "");
}

// The body is read before the permission check because it decides the route: a sale onto a running
// bill goes whole to sellOntoBill, and the checks below apply to counter sales.
FakeReply sell(FakeCloudState& s, const FakeCloudRequest& r) {
    const json body = r.json();
    // Onto a running bill: a cashier's sale at the unit, paid with the rental.
    if (body.is_object() && body.value("bayar_sekarang", true) == false && body.contains("tv_id"))
        return sellOntoBill(s, r);
    FakeReply refusal;
    if (!allowed(s, r, true, refusal)) return refusal;
    int64_t id = 0, qty = 0;
    if (!numberIn(body, "qty", qty) || qty < 1) return errorReply(422, "Jumlah porsi tidak valid", "VALIDATION");
    // The default here is false, while the test at the top uses true. A body without
    // bayar_sekarang is therefore not taken for a bill sale, yet is refused as a counter sale: the
    // client has to say true outright.
    if (body.value("bayar_sekarang", false) != true)
        return errorReply(422, "Penjualan kasir harus dibayar langsung", "VALIDATION");
    const std::string method = textIn(body, "payment_method");
    // The method must be spelled exactly like this, letter case included.
    if (method != "Cash" && method != "QRIS" && method != "Transfer" && method != "E-Wallet")
        return errorReply(422, "Metode pembayaran tidak dikenal", "VALIDATION");
    json* item = numberIn(body, "id", id) ? rowWithId(arrayTable(s, fake_fnb::kMenuTable), id) : nullptr;
    if (!item) return errorReply(404, "Menu tidak ditemukan", "NOT_FOUND");
    const std::string name = (*item)["nama_barang"].get<std::string>();
    const int64_t stock = (*item)["stok"].get<int64_t>();
    // With qty at least 1, an item at stock 0 cannot be sold. Selling the exact remainder is
    // allowed and leaves 0.
    if (stock < qty)
        return errorReply(409, "Stok " + name + " tidak cukup (sisa " + std::to_string(stock) + ")", "STOCK");
    int64_t total = 0;
    // Tested before the stock is reduced, so a sale refused for its size changes nothing.
    if (__builtin_mul_overflow(qty, (*item)["harga_jual"].get<int64_t>(), &total))
        return errorReply(422, "Total penjualan terlalu besar", "VALIDATION");
    (*item)["stok"] = stock - qty;
    json& orders = arrayTable(s, fake_fnb::kOrdersTable);
    // The seeded orders start at 201 as well, so an emptied table begins with the same number.
    const int64_t orderId = nextIdIn(orders, 201);
    const std::string summary = std::to_string(qty) + "x " + name;
    // There is no guest at the counter, so the payment method goes into the guest's place. The
    // order starts as "baru" and so shows up in the kitchen queue at once.
    orders.push_back(order(orderId, "", "Kasir POS", method.c_str(), summary.c_str(), total, "baru", 0));
    // The order keeps only a text such as "2x Kopi Susu Gula Aren"; this row holds the item id and
    // the quantity as numbers, tied to the order by order_id.
    arrayTable(s, fake_fnb::kSalesTable)
        .push_back({{"item_id", id}, {"qty", qty}, {"total", total}, {"payment_method", method},
                    {"order_id", orderId}});
    return okReply({{"order_id", orderId}, {"total", total}}, "Penjualan tersimpan, pesanan masuk antrean dapur");
}

FakeReply removeItem(FakeCloudState& s, const FakeCloudRequest& r) {
    FakeReply refusal;
    if (!allowed(s, r, true, refusal)) return refusal;
    int64_t id = 0;
    json& table = arrayTable(s, fake_fnb::kMenuTable);
    // A missing id and an unknown one get the same 404, and the photos are touched only after a
    // row was really erased.
    if (!numberIn(r.json(), "id", id) || !eraseRowWithId(table, id))
        return errorReply(404, "Menu tidak ditemukan", "NOT_FOUND");
    // Without this the picture would still be served at its old address after the item is gone.
    // Sales and stock log rows stay, so they may name an item that is no longer on the menu.
    objectTable(s, fake_fnb::kPhotosTable).erase(std::to_string(id));
    return okReply(nullptr, "Menu dihapus");
}

// new -> kitchen -> ready -> delivered, one step at a time.
FakeReply advanceOrder(FakeCloudState& s, const FakeCloudRequest& r) {
    FakeReply refusal;
    if (!allowed(s, r, true, refusal)) return refusal;
    const json body = r.json();
    int64_t id = 0;
    // Delivered orders stay in the table, so they are found here too and get the 409 for their
    // stage rather than a 404.
    json* o = numberIn(body, "id", id) ? rowWithId(arrayTable(s, fake_fnb::kOrdersTable), id) : nullptr;
    if (!o) return errorReply(404, "Pesanan tidak ditemukan", "NOT_FOUND");
    const std::string to = textIn(body, "status");
    const std::string from = (*o)["status"].get<std::string>();
    // Only these three moves pass. Repeating a status, going back or skipping a stage, such as
    // baru to siap, is refused, and nothing leads on from selesai.
    const bool step = (from == "baru" && to == "diproses") || (from == "diproses" && to == "siap") ||
                      (from == "siap" && to == "selesai");
    if (!step) return errorReply(409, "Status pesanan tidak bisa diubah dari " + from + " ke " + to, "STAGE");
    (*o)["status"] = to;
    (*o)["siap_antar"] = to == "siap" || to == "selesai" ? 1 : 0;
    return okReply({{"id", id}, {"status", to}}, "Status pesanan diperbarui");
}

// Finds the picture by id alone. The v part that save() puts into the address is not read, so an
// older address of the same item gets the newest picture.
FakeReply photo(FakeCloudState& s, const FakeCloudRequest& r) {
    const json& photos = objectTable(s, fake_fnb::kPhotosTable);
    std::string bytes;
    const std::string id = r.param("id");
    // The id is compared as text, so "07" does not find item 7. contains must come before the
    // indexing, because photos is const.
    if (!photos.contains(id) || !base64Decode(photos[id].get<std::string>(), bytes))
        return errorReply(404, "Foto tidak ditemukan", "NOT_FOUND");
    FakeReply reply;
    // The upload's picture format is not recorded, so the bytes go out under the generic type.
    reply.contentType = "application/octet-stream";
    reply.body = std::move(bytes);
    return reply;
}

FakeReply qrMenuToken(FakeCloudState& s, const FakeCloudRequest& r) {
    FakeReply refusal;
    if (!allowed(s, r, false, refusal)) return refusal;
    const std::string type = r.param("type");
    // Token and label start out as those of the whole rental; type=tv replaces both, and any other
    // type is refused.
    std::string token = "rental_7f3a";
    std::string label = "QR Menu F&B (Umum Rental)";
    if (type == "tv") {
        const std::string id = r.param("id");
        const json* unit = nullptr;
        // The numeric id is turned into text for the comparison, so an id that is not a number
        // simply matches no unit and needs no parsing.
        for (const json& u : arrayTable(s, fake_tv::kUnitsTable))
            if (std::to_string(u.value("id", int64_t(0))) == id) unit = &u;
        if (!unit) return errorReply(404, "Unit TV tidak ditemukan", "NOT_FOUND");
        // Unit 3, for example, gets the token tv_3_9c21, the same on every call.
        token = "tv_" + id + "_9c21";
        label = "QR Menu F&B \xE2\x80\x94 " + unit->value("nama_tv", std::string());
    } else if (type != "rental") {
        return errorReply(400, "Tipe QR tidak dikenal", "BAD_TYPE");
    }
    return okReply({{"url", "https://menu.rilo.test/mobile/api_mobile/qr_menu.php?t=" + token},
                    {"label", label},
                    {"nama_rental", fake_accounts::kRentalName}});
}

} // namespace

// The seed sets all five tables at once, so the handlers start from a complete shop. The action
// names must match what the client sends, and "foto" must also match the address that save()
// builds.
void installFnbEndpoints(FakeCloud& cloud) {
    cloud.withState(seed);
    cloud.on("fnb", "", menu);
    cloud.on("fnb", "qr_orders", queue);
    cloud.on("fnb", "save", save);
    cloud.on("fnb", "stok_masuk", stockIn);
    cloud.on("fnb", "stok_opname", stockCount);
    cloud.on("fnb", "jual", sell);
    cloud.on("fnb", "delete", removeItem);
    cloud.on("fnb", "qr_order_proses", advanceOrder);
    cloud.on("fnb", "foto", photo);
    cloud.on("qr_menu", "token", qrMenuToken);
}
