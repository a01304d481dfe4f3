// The widget gallery: every icon at 20, 32 and 48 px and every widget in its states,
// drawn offscreen with the real fonts and written to build/artifacts/icons.png and
// build/artifacts/widgets.png for a person to check by eye. The test itself checks that
// every cell drew something visible.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/settings.h"
#include "platform/draw_device.h"
#include "platform/text_engine.h"
#include "support/fake_clock.h"
#include "support/temp_home.h"
#include "ui/date_range_filter.h"
#include "ui/widgets.h"

namespace {

// Indexed by IconId: entry n captions the icon that id n draws, so the order here has to follow
// the enum. A list shorter than kIconCount would still compile and leave null pointers at the end,
// which caption cannot turn into a std::wstring.
const wchar_t* const kIconNames[kIconCount] = {
    L"0 TV",         L"1 Tag",         L"2 Burger",  L"3 Dokumen", L"4 Grafik", L"5 Jam",    L"6 Petak",
    L"7 Lonceng",    L"8 Cari",        L"9 Muat ulang", L"10 Orang", L"11 Keluar", L"12 Kanan", L"13 Kiri",
    L"14 Mata",      L"15 Mata coret", L"16 Gembok", L"17 Centang", L"18 Peringatan", L"19 Petir", L"20 Uang",
    L"21 Kotak",     L"22 Pensil",     L"23 Sampah", L"24 Surat",  L"25 Obrolan",
};

// The animation clock every picture is taken at: mid-swing for most animations.
constexpr float kPictureTime = 0.37f;

// Both tests call this; mkdir -p succeeds when the folder is already there, so their order does
// not matter. The check is an EXPECT because ASSERT macros return without a value and cannot be
// used in a function that returns a string.
std::string artifactsDir() {
    std::string out = std::string(RILO_TEST_BINARY_DIR) + "/artifacts";
    std::string cmd = "mkdir -p '" + out + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    return out;
}

// One offscreen picture. The order is begin, drawing, finish, then inked: finish fills pixels, w
// and h, and until then w and h are 0 and inked returns 0 for every box.
struct Canvas {
    Renderer r;
    std::vector<uint32_t> pixels;
    uint32_t w = 0, h = 0;

    Canvas(uint32_t width, uint32_t height) {
        r.logSink = [](const std::string&) {};
        r.deviceFactory = platform::createOffscreenDeviceFactory(width, height);
        r.textEngine = platform::createTextEngine();
        r.resize(width, height, 1);
    }
    void begin() {
        r.begin(Palette::background());
        // Set after begin, so whatever clock reading begin leaves is replaced and everything drawn
        // in the frame sees 0.37 s. This keeps the picture the same from run to run.
        r.timeSecondsValue = kPictureTime;
    }
    // Expects a frame that is still open. A failed ASSERT leaves only this function, so the
    // calling test still goes on to its cell checks.
    void finish(const std::string& path) {
        ASSERT_NE(r.target(), nullptr);
        // The pixels are read while the frame is open and before end closes it, which is why the
        // widget test skips its own end on the last frame.
        ASSERT_TRUE(r.target()->readPixels(pixels, w, h));
        r.end();
        ASSERT_TRUE(platform::writePngFile(path, pixels, w, h)) << path;
    }
    // Pixels in the box that differ from the background.
    int inked(const Rect& box) const {
        // Has to equal the colour begin clears with; if the palette's background changed alone,
        // untouched pixels would count as ink. Alpha is forced to 0xFF on both sides of the
        // comparison, so only colour decides.
        uint32_t bg = 0xFF000000u | 0x060608u;
        int n = 0;
        // The edges are truncated to whole pixels and the far edge is excluded: {1086, 86, 28, 28}
        // covers columns 1086 to 1113, 784 pixels in all. The bounds test comes before the index,
        // so parts of a box outside the picture add nothing, and an empty box gives 0.
        for (int y = static_cast<int>(box.y); y < static_cast<int>(box.y + box.h); ++y)
            for (int x = static_cast<int>(box.x); x < static_cast<int>(box.x + box.w); ++x)
                if (x >= 0 && y >= 0 && uint32_t(x) < w && uint32_t(y) < h && (pixels[size_t(y) * w + x] | 0xFF000000u) != bg)
                    ++n;
        return n;
    }
};

void caption(Renderer& r, const std::wstring& text, float x, float y, float w = 1300) {
    r.drawText(text, {x, y, w, 16}, TextStyle(10.5f, 600), Color::withAlpha(Palette::textMuted(), 0.9f));
}

} // namespace

