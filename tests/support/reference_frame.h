// The reference frame: a dashboard-like scene of 1360 x 860 logical pixels that uses every
// kind of drawing a real screen uses — about 50 rounded cards with outlines, 10 gradients,
// 12 soft shadows, 3 nested opacity groups, some 150 text runs from 11 to 28 px (wrapped,
// centred, right-aligned, ellipsized), 20 icon-sized paths and 3 photos. The golden-image
// test and the frame benchmark both draw it. Header-only so the benchmark needs no test
// library.
#pragma once
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/image_codec.h"
#include "ui/renderer.h"

namespace reference {

// Encoded PNG bytes, not pixels. makeImages fills the three members by position and drawFrame only
// reads them, so one set can serve many frames.
struct Images {
    std::vector<uint8_t> avatar;   // 96 x 96 portrait-like disc
    std::vector<uint8_t> banner;   // 640 x 240 landscape
    std::vector<uint8_t> product;  // 200 x 260 still life
};

// Pictures made from formulas, so the scene needs no files; PNG-encoded so drawing them
// goes through the real decoder.
inline std::vector<uint8_t> makePicture(uint32_t w, uint32_t h, int kind) {
    // Row by row, one packed 32-bit value per pixel. The cast comes before the multiplication so
    // that the product is not computed in 32 bits.
    std::vector<uint32_t> px(static_cast<size_t>(w) * h);
    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
            // Position as a fraction of the picture, from 0 up to just below 1 (639/640 in the
            // last banner column), with v growing downwards. Shapes given in fractions follow the
            // picture's size.
            float u = static_cast<float>(x) / w, v = static_cast<float>(y) / h;
            float r, g, b;
            if (kind == 0) {  // avatar: warm background, a face-coloured disc and shoulders
                float dx = u - 0.5f, dy = v - 0.42f;
                // Compares squared distances, which avoids a square root. The radius is the root
                // of 0.045, about 0.21 of the picture, or roughly 20 pixels at 96 x 96.
                bool head = dx * dx + dy * dy < 0.045f;
                // The centre lies below the bottom edge, so only the top of this ellipse shows. It
                // reaches up 0.4, to v = 0.65, just under the head's lowest point at about 0.63.
                float sx = u - 0.5f, sy = v - 1.05f;
                bool body = sx * sx * 0.8f + sy * sy < 0.16f;
                r = head ? 0.93f : (body ? 0.25f : 0.98f - 0.3f * v);
                g = head ? 0.76f : (body ? 0.35f : 0.62f - 0.2f * v);
                b = head ? 0.62f : (body ? 0.62f : 0.36f);
            } else if (kind == 1) {  // banner: dusk sky, sun, hills
                // Measured in pixels rather than fractions, or the sun would be stretched into an
                // ellipse on the 640 x 240 banner. Its centre there is at (448, 108).
                float dx = (u - 0.7f) * w, dy = (v - 0.45f) * h;
                // `sun` is a coverage value: 1 up to 33 pixels from the centre, 0 from 34 on, and
                // 0.5 at 33.5.
                float sun = std::fmin(std::fmax(34.0f - std::sqrt(dx * dx + dy * dy), 0.0f), 1.0f);  // soft edge
                // The sine moves the skyline between v = 0.60 and v = 0.76; everything below it is
                // hill.
                bool hill = v > 0.68f + 0.08f * std::sin(u * 9.0f);
                // Sky and sun are mixed by coverage. Where `sun` is 1 the sky term vanishes and
                // the colour is exactly (1, 0.85, 0.5).
                r = hill ? 0.08f + 0.05f * u : (0.35f + 0.5f * v) * (1 - sun) + 1.0f * sun;
                g = hill ? 0.12f : (0.2f + 0.25f * v) * (1 - sun) + 0.85f * sun;
                b = hill ? 0.2f : (0.55f - 0.2f * v) * (1 - sun) + 0.5f * sun;
            } else {  // product: a glass on a table with stripes behind it
                // Ten vertical stripes, each a tenth of the width (20 pixels at 200), with the
                // even ones lighter.
                bool stripe = (static_cast<int>(u * 10) % 2) == 0;
                // The half-width shrinks with v, so the glass tapers downwards: 0.20 of the width
                // near the top at v = 0.25, about 0.156 near the base at v = 0.8.
                bool glass = std::fabs(u - 0.5f) < 0.22f - 0.08f * v && v > 0.25f && v < 0.8f;
                bool table = v > 0.8f;
                // The nesting sets what is in front: table first, then glass, then the stripes.
                // The three channels must test in the same order, or colours of different objects
                // would mix.
                r = table ? 0.45f : (glass ? 0.3f : (stripe ? 0.9f : 0.8f));
                g = table ? 0.3f : (glass ? 0.75f : (stripe ? 0.88f : 0.76f));
                b = table ? 0.2f : (glass ? 0.85f : (stripe ? 0.82f : 0.7f));
            }
            // Clamps, then rounds to nearest by adding 0.5 before truncation: 0.5 becomes 128.
            // Without the clamp a value above 1 could spill into the neighbouring channel, and a
            // negative one has no valid unsigned conversion.
            auto c = [](float f) { return static_cast<uint32_t>(f < 0 ? 0 : (f > 1 ? 255 : f * 255 + 0.5f)); };
            // Alpha in the top byte, fully opaque, then red, green and blue.
            px[static_cast<size_t>(y) * w + x] = 0xFF000000u | (c(r) << 16) | (c(g) << 8) | c(b);
        }
    }
    std::vector<uint8_t> bytes;
    platform::encodePng(px, w, h, bytes);
    return bytes;
}

