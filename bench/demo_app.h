// The application the drawing benchmarks measure: demo mode, drawn offscreen at 1360 x 860
// in software, its log and settings in a scratch home under /tmp, never the user's.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

#include "app/app.h"
#include "platform/draw_device.h"
#include "screens/fnb/fnb_screen.h"

// Makes /tmp/<prefix>-XXXXXX and points the data and config folders of this process there.
inline std::string useScratchHome(const char* prefix) {
    std::string pattern = std::string("/tmp/") + prefix + "-XXXXXX";
    const char* dir = mkdtemp(pattern.data());
    const std::string home = dir ? dir : "/tmp";
    setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    return home;
}

// A demo-mode App with the announcement banner already seen; kept for the whole run, like
// the program's own.
inline App* newDemoApp() {
    AppHost host;
    host.devices = platform::createOffscreenDeviceFactory(1360, 860);
    host.sleep = [](int) {};
    host.environment = [](const char* name) -> std::optional<std::string> {
        return std::string(name) == "RILO_DEMO" ? std::optional<std::string>("1") : std::nullopt;
    };
    auto* app = new App(std::move(host));
    app->renderer.setSoftwareMode(true);
    app->session.bannerSeenMarker = app->session.bannerMarker;
    return app;
}

// An F&B page holding `items` menu items over `categories` categories (at most five) and ten
// queued QR orders at their three stages.
inline void fillDemoMenu(FnbScreen& page, int items, int categories) {
    static const wchar_t* const kCategories[] = {L"Makanan", L"Minuman", L"Snack", L"Camilan", L"Paket"};
    page.data.items.clear();
    for (int i = 0; i < items; ++i) {
        FnbItem item;
        item.id = i + 1;
        item.nama_barang = L"Menu Spesial Nomor " + std::to_wstring(i + 1);
        item.kategori = kCategories[i % categories];
        item.harga_beli = 4000 + 500 * (i % 11);
        item.harga_jual = 7000 + 1000 * (i % 13);
        item.stok = (i * 7) % 40;
        item.stok_minimum = 5 + i % 6;
        page.data.items.push_back(item);
    }
    page.data.qrOrders.clear();
    for (int i = 0; i < 10; ++i) {
        QrOrder o;
        o.id = 300 + i;
        o.unit = L"PS " + std::to_wstring(i + 1);
        o.nama_pemesan = L"Tamu " + std::to_wstring(i + 1);
        o.items = L"2x Mie Instan Goreng + 2x Es Teh Manis";
        o.time = L"Baru masuk \u2022 " + std::to_wstring(i + 1) + L" mnt lalu";
        o.total_harga = 40000 + 1000 * i;
        o.stage = i % 3;
        page.data.qrOrders.push_back(o);
    }
    page.data.hitungStatistik();
}