TEST(Gallery, IconsAndIllustrations) {
    // The height has to hold the 13 icon rows, which end at 48 + 13 * 62 = 854, and the two
    // banners below, the second of which ends at 862 + 152 + 110 = 1124.
    Canvas c(1360, 1180);
    c.begin();
    Renderer& r = c.r;
    const float sizes[3] = {20, 32, 48};
    std::vector<Rect> cells;
    r.drawText(L"Ikon 0\u201325 pada 20, 32 dan 48 px, 48 px warna aksen, dan kotak 100 \u00d7 40 (sisi pendek; 0\u20133 dari kiri atas); jam animasi 0,37 s", {24, 12, 1300, 22},
               TextStyle(14, 700), Palette::text());
    for (int id = 0; id < kIconCount; ++id) {
        // Two columns of 13. Id 15 gives column 1, row 2, so x = 504 and y = 172.
        int col = id / 13, row = id % 13;
        float x = 24 + col * 480.0f, y = 48 + row * 62.0f;
        r.fillRoundRect({x - 6, y - 4, 468, 58}, 6, Color(1, 1, 1, 0.02f));
        caption(r, kIconNames[id], x, y + 17, 110);
        float ix = x + 120;
        for (float s : sizes) {
            // Every size is centred on y + 25: the 20 px box starts at y + 15 and the 48 px box at
            // y + 1, level with the accent box. The advances of 44, 56 and 72 leave ix at x + 292
            // after the loop.
            Rect box{ix, y + 25 - s / 2, s, s};
            r.strokeRoundRect(box, 0, Color(1, 1, 1, 0.06f), 1);
            // Only the 20 px size gets the thinner line. It is also below the 26 px from which
            // icons animate, so it shows the resting pose, apart from the television's colour
            // pulse.
            r.drawIcon(static_cast<IconId>(id), box, Color::withAlpha(Palette::text(), 0.9f), s < 26 ? 1.7f : 2.0f);
            cells.push_back(box.inset(2));
            ix += s + 24;
        }
        Rect accentBox{ix, y + 1, 48, 48};
        r.drawIcon(static_cast<IconId>(id), accentBox, Palette::accentLight(), 2.2f);
        cells.push_back(accentBox.inset(2));
        // A 100 x 40 box: the icon uses the short side (0..3 from the left edge, others centred).
        Rect wide{ix + 72, y + 5, 100, 40};
        // The wide box is for the eye only and is not added to cells.
        r.strokeRoundRect(wide, 0, Color(1, 1, 1, 0.06f), 1);
        r.drawIcon(static_cast<IconId>(id), wide, Color::withAlpha(Palette::text(), 0.9f), 2.0f);
    }

    // Sparkles, controller symbols, the dashboard illustration and two banners.
    float y0 = 48 + 13 * 62.0f + 8;
    caption(r, L"fillTriangle 4 / 8 / 14", 990, 48);
    r.fillTriangle({1010, 100}, 4, Palette::text());
    r.fillTriangle({1050, 100}, 8, Color::fromRgb(0xFCD34D));
    r.fillTriangle({1100, 100}, 14, Palette::accentLight());
    // The square round the largest shape: centre (1100, 100), 14 px each way. The two smaller ones
    // are not counted.
    cells.push_back({1086, 86, 28, 28});
    caption(r, L"consoleSymbol 0 1 2 3 / -1 5", 990, 130);
    for (int k = 0; k < 6; ++k) {
        // The last two kinds show the wrap-around: 5 % 4 is 1 and draws the circle, while -1 % 4
        // stays -1 in C++ and falls to the default square.
        const int kinds[6] = {0, 1, 2, 3, -1, 5};
        r.consoleSymbol(kinds[k], {1010 + k * 40.0f, 180}, 10, Palette::accentLight(), 1.8f);
    }
    caption(r, L"drawIllustration 300 x 216 dan 120 x 108", 990, 214);
    r.strokeRoundRect({990, 236, 300, 216}, 0, Color(1, 1, 1, 0.06f), 1);
    // The drawing keeps its 120 x 108 proportions, so the height limits it here: the scale is
    // min(2.5, 2) = 2, giving a 240 px wide picture with 30 px free on each side. The smaller box
    // below fits exactly at scale 1 and is taken at another moment.
    r.drawIllustration({990, 236, 300, 216}, kPictureTime);
    cells.push_back({990, 236, 300, 216});
    r.strokeRoundRect({990, 470, 120, 108}, 0, Color(1, 1, 1, 0.06f), 1);
    r.drawIllustration({990, 470, 120, 108}, 1.6f);

    caption(r, L"drawHeaderBanner 1312 x 120 (dekorasi kanan) dan 1312 x 110 dengan judul panjang (tanpa dekorasi)", 24, y0, 900);
    Rect banner{24, y0 + 22, 1312, 120};
    // The final 0 asks for the banner's default right limit for the decoration. The second banner
    // passes 0 too, so its long title alone is what pushes the decoration out.
    r.drawHeaderBanner(banner, IconTv, Palette::accent(), L"KONTROL TV", L"Kontrol semua TV dari satu layar",
                       L"Mulai sewa, tambah waktu dan matikan TV langsung dari kasir.", kPictureTime, 0);
    cells.push_back(banner);
    r.drawHeaderBanner({24, y0 + 152, 1312, 110}, IconBurger, Color::fromRgb(0x16A34A), L"F&B",
                       L"Makanan dan minuman dengan judul yang sangat panjang sampai dekorasinya tidak muat lagi",
                       L"Stok, harga dan pesanan QR.", kPictureTime + 1.1f, 0);

    c.finish(artifactsDir() + "/icons.png");
    // The number in a failure message is the push order. Each icon adds four cells (20, 32, 48 and
    // accent), so cell 30 is icon 7 at 48 px; 104 is the sparkle, 105 the large illustration and
    // 106 the first banner.
    for (size_t i = 0; i < cells.size(); ++i) EXPECT_GT(c.inked(cells[i]), 10) << "cell " << i;
}