// The initialiser is positional, so the order here must match the members of Images, and each
// `kind` must go with the size its formulas were laid out for.
inline Images makeImages() { return {makePicture(96, 96, 0), makePicture(640, 240, 1), makePicture(200, 260, 2)}; }

// A small line icon drawn with paths (the icon set itself is drawn elsewhere).
inline void glyph(Renderer& r, int kind, Rect b, Color c) {
    // `q` is half the box width and the offsets below are multiples of it, so the shape scales
    // with the box while stroke widths stay fixed. An 18-wide box gives q = 9 and puts the
    // chevron's tip 2.34 right of centre.
    float cx = b.centerX(), cy = b.centerY(), q = b.w / 2;
    Path p;
    // The remainder lets callers pass a plain row index: sidebar rows 5 to 8 reuse the shapes of
    // rows 0 to 3.
    switch (kind % 5) {
    case 0:  // chevron
        p.moveTo({cx - 0.24f * q, cy - 0.46f * q}).lineTo({cx + 0.26f * q, cy}).lineTo({cx - 0.24f * q, cy + 0.46f * q});
        r.strokePath(p, c, 1.7f);
        break;
    case 1:  // check
        p.moveTo({cx - 0.56f * q, cy + 0.04f * q}).lineTo({cx - 0.14f * q, cy + 0.46f * q}).lineTo({cx + 0.6f * q, cy - 0.38f * q});
        r.strokePath(p, c, 1.9f);
        break;
    case 2:  // bolt
        p.moveTo({cx + 0.12f * q, cy - 0.8f * q}).lineTo({cx - 0.54f * q, cy + 0.06f * q}).lineTo({cx + 0.02f * q, cy + 0.06f * q})
            .lineTo({cx - 0.14f * q, cy + 0.8f * q}).lineTo({cx + 0.54f * q, cy - 0.06f * q}).lineTo({cx - 0.02f * q, cy - 0.06f * q}).close();
        // The fill goes first so that the outline lies on top. Multiplying by c.a keeps it in
        // proportion for translucent colours: an alpha of 0.5 gives a fill of 0.14.
        r.fillPath(p, Color::withAlpha(c, 0.28f * c.a));
        r.strokePath(p, c, 1.5f);
        break;
    case 3:  // bell
        // The second curve mirrors the first about cx, so a change to one side needs the same
        // change on the other. Heights come from b.h and widths from q, which fit together in the
        // square boxes used here.
        p.moveTo({cx, b.y + 0.16f * b.h})
            .cubicTo({cx + 0.56f * q, b.y + 0.16f * b.h}, {cx + 0.58f * q, b.y + 0.72f * b.h - 0.25f * q}, {cx + 0.72f * q, b.y + 0.72f * b.h})
            .lineTo({cx - 0.72f * q, b.y + 0.72f * b.h})
            .cubicTo({cx - 0.58f * q, b.y + 0.72f * b.h - 0.25f * q}, {cx - 0.56f * q, b.y + 0.16f * b.h}, {cx, b.y + 0.16f * b.h})
            .close();
        r.fillPath(p, Color::withAlpha(c, 0.16f * c.a));
        r.strokePath(p, c, 1.5f);
        // The clapper spans 0.76 to 0.96 of the height, leaving a small gap below the body, which
        // ends at 0.72.
        r.fillCircle({cx, b.y + 0.86f * b.h}, 0.1f * b.h, c);
        break;
    default:  // eye
        // The control points beside the top and bottom points share their height, so the curves
        // join smoothly there; the left and right ends stay pointed.
        p.moveTo({cx - 0.8f * q, cy}).quadTo({cx - 0.38f * q, cy - 0.64f * q}, {cx, cy - 0.64f * q})
            .quadTo({cx + 0.38f * q, cy - 0.64f * q}, {cx + 0.8f * q, cy})
            .quadTo({cx + 0.38f * q, cy + 0.64f * q}, {cx, cy + 0.64f * q})
            .quadTo({cx - 0.38f * q, cy + 0.64f * q}, {cx - 0.8f * q, cy}).close();
        r.strokePath(p, c, 1.5f);
        r.strokeCircle({cx, cy}, 0.28f * q, c, 1.4f);
        break;
    }
}