TEST(Gallery, WidgetsInTheirStates) {
    // The temporary home exists before Settings is reset and before any widget record is built.
    // Locals are destroyed in reverse order, so it also outlives the canvas and the filters.
    TempHome home;
    Settings::resetForTests();
    FakeClockGuard clock;
    Canvas c(1360, 1200);
    Renderer& r = c.r;
    // With 90 frames this step plays 1.5 s of animation, although the renderer's own clock stays
    // at kPictureTime.
    const float dt = 1.0f / 60;

    // Records live across frames, as they do on a screen.
    ButtonAnim primary[5], secondary[5], chips[4], refresh[2];
    // The index ties each record to the labels and icons arrays in the frame loop; changing the
    // order here means changing it there.
    TextInput fields[8];
    CheckboxState boxes[2];
    DateRangeFilter wideFilter, narrowFilter;
    wideFilter.setRange(L"2025-03-01", L"2025-03-31");
    narrowFilter.setRange(L"2025-01-01", L"2025-01-31");
    fields[1].focused = true;
    fields[2].text = L"kasir01";
    // The caret counts characters: 7 is the end of "kasir01", and the 4 in the next field sits
    // just before the @.
    fields[2].caret = 7;
    fields[3].text = L"budi@playzone.id";
    fields[3].caret = 4;
    fields[3].focused = true;
    fields[4].password = true;
    fields[4].text = L"rahasia123";
    fields[4].caret = 10;
    fields[5].password = true;
    fields[5].reveal = true;
    fields[5].text = L"rahasia123";
    fields[5].caret = 10;
    fields[5].revealHover.target = 1;
    fields[6].text = L"Jl. Raya Cibubur No. 17, Ciracas, Jakarta Timur 13720 (samping minimarket)";
    // The caret goes to the end of a text too long for its field, so the field has to scroll to
    // show it.
    fields[6].caret = fields[6].text.size();
    fields[6].focused = true;
    fields[7].password = true;
    fields[7].focused = true;
    boxes[1].checked = true;
    wideFilter.from.focused = true;
    wideFilter.focus = 0;

    std::vector<Rect> cells;
    // 90 frames: springs settle, the scrolled field eases to its caret. The last frame is kept.
    for (int frame = 0; frame < 90; ++frame) {
        bool last = frame == 89;
        c.begin();
        // The cells are the same in every frame; without this the list would hold 90 copies and
        // the index in a failure message would no longer point to one widget.
        cells.clear();
        r.drawText(L"Widget dalam keadaan normal / hover / ditekan / nonaktif / sibuk / fokus / galat", {24, 12, 1000, 22},
                   TextStyle(14, 700), Palette::text());

        // Buttons.
        float y = 48;
        caption(r, L"drawPrimaryButton: normal, hover, ditekan, nonaktif (hover), sibuk", 24, y);
        const wchar_t* primaryLabels[5] = {L"Simpan", L"Simpan", L"Simpan", L"Simpan", L"Simpan"};
        primary[1].hover.target = 1;
        primary[2].hover.target = 1;
        primary[2].press.target = 1;
        // Hovered but disabled, to show how a disabled button looks under the pointer.
        primary[3].hover.target = 1;
        for (int i = 0; i < 5; ++i) {
            Rect b{24 + i * 200.0f, y + 22, 180, 44};
            drawPrimaryButton(r, b, primaryLabels[i], primary[i], i == 4, i != 3, dt);
            cells.push_back(b);
        }
        // y is the top of the current section, and each step has to clear the tallest thing drawn
        // in it. The sections start at 48, 140, 220, 388, 488, 638, 768 and 1008, and the last
        // ends at 1130 on the 1200 px canvas.
        y += 92;
        caption(r, L"drawSecondaryButton: normal, hover, nonaktif, hanya ikon, label panjang", 24, y);
        secondary[1].hover.target = 1;
        for (int i = 0; i < 5; ++i) {
            Rect b{24 + i * 200.0f, y + 22, i == 3 ? 40.0f : 180.0f, 36};
            const wchar_t* label = i == 3 ? L"" : (i == 4 ? L"Ekspor laporan bulanan ke CSV" : L"Muat ulang");
            drawSecondaryButton(r, b, label, i == 2 ? IconDocument : IconRefresh, secondary[i], i != 2);
            cells.push_back(b);
        }
        y += 80;

        // Text fields.
        caption(r, L"drawTextField: kosong, kosong fokus, terisi, terisi fokus (caret di 4), sandi tersamar", 24, y);
        const wchar_t* labels[8] = {L"Nama pengguna", L"Nama pengguna", L"Nama pengguna", L"Email", L"Kata sandi",
                                    L"Kata sandi", L"Alamat", L"Kata sandi"};
        IconId icons[8] = {IconPerson, IconPerson, IconPerson, IconMail, IconLock, IconLock, IconDocument, IconLock};
        for (int i = 0; i < 8; ++i) {
            // Keep the caret visible in the picture: the blink restarts each frame.
            fields[i].blinkTime = 0;
            int row = i < 5 ? 0 : 1;
            int col = i < 5 ? i : i - 5;
            if (i == 5) caption(r, L"sandi terbuka (hover mata), teks panjang fokus (gulir ke caret), sandi kosong fokus", 24, y + 82);
            Rect f{24 + col * 264.0f, y + 22 + row * 82.0f, 248, 48};
            if (i == 6) f.w = 320;
            // Makes room for the widened field before it: that one runs from 288 to 608, and 552 +
            // 72 = 624 restores the usual 16 px gap.
            if (i == 7) f.x += 72;
            drawTextField(r, f, fields[i], icons[i], labels[i], dt);
            cells.push_back(f);
        }
        y += 168;

        // Checkbox, error banner, section title, pills.
        caption(r, L"drawCheckbox: kosong, dicentang; drawErrorBanner (galat); drawSectionTitle", 24, y);
        drawCheckbox(r, {24, y + 22, 220, 28}, boxes[0], L"Ingat saya", dt);
        drawCheckbox(r, {24, y + 54, 220, 28}, boxes[1], L"Ingat saya", dt);
        // One cell spans both checkboxes, from y + 22 to y + 82, so their ink is counted together.
        cells.push_back({24, y + 22, 220, 60});
        drawErrorBanner(r, {264, y + 24, 460, 40}, L"Nama pengguna atau kata sandi salah. Coba lagi.");
        cells.push_back({264, y + 24, 460, 40});
        drawErrorBanner(r, {264, y + 70, 460, 40}, L"");  // empty: nothing
        drawSectionTitle(r, {760, y + 22, 400, 40}, L"Transaksi Terakhir", L"10 transaksi terbaru dari semua kasir");
        cells.push_back({760, y + 22, 300, 36});
        y += 100;

        // Stat cards.
        caption(r, L"drawStatCard: uang (lencana RP), jumlah (titik), uang negatif, appear 0,5", 24, y);
        const Color cardColours[4] = {Palette::accentLight(), Palette::green(), Palette::red(), Palette::amber()};
        const wchar_t* values[4] = {L"Rp 1.250.000", L"12", L"-Rp 45.000", L"Rp 300.000"};
        const wchar_t* titles[4] = {L"Pendapatan hari ini", L"TV aktif", L"Selisih kas", L"F&B"};
        const wchar_t* subs[4] = {L"+12% dari kemarin", L"dari 16 unit", L"", L"sedang muncul"};
        IconId cardIcons[4] = {IconMoney, IconTv, IconWarning, IconBurger};
        for (int i = 0; i < 4; ++i) {
            Rect k{24 + i * 300.0f, y + 22, 284, 112};
            drawStatCard(r, k, cardIcons[i], cardColours[i], titles[i], values[i], subs[i], i == 3 ? 0.5f : 1.0f);
            cells.push_back(k);
        }
        y += 150;

        // Skeleton, chips, pills, refresh.
        caption(r, L"drawSkeleton; drawChip: normal, hover, terpilih (2 warna); drawStatusPill; drawRefreshButton: normal, hover", 24, y);
        drawSkeleton(r, {24, y + 22, 300, 16}, 4, kPictureTime);
        drawSkeleton(r, {24, y + 44, 220, 16}, 4, kPictureTime);
        drawSkeleton(r, {24, y + 66, 300, 40}, 6, kPictureTime + 0.2f);
        // Covers all three bars: the last one ends at y + 66 + 40 = y + 106.
        cells.push_back({24, y + 22, 300, 84});
        chips[1].hover.target = 1;
        const wchar_t* chipLabels[4] = {L"Semua", L"Aktif", L"Selesai", L"Dibatalkan"};
        for (int i = 0; i < 4; ++i) {
            Rect ch{352 + i * 100.0f, y + 22, 90, 30};
            drawChip(r, ch, chipLabels[i], i >= 2, chips[i], i == 2 ? Palette::accentLight() : Palette::red());
            cells.push_back(ch);
        }
        drawStatusPill(r, {352, y + 66, 80, 22}, L"AKTIF", Palette::green());
        drawStatusPill(r, {442, y + 66, 90, 22}, L"HAMPIR", Palette::amber());
        drawStatusPill(r, {542, y + 66, 80, 22}, L"MATI", Palette::red());
        // Only the first pill is counted, and likewise only the first refresh button below; the
        // others are there for the eye.
        cells.push_back({352, y + 66, 80, 22});
        refresh[1].hover.target = 1;
        drawRefreshButton(r, {780, y + 22, 36, 36}, refresh[0], Palette::accentLight());
        drawRefreshButton(r, {830, y + 22, 36, 36}, refresh[1], Palette::accentLight());
        cells.push_back({780, y + 22, 36, 36});
        y += 130;

        // Empty state and scroll shadows.
        caption(r, L"drawEmptyState; drawScrollShadow atas (ke bawah) dan bawah (ke atas)", 24, y);
        Rect empty{24, y + 22, 400, 200};
        drawCard(r, empty, 6, Palette::panel());
        drawEmptyState(r, empty, IconDocument, L"Belum ada transaksi",
                       L"Transaksi yang selesai hari ini akan muncul di sini setelah kasir menutup sewa.");
        cells.push_back(empty);
        Rect list{460, y + 22, 400, 200};
        drawCard(r, list, 6, Palette::panel());
        // The rows overrun the list on purpose: row 0 starts 14 px above it, row 6 runs from 190
        // to 218 in a 200 px list, and row 7 starts at 224, wholly outside. The clip cuts them,
        // and has to be popped before anything is drawn elsewhere.
        r.pushClip(list);
        for (int i = 0; i < 8; ++i) {
            Rect rowRect{list.x + 10, list.y - 14 + i * 34.0f, list.w - 20, 28};
            r.fillRoundRect(rowRect, 4, Color(1, 1, 1, 0.05f));
            r.drawText(L"Baris daftar " + std::to_wstring(i + 1), rowRect.inset(8), TextStyle(12, 500), Palette::text());
        }
        r.popClip();
        // Drawn after the rows so that the shadows lie over them: one runs down from the top edge
        // at full strength, the other up from the bottom edge at 0.6.
        drawScrollShadow(r, list, Palette::background(), list.y, true, 1);
        drawScrollShadow(r, list, Palette::background(), list.bottom(), false, 0.6f);
        cells.push_back(list);
        drawCard(r, {900, y + 22, 200, 200}, 24, Palette::panelRaised());
        caption(r, L"drawCard (radius 24 \u2192 6)", 910, y + 30, 180);
        y += 240;

        // Date-range filters.
        caption(r, L"DateRangeFilter: lebar (field Dari fokus, semua chip) dan sempit 560 px (chip yang tidak muat disembunyikan)", 24, y);
        wideFilter.animate(dt);
        narrowFilter.animate(dt);
        wideFilter.from.blinkTime = 0;
        wideFilter.draw(r, {24, y + 22, 1300, 40}, dt);
        narrowFilter.draw(r, {24, y + 80, 560, 40}, dt);
        cells.push_back(wideFilter.applyRect);
        // A chip that does not fit has zero width and so no ink, which means the check at the end
        // also requires every preset to be visible at 1300 px.
        for (const Rect& pr : wideFilter.presetRect) cells.push_back(pr);
        // A red frame marks the 560 px the narrow filter was given, 2 px clear above and below, so
        // a chip that spills out is easy to spot.
        r.strokeRoundRect({24, y + 78, 560, 44}, 0, Color(1, 0.3f, 0.3f, 0.35f), 1);

        // The last frame stays open for finish, which reads its pixels and then ends it.
        if (!last) r.end();
    }
    c.finish(artifactsDir() + "/widgets.png");
    for (size_t i = 0; i < cells.size(); ++i) EXPECT_GT(c.inked(cells[i]), 10) << "cell " << i;
    // The narrow filter hides the chips that do not fit.
    EXPECT_EQ(narrowFilter.presetRect[4].w, 0);
    // The same index has a width when there is room, so the zero above comes from hiding and not
    // from a preset that does not exist.
    EXPECT_GT(wideFilter.presetRect[4].w, 0);
}