// Paints one complete frame between begin and end, back to front, so moving a call can change what
// covers what. Texts, positions and states are constants rather than clock or random values, which
// keeps repeated frames comparable; an edit to any of them changes the picture.
inline void drawFrame(Renderer& r, const Images& img) {
    const Color text = Palette::text(), muted = Palette::textMuted(), dim = Palette::textDim();
    const Color accent = Color::fromRgb(0x635BFF), accentLight = Color::fromRgb(0x8A83F7);
    const Color accentDark = Color::fromRgb(0x4A4AD8);
    r.begin(Palette::background());

    // Sidebar: 9 rows, the selected one on a gradient.
    r.fillRect({0, 0, 220, 860}, Palette::panel());
    // The border takes the last unit inside the 220-wide panel, not the first one outside it.
    r.fillRect({219, 0, 1, 860}, Palette::border());
    r.fillRoundRectGradient({18, 18, 34, 34}, 8, accent, accentDark, true);
    r.drawText(L"R", {18, 18, 34, 34}, TextStyle(18, 800, true), {1, 1, 1, 1});
    r.drawText(L"Rilo Billing", {62, 16, 150, 22}, TextStyle(15, 700), text);
    r.drawText(L"PlayZone Cibubur", {62, 36, 150, 16}, TextStyle(11, 500), muted);
    const wchar_t* nav[9] = {L"Ringkasan", L"Kontrol TV", L"Denah Lantai", L"Riwayat", L"Paket",
                             L"F&B dan Stok", L"Laporan", L"Pelanggan", L"Pengaturan"};
    for (int i = 0; i < 9; ++i) {
        // Rows are 36 high on a step of 42, leaving gaps of 6; the last one runs from 416 to 452.
        Rect row{12, 80 + i * 42.0f, 196, 36};
        // Row 1 is the selected page and matches the title in the top bar. The same test picks the
        // icon colour, text weight and text colour below.
        if (i == 1) {
            r.fillRoundRectGradient(row, 6, Color::withAlpha(accent, 0.32f), Color::withAlpha(accent, 0.08f), true);
            r.strokeRoundRect(row, 6, Color::withAlpha(accentLight, 0.4f), 1);
        } else {
            r.fillRoundRect(row, 6, {1, 1, 1, 0.02f});
        }
        Color ic = i == 1 ? accentLight : muted;
        glyph(r, i, {row.x + 12, row.y + 9, 18, 18}, ic);
        r.drawText(nav[i], {row.x + 40, row.y, 140, row.h}, TextStyle(13, i == 1 ? 700 : 500), i == 1 ? text : muted);
    }
    r.drawText(L"Mode gelap \u2022 v1.0.18", {20, 820, 180, 20}, TextStyle(11, 500), dim);

    // Top bar: title, search field, bell, avatar photo.
    r.drawText(L"Kontrol TV", {244, 14, 300, 30}, TextStyle(22, 800), text);
    r.drawText(L"Kamis, 17 Desember 2026 \u2022 14:05", {244, 42, 300, 16}, TextStyle(11.5f, 500), muted);
    Rect search{760, 18, 360, 38};
    r.fillRoundRect(search, 6, {1, 1, 1, 0.04f});
    r.strokeRoundRect(search, 6, Palette::borderStrong(), 1);
    glyph(r, 4, {search.x + 12, search.y + 10, 18, 18}, muted);
    r.drawText(L"Cari unit, pelanggan, transaksi\u2026", {search.x + 40, search.y, 300, search.h}, TextStyle(12.5f, 500), dim);
    glyph(r, 3, {1140, 25, 24, 24}, text);
    // Drawn after the bell so that the dot covers the icon's top right corner.
    r.fillCircle({1160, 26}, 4, Palette::red());
    // A radius of 19 is half the 38-unit side, which turns the square photo into a circle.
    r.drawImageRounded({1186, 18, 38, 38}, 19, "avatar", img.avatar);
    r.drawText(L"Dimas", {1232, 18, 110, 20}, TextStyle(13, 700), text);
    r.drawText(L"Pemilik", {1232, 37, 110, 16}, TextStyle(11, 500), muted);

    // Banner: a photo under a gradient with a wrapped line of text.
    Rect banner{240, 76, 700, 150};
    r.softShadow(banner, 6, 0.8f, 18, 8);
    // The order matters: the shadow lies under the photo, the dark gradient over it, and the text
    // comes last. The gradient's alpha runs from 0.92 to 0.15, so one end is nearly covered while
    // the other still shows the photo.
    r.drawImageCover(banner, "banner", img.banner, 1.0f);
    r.fillRoundRectGradient(banner, 0, {0.02f, 0.02f, 0.05f, 0.92f}, {0.02f, 0.02f, 0.05f, 0.15f}, true);
    r.strokeRoundRect(banner, 0, Palette::border(), 1);
    r.drawText(L"SELAMAT SORE", {264, 96, 300, 16}, TextStyle(11, 800), accentLight);
    r.drawText(L"Semua 12 unit siap dimainkan", {264, 114, 460, 34}, TextStyle(26, 800), text);
    r.drawText(L"Tiga sesi berakhir dalam 15 menit ke depan. Ketuk sebuah kartu untuk menambah waktu, "
               L"memindahkan pelanggan atau mematikan TV.",
               {264, 150, 430, 60}, TextStyle(12.5f, 500, false, false, true), {0.85f, 0.86f, 0.9f, 1});

    // Four statistic cards.
    const wchar_t* statTitle[4] = {L"Pendapatan hari ini", L"Sesi aktif", L"Rata-rata durasi", L"Pesanan F&B"};
    const wchar_t* statValue[4] = {L"Rp 2.450.000", L"8 / 12", L"1 j 42 m", L"37"};
    const wchar_t* statSub[4] = {L"+12% dari kemarin", L"4 unit kosong", L"stabil", L"5 menunggu"};
    const Color statColor[4] = {Palette::emerald(), accentLight, Palette::amber(), Palette::red()};
    for (int i = 0; i < 4; ++i) {
        // The remainder gives the column and the integer quotient the row: card 3 lands at (1156,
        // 154). Gaps are 12 across and 8 down.
        Rect k{960 + (i % 2) * 196.0f, 76 + (i / 2) * 78.0f, 184, 70};
        r.softShadow(k, 6, 0.5f, 12, 6);
        r.fillRoundRect(k, 14, Palette::panel());
        r.strokeRoundRect(k, 14, Color::withAlpha(statColor[i], 0.26f), 1);
        r.fillRect({k.x, k.y, k.w, 2}, Color::withAlpha(statColor[i], 0.72f));
        r.drawText(statTitle[i], {k.x + 14, k.y + 8, k.w - 28, 15}, TextStyle(10.8f, 600), muted);
        r.drawText(statValue[i], {k.x + 14, k.y + 24, k.w - 28, 25}, TextStyle(19.5f, 800), text);
        r.drawText(statSub[i], {k.x + 14, k.y + 50, k.w - 28, 15}, TextStyle(9.8f, 600), statColor[i]);
    }

    // Eight TV unit cards in a 4 x 2 grid.
    const wchar_t* who[8] = {L"Andi Pratama", L"Budi", L"Citra Lestari Wulandari Kusumaningrum", L"\u2014",
                             L"Eko", L"Fajar Nugroho", L"\u2014", L"Gita"};
    const wchar_t* timeLeft[8] = {L"00:42:10", L"01:15:00", L"00:04:55", L"--:--", L"02:00:00", L"00:12:31",
                                  L"--:--", L"00:58:02"};
    for (int i = 0; i < 8; ++i) {
        // Same scheme with four columns: card 5 is column 1, row 1, at (416, 442).
        Rect c{240 + (i % 4) * 176.0f, 246 + (i / 4) * 196.0f, 164, 182};
        // A leading dash in the name marks an empty unit, so `who` and `timeLeft` must hold their
        // placeholders at the same indices, here 3 and 6.
        bool idle = who[i][0] == L'\u2014';
        // Fixed indices, not derived from the times: they match the two shortest, 00:04:55 and
        // 00:12:31, and have to move along with them.
        bool warn = i == 2 || i == 5;
        Color state = idle ? dim : (warn ? Palette::amber() : Palette::green());
        r.softShadow(c, 6, 0.45f, 14, 6);
        r.fillRoundRect(c, 10, Palette::panel());
        r.strokeRoundRect(c, 10, warn ? Color::withAlpha(Palette::amber(), 0.45f) : Palette::border(), 1);
        glyph(r, 2, {c.x + 12, c.y + 12, 20, 20}, state);
        r.drawText(L"TV " + std::to_wstring(i + 1), {c.x + 38, c.y + 10, 80, 24}, TextStyle(15, 800), text);
        // Placed from the card's right edge: 70 back and 58 wide leaves a margin of 12, the same
        // as the icon has on the left.
        Rect pill{c.x + c.w - 70, c.y + 14, 58, 18};
        r.fillRoundRect(pill, 5, Color::withAlpha(state, 0.14f));
        r.strokeRoundRect(pill, 5, Color::withAlpha(state, 0.32f), 1);
        r.fillRect({pill.x + 7, pill.y + 7, 4, 4}, state);
        r.drawText(idle ? L"KOSONG" : (warn ? L"HAMPIR" : L"AKTIF"), {pill.x + 13, pill.y, pill.w - 14, pill.h},
                   TextStyle(9, 700), Color::withAlpha(state, 0.96f));
        // The name at index 2, 37 characters long, is the one that exceeds the limit of 18 and
        // exercises the shortening.
        r.drawText(ellipsize(who[i], 18), {c.x + 12, c.y + 44, c.w - 24, 18}, TextStyle(12, 600), idle ? dim : text);
        r.drawText(timeLeft[i], {c.x, c.y + 66, c.w, 40}, TextStyle(28, 800, true), idle ? dim : text);
        r.drawText(idle ? L"siap dipakai" : L"sisa waktu", {c.x, c.y + 104, c.w, 16}, TextStyle(10.5f, 500, true), muted);
        Rect track{c.x + 12, c.y + 128, c.w - 24, 6};
        r.fillRoundRect(track, 3, {1, 1, 1, 0.06f});
        if (!idle) {
            // The fill comes from the card index, not from the time shown. It grows from 0.15 to
            // 0.85, so the bar stays inside its track; on the 140-wide track card 0 gets 21. Empty
            // units show the bare track.
            float f = 0.15f + 0.1f * i;
            r.fillRoundRectGradient({track.x, track.y, track.w * f, track.h}, 3, state, Color::withAlpha(state, 0.55f), false);
        }
        Rect btn{c.x + 12, c.y + 146, c.w - 24, 26};
        r.fillRoundRect(btn, 6, {1, 1, 1, 0.04f});
        r.strokeRoundRect(btn, 6, {1, 1, 1, 0.1f}, 1);
        r.drawText(idle ? L"Mulai sesi" : L"+ Waktu", btn, TextStyle(11.5f, 600, true), Color::withAlpha(text, 0.9f));
    }

    // Right column: recent transactions, ellipsized names, right-aligned amounts.
    Rect list{960, 246, 380, 378};
    r.fillRoundRect(list, 6, Palette::panel());
    r.strokeRoundRect(list, 6, Palette::border(), 1);
    r.drawText(L"Transaksi terakhir", {976, 256, 240, 22}, TextStyle(14.5f, 700), text);
    r.drawText(L"Lihat semua", {1200, 256, 124, 22}, TextStyle(11, 600, false, true), accentLight);
    const wchar_t* names[10] = {L"Paket Malam Minggu 5 Jam", L"Es Teh Manis x3", L"Sewa TV 4 \u2022 2 jam",
                                L"Indomie Goreng Spesial Telur Keju", L"Top-up member Gold", L"Sewa TV 1 \u2022 1 jam",
                                L"Kopi Susu Gula Aren", L"Paket Pelajar", L"Air Mineral", L"Denda stik rusak"};
    const wchar_t* amounts[10] = {L"Rp 85.000", L"Rp 15.000", L"Rp 24.000", L"Rp 18.000", L"Rp 200.000",
                                  L"Rp 12.000", L"Rp 16.000", L"Rp 30.000", L"Rp 5.000", L"-Rp 50.000"};
    for (int i = 0; i < 10; ++i) {
        // The last row starts at 585 and ends at 616, inside the list's bottom edge at 624.
        float y = 288 + i * 33.0f;
        if (i % 2 == 0) r.fillRoundRect({968, y, 364, 31}, 5, {1, 1, 1, 0.018f});
        // Disc and check mark share the centre (986, y + 15.5) and the same every-third-row test,
        // so position and colour must be changed in both.
        r.fillCircle({986, y + 15.5f}, 10, Color::withAlpha(i % 3 == 0 ? accent : Palette::emerald(), 0.18f));
        glyph(r, 1, {979, y + 8.5f, 14, 14}, i % 3 == 0 ? accentLight : Palette::emerald());
        r.drawText(ellipsize(names[i], 24), {1004, y + 1, 200, 17}, TextStyle(12, 600), text);
        // Made-up times, newest first: row 0 reads 13:10 and row 9 reads 10:46. Minutes stay
        // between 10 and 46, so no zero padding is needed; a row 13 would already show 62.
        r.drawText(std::to_wstring(13 - i / 3) + L":" + std::to_wstring(10 + i * 4) + L" \u2022 Kasir 1",
                   {1004, y + 16, 200, 14}, TextStyle(10, 500), muted);
        // The sign is read from the text itself: a leading minus turns the amount red.
        r.drawText(amounts[i], {1200, y, 120, 31}, TextStyle(12.5f, 700, false, true),
                   amounts[i][0] == L'-' ? Palette::red() : text);
    }

    // Bottom row: a product card with a photo, chips, a table and an opacity-layered toast.
    Rect product{240, 642, 200, 200};
    r.softShadow(product, 6, 0.4f, 10, 4);
    r.fillRoundRect(product, 6, Palette::panelRaised());
    // 80 x 104 has the same proportions as the 200 x 260 picture, so it fits without cropping or
    // distortion.
    r.drawImageRounded({product.x + 10, product.y + 10, 80, 104}, 8, "product", img.product);
    r.drawText(L"Es Kopi Susu", {product.x + 100, product.y + 12, 92, 20}, TextStyle(13, 700), text);
    r.drawText(L"Stok 14", {product.x + 100, product.y + 32, 92, 16}, TextStyle(11, 500), muted);
    r.drawText(L"Rp 16.000", {product.x + 100, product.y + 92, 92, 20}, TextStyle(14, 800), Palette::emerald());
    r.drawText(L"Manis, dingin, dengan gula aren asli dan es batu kristal.", {product.x + 10, product.y + 124, 180, 40},
               TextStyle(11, 500, true, false, true), muted);
    Rect order{product.x + 10, product.y + 166, 180, 26};
    r.fillRoundRectGradient(order, 6, accent, accentDark, false);
    r.drawText(L"Tambah ke pesanan", order, TextStyle(11.5f, 700, true), {1, 1, 1, 0.98f});

    const wchar_t* chips[6] = {L"Hari Ini", L"7 Hari", L"30 Hari", L"Bulan Ini", L"Tahun Ini", L"Kustom"};
    float cx = 460;
    for (int i = 0; i < 6; ++i) {
        // Chip widths follow the measured label plus 22, and each chip starts 6 after the previous
        // one, so the whole row shifts with the font's metrics.
        float w = r.measureText(chips[i], TextStyle(10.8f, 500), 10000).x + 22;
        Rect chip{cx, 642, w, 28};
        // The colour type is spelled out because a bare braced list cannot be an operand of the
        // conditional operator.
        r.fillRoundRect(chip, 5, i == 0 ? Color::withAlpha(accent, 0.16f) : Color{1, 1, 1, 0.03f});
        r.strokeRoundRect(chip, 5, i == 0 ? Color::withAlpha(accent, 0.38f) : Color{1, 1, 1, 0.06f}, 1);
        r.drawText(chips[i], chip, TextStyle(10.8f, i == 0 ? 700 : 500, true), i == 0 ? accentLight : muted);
        cx += w + 6;
    }

    Rect table{460, 682, 480, 160};
    r.fillRoundRect(table, 6, Palette::panel());
    r.strokeRoundRect(table, 6, Palette::border(), 1);
    const wchar_t* head[4] = {L"Unit", L"Mulai", L"Durasi", L"Total"};
    // Columns are 116 apart and 104 wide, so the last one ends at 928, exactly where the rule
    // below the headings ends.
    for (int col = 0; col < 4; ++col)
        r.drawText(head[col], {476 + col * 116.0f, 688, 104, 20}, TextStyle(10.5f, 700, false, col == 3), dim);
    r.line({472, 710}, {928, 710}, Palette::border(), 1);
    for (int row = 0; row < 5; ++row) {
        float y = 714 + row * 25.0f;
        // Cells are computed from the row: row 0 gives TV 3, 10:30, 1 jam and Rp 12.000, row 4
        // gives TV 7, 14:30, 5 jam and Rp 60.000.
        std::wstring cells[4] = {L"TV " + std::to_wstring(row + 3), L"1" + std::to_wstring(row) + L":30",
                                 std::to_wstring(row + 1) + L" jam", L"Rp " + std::to_wstring(12 * (row + 1)) + L".000"};
        for (int col = 0; col < 4; ++col)
            r.drawText(cells[col], {476 + col * 116.0f, y, 104, 24}, TextStyle(11.5f, col == 0 ? 700 : 500, false, col == 3),
                       col == 0 ? text : Color::withAlpha(text, 0.8f));
    }

    // Toast: three nested opacity groups.
    r.pushOpacity(0.92f);
    Rect toast{960, 642, 380, 92};
    r.softShadow(toast, 6, 0.9f, 20, 10);
    r.fillRoundRect(toast, 6, Palette::panelRaised());
    r.strokeRoundRect(toast, 6, Color::withAlpha(Palette::emerald(), 0.5f), 1.2f);
    glyph(r, 1, {976, 660, 22, 22}, Palette::emerald());
    r.drawText(L"Sesi TV 6 diperpanjang", {1008, 654, 300, 22}, TextStyle(14, 700), text);
    r.pushOpacity(0.8f);
    r.drawText(L"Ditambah 30 menit oleh Kasir 1. Pelanggan telah membayar tunai sebesar Rp 15.000.",
               {1008, 676, 316, 40}, TextStyle(11.5f, 500, false, false, true), muted);
    r.pushOpacity(0.6f);
    r.fillRoundRect({1272, 652, 56, 20}, 10, Color::withAlpha(accent, 0.5f));
    r.drawText(L"BARU", {1272, 652, 56, 20}, TextStyle(9.5f, 800, true), {1, 1, 1, 1});
    // One pop for each push, with nothing drawn in between. A missing pop would leave the glow and
    // everything after it inside a toast group.
    r.popOpacity();
    r.popOpacity();
    r.popOpacity();

    // Glow, spinner and a clipped block of text under the toast.
    r.glowCircle({1150, 790}, 80, Color::withAlpha(accent, 0.25f), 0);
    // Constant arguments again, so the spinner is drawn the same way in each frame.
    r.spinner({990, 792}, 12, 0.3f, accentLight);
    // The clip is 62 high and the text box 100, both starting at 752, so lines that run past 814
    // are cut. The clip has to be popped before the frame ends.
    r.pushClip({1016, 752, 324, 62});
    r.drawText(L"Menyinkronkan data shift\u2026 Sebagian teks ini sengaja terpotong oleh kotak klip yang lebih "
               L"kecil daripada paragrafnya sehingga baris terakhir tidak terlihat penuh.",
               {1016, 752, 310, 100}, TextStyle(12, 500, false, false, true), Color::withAlpha(text, 0.85f));
    r.popClip();
    r.end();
}

} // namespace reference
