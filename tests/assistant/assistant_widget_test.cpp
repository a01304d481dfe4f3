// The mascot widget: its greeting, hint rotation and lifetimes, the urgent hint when a
// counter rises, the rental-time warnings per unit, and what a press on it does.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/screen_registry.h"
#include "app/sounds.h"
#include "assistant/assistant_services.h"
#include "support/headless_app.h"

namespace {

class FakeTvPage : public TvControlPage {
public:
    void draw(App&, Renderer&, float) override {}
    void onMouseMove(App&, Vec2) override {}
    bool onMouseDown(App&, Vec2) override { return false; }
    std::vector<TvUnitSummary> unitSummaries() const override { return units; }
    bool markTimerRecoveryClean() override { return true; }
    void markTimerRecoveryInUse() override {}
    std::vector<TvUnitSummary> units;
};

TvUnitSummary timedUnit(int64_t id, std::wstring name, int64_t secondsLeft, std::wstring customer = L"") {
    TvUnitSummary u;
    u.unitId = id;
    u.name = std::move(name);
    u.status = L"active";
    u.customer = std::move(customer);
    u.secondsLeft = secondsLeft;
    return u;
}

// A demo session whose TV page is a list the test writes; the mascot may show.
struct WidgetShop {
    WidgetShop() {
        registerTvPageMaker([this](App&) {
            tv = std::make_shared<FakeTvPage>();
            return tv;
        });
        h = std::make_unique<HeadlessApp>(HeadlessOptions{.demo = true});
        app().session.bannerSeenMarker = app().session.bannerMarker;
        app().session.badges = BadgeCounts{};  // the counters each test sets itself
        app().ensureTvScreen();
    }
    ~WidgetShop() {
        h.reset();
        clearScreenMakers();
    }
    App& app() { return h->app(); }
    Assistant& w() { return h->assistant().widget; }
    // `n` widget steps of `seconds` each, as the frame would run them.
    void steps(int n, float seconds) {
        app().clockDt = seconds;
        for (int i = 0; i < n; ++i) w().step(app(), std::min(seconds, 0.05f));
    }
    std::shared_ptr<FakeTvPage> tv;
    std::unique_ptr<HeadlessApp> h;
};

Vec2 centre(const Rect& r) { return Vec2(r.centerX(), r.centerY()); }

} // namespace

TEST(AssistantWidget, GreetingByNameAndHour) {
    struct Case {
        const wchar_t* name;
        const wchar_t* first;
    };
    const Case names[] = {{L"Budi Santoso", L"Budi"}, {L"Rina(Owner)", L"Rina"}, {L"Dimas (Kasir)", L"Dimas"},
                          {L"Agus", L"Agus"},        {L"", L"Kak"},            {L" Spasi", L""}};
    for (const Case& c : names) EXPECT_EQ(firstName(c.name), c.first) << "name \"" << testing::PrintToString(std::wstring(c.name)) << "\"";
    EXPECT_EQ(assistantGreeting(9, L"Budi Santoso"),
              L"Selamat pagi, Budi! Saya Rilo, asisten AI Anda. Saya pantau rental Anda, ya.");
    const std::pair<int, const wchar_t*> hours[] = {{3, L"Selamat malam"}, {4, L"Selamat pagi"}, {11, L"Selamat siang"},
                                                    {15, L"Selamat sore"}, {17, L"Selamat sore"}, {18, L"Selamat malam"}};
    for (const auto& [hour, greeting] : hours) EXPECT_EQ(assistantGreeting(hour, L"A").rfind(greeting, 0), 0u) << hour;

    // The greeting comes 1.4 s after the widget first runs, as a chat hint without a unit.
    WidgetShop s;
    s.steps(13, 0.1f);
    EXPECT_FALSE(s.w().greeted);
    s.steps(2, 0.1f);
    ASSERT_TRUE(s.w().bubbleShown);
    EXPECT_EQ(s.w().bubble.actionKind, 6);
    EXPECT_EQ(s.w().bubble.timerStage, 0);
    EXPECT_EQ(s.w().bubble.unitId, 0);
    EXPECT_NE(s.w().bubble.text.find(L", Kasir! Saya Rilo"), std::wstring::npos) << "demo operator \"Kasir Demo\"";
}

TEST(AssistantWidget, HintsRotateAndStayByTheirLength) {
    BadgeCounts none;
    const std::vector<AssistantHint> plain = buildHints(none);
    ASSERT_EQ(plain.size(), 8u);
    EXPECT_EQ(plain[0].text, L"Belum ada TV yang jalan. Mulai sewa baru dari menu Kontrol TV.");
    BadgeCounts busy;
    busy.newFnbOrders = 2;
    busy.lowStockItems = 1;
    busy.tvActive = 3;
    const std::vector<AssistantHint> hints = buildHints(busy);
    ASSERT_EQ(hints.size(), 10u);
    EXPECT_EQ(hints[0].text, L"2 pesanan F&B baru masuk dari QR Menu. Yuk diproses!");
    EXPECT_TRUE(hints[0].urgent);
    EXPECT_EQ(hints[1].actionKind, 2);
    EXPECT_EQ(hints[2].text, L"3 TV sedang dipakai. Semua timer saya pantau, tenang saja.");
    EXPECT_EQ(assistantBadgeSum(busy), 3) << "units in use are no badge";

    WidgetShop shop;
    Assistant& w = shop.w();  // only its lifetimes are read
    struct Life {
        size_t length;
        int stage;
        float seconds;
    };
    for (const Life& l : {Life{100, 0, 7.4f}, Life{20, 0, 5}, Life{200, 0, 10}, Life{20, 1, 30}}) {
        w.bubble.text = std::wstring(l.length, L'a');
        w.bubble.timerStage = l.stage;
        EXPECT_NEAR(w.bubbleLifetime(), l.seconds, 1e-4) << l.length;
    }
}

TEST(AssistantWidget, BubbleLifetimeIdleTimesAndUrgentHints) {
    WidgetShop s;
    s.steps(15, 0.1f);  // greeted
    ASSERT_TRUE(s.w().greeted);
    const float life = s.w().bubbleLifetime();
    // Under the pointer the bubble waits.
    s.h->frameAfter(16);
    s.w().pointer = centre(s.w().bubbleRect);
    s.steps(200, 0.1f);
    EXPECT_TRUE(s.w().bubbleShown);
    s.w().pointer = Vec2(-1000, -1000);
    int steps = 0;
    while (s.w().bubbleShown && steps < 1000) {
        s.steps(1, 0.1f);
        ++steps;
    }
    EXPECT_LE(steps, int(life * 10) + 1);
    EXPECT_GE(steps, int(life * 10) - 3) << "the time under the pointer did not count";

    // Every counter at 0: the next hint after 26 s.
    s.steps(259, 0.1f);
    EXPECT_FALSE(s.w().bubbleShown);
    s.steps(2, 0.1f);
    ASSERT_TRUE(s.w().bubbleShown);
    EXPECT_EQ(s.w().rotation, 1);
    EXPECT_FALSE(s.w().bubble.urgent);

    // A rising counter brings the first urgent hint at once; the same sum again brings nothing.
    s.app().session.badges.customerChatUnread = 1;
    s.steps(1, 0.1f);
    EXPECT_EQ(s.w().bubble.text, L"1 chat pelanggan belum dibaca. Klik untuk membalas.");
    s.app().session.badges.bookingPending = 2;
    s.steps(1, 0.1f);
    EXPECT_EQ(s.w().bubble.actionKind, 3) << "bookings come before chats, whichever rose";
    s.app().session.badges.bookingPending = 1;
    s.app().session.badges.newFnbOrders = 1;
    s.w().bubble.text = L"tetap";
    s.steps(1, 0.1f);
    EXPECT_EQ(s.w().bubble.text, L"tetap");

    // With a counter above 0 the next hint comes 16 s after the bubble closed.
    s.w().bubbleShown = false;
    s.w().idleTime = 0;
    s.steps(159, 0.1f);
    EXPECT_FALSE(s.w().bubbleShown);
    s.steps(2, 0.1f);
    EXPECT_TRUE(s.w().bubbleShown);
}

TEST(AssistantWidget, NoUrgentHintForCountersWaitingAtSignIn) {
    WidgetShop s;
    s.app().session.badges.bookingPending = 4;
    s.steps(1, 0.1f);
    EXPECT_FALSE(s.w().bubbleShown);
    EXPECT_EQ(s.w().lastBadgeSum, 4);
    s.app().session.badges.bookingPending = 5;
    s.steps(1, 0.1f);
    EXPECT_FALSE(s.w().bubbleShown) << "before the greeting nothing urgent is said";
}

TEST(AssistantWidget, TimerWarningsByTimeLeft) {
    struct Case {
        int64_t secondsLeft;
        int stage;  // 0 none
        const wchar_t* text;
    };
    const Case cases[] = {
        {301, 0, L""},
        {300, 1, L"PS 1 (Budi) habis dalam 5 menit. Tawarkan tambah waktu?"},
        {61, 1, L"PS 1 (Budi) habis dalam 2 menit. Tawarkan tambah waktu?"},
        {60, 1, L"PS 1 (Budi) habis dalam 1 menit. Tawarkan tambah waktu?"},
        {1, 1, L"PS 1 (Budi) habis dalam 1 menit. Tawarkan tambah waktu?"},
        {0, 2, L"Waktu PS 1 (Budi) sudah habis. Tambah waktu atau selesaikan pembayaran?"},
        {-40, 2, L"Waktu PS 1 (Budi) sudah habis. Tambah waktu atau selesaikan pembayaran?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.secondsLeft);
        WidgetShop s;
        s.w().greeted = true;
        s.tv->units = {timedUnit(7, L"PS 1", c.secondsLeft, L"Budi")};
        const uint64_t sounds = soundsStarted();
        s.w().watchTimers(s.app());
        EXPECT_EQ(s.w().bubbleShown, c.stage != 0);
        if (c.stage == 0) continue;
        EXPECT_EQ(s.w().bubble.text, c.text);
        EXPECT_EQ(s.w().bubble.timerStage, c.stage);
        EXPECT_EQ(s.w().bubble.unitId, 7);
        EXPECT_EQ(s.w().bubble.unitName, L"PS 1") << "the bare name, without the customer";
        EXPECT_EQ(soundsStarted(), sounds + 1);
        // Once per stage: first seen at 0 means no five-minute warning afterwards.
        s.w().bubbleShown = false;
        s.w().watchTimers(s.app());
        EXPECT_FALSE(s.w().bubbleShown);
    }

    // Open billing, paused and free units are never warned.
    WidgetShop s;
    s.w().greeted = true;
    TvUnitSummary open = timedUnit(1, L"PS 2", 10);
    open.openBilling = true;
    TvUnitSummary paused = timedUnit(2, L"PS 3", 10);
    paused.status = L"paused";
    s.tv->units = {open, paused};
    s.w().watchTimers(s.app());
    EXPECT_FALSE(s.w().bubbleShown);
}

TEST(AssistantWidget, WarningsRearmAfterAnExtensionAndQueueOneAtATime) {
    WidgetShop s;
    s.steps(15, 0.1f);  // greeted
    s.tv->units = {timedUnit(1, L"PS 1", 200), timedUnit(2, L"PS 2", 250)};
    s.steps(1, 0.1f);
    EXPECT_EQ(s.w().bubble.unitId, 1) << "the first in list order at once";
    s.steps(20, 0.1f);
    EXPECT_EQ(s.w().bubble.unitId, 1) << "a showing warning holds the next one back";
    s.steps(300, 0.1f);  // its 30 s are over
    EXPECT_EQ(s.w().bubble.unitId, 2);

    // PS 1 extended past five minutes, then back under: warned again.
    s.w().bubbleShown = false;
    s.tv->units[0].secondsLeft = 2000;
    s.steps(1, 0.1f);
    EXPECT_FALSE(s.w().bubbleShown);
    s.tv->units[0].secondsLeft = 280;
    s.steps(1, 0.1f);
    EXPECT_TRUE(s.w().bubbleShown);
    EXPECT_EQ(s.w().bubble.unitId, 1);

    // A time-up replaces a greeting or hint at once.
    s.w().say(L"Tip", 0, Palette::green(), IconBolt, false);
    s.tv->units[1].secondsLeft = 0;
    s.steps(1, 0.1f);
    EXPECT_EQ(s.w().bubble.timerStage, 2);
    EXPECT_EQ(s.w().bubble.unitId, 2);

    // The cashier extends PS 2 on the TV page: the warning about its end goes at once, so
    // its "+30 menit" cannot extend PS 2 a second time.
    s.tv->units[1].secondsLeft = 1800;
    s.steps(1, 0.1f);
    EXPECT_FALSE(s.w().bubbleShown);

    // Sign-out forgets it all; the next greeting carries no unit.
    s.app().logout();
    EXPECT_TRUE(s.w().warnStages.empty());
    EXPECT_FALSE(s.w().greeted);
    EXPECT_EQ(s.w().lastBadgeSum, -1);
    EXPECT_EQ(s.w().visibility, 0);
}

TEST(AssistantWidget, PressesActByKindAndStage) {
    // Kind 9 opens the daily summary, which needs its panel drawn.
    const AssistantServices saved = assistantServices();
    AssistantServices withSummary = saved;
    withSummary.drawDailySummary = [](App&, Renderer&) {};
    installAssistantServices(withSummary);
    struct Case {
        int kind;
        int screen;  // -1: the page stays
        const char* panel;
    };
    const Case cases[] = {{0, -1, ""},         {1, ScreenTv, ""},     {2, ScreenFnb, ""},     {3, ScreenModule, ""},
                          {6, -1, "chat"},     {7, ScreenLaporan, ""}, {8, ScreenProfil, ""}, {9, -1, "summary"},
                          {10, ScreenDenah, ""}, {11, -1, "chat"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        WidgetShop s;
        s.h->run(600, 50);
        s.w().say(L"Sebuah petunjuk untuk diklik.", c.kind, Palette::green(), IconBolt, false);
        s.h->run(400, 50);
        ASSERT_FALSE(s.w().bubbleRect.isEmpty());
        const int before = s.app().currentScreenId;
        s.app().onMouseDown(centre(s.w().bubbleRect));
        EXPECT_STREQ(s.app().lastInputLayer, "assistant");
        EXPECT_FALSE(s.w().bubbleShown);
        EXPECT_EQ(s.app().currentScreenId, c.screen < 0 ? before : c.screen);
        EXPECT_EQ(s.h->assistant().chat.conversation.panelOpen, std::string(c.panel) == "chat");
        EXPECT_EQ(s.h->assistant().summary.isOpen, std::string(c.panel) == "summary");
    }
    installAssistantServices(saved);

    struct Quick {
        int stage;
        int button;
        const wchar_t* action;  // pending TV action, or empty
        int screen;
    };
    const Quick quick[] = {{1, 0, L"extend", ScreenDashboard},
                           {2, 0, L"extend", ScreenDashboard},
                           {1, 1, L"", ScreenTv},
                           {2, 1, L"stop", ScreenTv},
                           {1, -1, L"", ScreenTv}};  // the body outside the buttons: kind 1
    for (const Quick& q : quick) {
        SCOPED_TRACE(testing::Message() << "stage " << q.stage << " button " << q.button);
        WidgetShop s;
        s.h->run(600, 50);
        s.w().greeted = true;
        s.tv->units = {timedUnit(4, L"PS 4", q.stage == 2 ? 0 : 120)};
        s.h->run(400, 50);
        ASSERT_EQ(s.w().bubble.timerStage, q.stage);
        const Rect where = q.button < 0 ? Rect(s.w().bubbleRect.x + 4, s.w().bubbleRect.y + 40, 2, 2)
                                        : s.w().quickButtonRects[q.button];
        s.app().onMouseDown(centre(where));
        EXPECT_FALSE(s.w().bubbleShown);
        EXPECT_EQ(s.app().currentScreenId, q.screen);
        if (*q.action) {
            ASSERT_EQ(s.app().tv.waiting.size(), 1u);
            const PendingTvAction& a = s.app().tv.waiting.front();
            EXPECT_EQ(a.action, q.action);
            EXPECT_EQ(a.unitId, 4);
            EXPECT_EQ(a.minutes, q.button == 0 ? 30 : 0);
        } else {
            EXPECT_TRUE(s.app().tv.waiting.empty());
        }
        if (q.button == 0) {
            // Nothing is said to be done before the TV page has done it.
            EXPECT_TRUE(s.app().toasts.text.empty());
            EXPECT_EQ(s.w().reaction, 1.0f);
        }
    }
}

TEST(AssistantWidget, MascotPressesAndTheirThreshold) {
    WidgetShop s;
    s.h->frameAfter(16);
    s.h->frameAfter(16);
    s.app().onMouseDown(s.w().mascotCentre);
    EXPECT_FALSE(s.h->assistant().chat.conversation.panelOpen) << "still growing in";
    s.h->run(600, 50);
    Vec2 edge = s.w().mascotCentre;
    edge.x -= 32;
    s.app().onMouseDown(edge);
    EXPECT_TRUE(s.h->assistant().chat.conversation.panelOpen) << "within radius + 8";
    EXPECT_FLOAT_EQ(s.w().reaction, 0.6f);
}

TEST(AssistantWidget, BadgeTooltipAndBubbleLayout) {
    EXPECT_EQ(mascotBadgeText(1), L"1");
    EXPECT_EQ(mascotBadgeText(9), L"9");
    EXPECT_EQ(mascotBadgeText(10), L"9+");
    EXPECT_EQ(mascotBadgeText(42), L"9+");

    WidgetShop s;
    s.h->run(600, 50);
    s.w().say(L"Pendek.", 0, Palette::green(), IconBolt, false);
    s.h->run(500, 50);
    EXPECT_FLOAT_EQ(s.w().bubbleRect.w, 200) << "the minimum width";
    EXPECT_TRUE(s.w().quickButtonRects[0].isEmpty()) << "a tip has no quick buttons";
    // Bob and hop move the mascot and its bubble alike, so the gap between them is fixed.
    const float gap = s.w().bubbleRect.y - s.w().mascotCentre.y;
    const std::wstring longText = L"Teks yang panjang sekali supaya harus dibungkus ke beberapa baris di gelembung.";
    s.w().say(longText, 0, Palette::green(), IconBolt, false);
    s.h->run(500, 50);
    const Vec2 wrapped = s.app().renderer.measureText(longText, TextStyle(11.5f, 500, false, false, true), 270);
    EXPECT_GT(wrapped.y, 20) << "more than one line";
    EXPECT_FLOAT_EQ(s.w().bubbleRect.w, std::min(wrapped.x, 270.0f) + 32);
    EXPECT_LE(s.w().bubbleRect.w, 302);

    // A minimised chat lifts the bubble by 66 px; the mascot stays.
    s.w().say(L"Pendek.", 0, Palette::green(), IconBolt, false);
    s.h->run(500, 50);
    const Vec2 mascot = s.w().mascotCentre;
    s.h->assistant().chat.open(s.app());
    s.h->assistant().chat.minimise();
    s.h->run(500, 50);
    EXPECT_NEAR(s.w().bubbleRect.y - s.w().mascotCentre.y, gap - 66, 0.5);
    EXPECT_NEAR(s.w().mascotCentre.x, mascot.x, 0.01);
}

TEST(AssistantWidget, Pictures) {
    WidgetShop s;
    s.app().session.badges.bookingPending = 3;
    s.h->run(2500, 50);  // grown in and greeted
    ASSERT_TRUE(s.w().bubbleShown);
    EXPECT_TRUE(s.h->saveFrame("assistant_widget_greeting.png"));
    s.w().say(L"Tekan Ctrl+K untuk mencari menu apa saja dalam sekejap.", 0, Palette::accentLight(), IconSearch, false);
    s.h->run(500, 50);  // fully typed, well within its 5 s
    EXPECT_TRUE(s.h->saveFrame("assistant_widget_tip.png"));
    s.tv->units = {timedUnit(3, L"PS 3", 240, L"Dimas")};
    s.h->run(2500, 50);
    ASSERT_EQ(s.w().bubble.timerStage, 1);
    EXPECT_TRUE(s.h->saveFrame("assistant_widget_warning.png"));
    s.tv->units[0].secondsLeft = 0;
    s.h->run(100, 50);
    s.w().bubbleShown = false;
    s.h->run(2500, 50);
    ASSERT_EQ(s.w().bubble.timerStage, 2);
    EXPECT_TRUE(s.h->saveFrame("assistant_widget_time_up.png"));
    s.w().bubbleShown = false;
    s.h->run(1000, 50);
    s.app().onMouseMove(s.w().mascotCentre);
    s.h->run(600, 50);
    EXPECT_TRUE(s.h->saveFrame("assistant_widget_tooltip.png"));
}

// The mascot's bubble never keeps a page's buttons from the cashier: a plain tip goes when
// the pointer comes onto it, and a bubble with buttons fades and lets the pointer through
// everywhere but on its own buttons.
TEST(AssistantWidget, TheBubbleYieldsToThePageBeneathIt) {
    WidgetShop s;
    s.h->run(600, 50);
    s.w().say(L"Tip: tekan F2 untuk Kontrol TV.", 0, Palette::green(), IconBolt, false);
    s.h->run(500, 50);
    ASSERT_TRUE(s.w().bubbleShown);
    const Rect tip = s.w().bubbleRect;
    s.app().onMouseMove(Vec2(tip.x + 20, tip.centerY()));
    EXPECT_FALSE(s.w().bubbleShown) << "a plain tip goes";
    EXPECT_STRNE(s.app().lastInputLayer, "assistant");

    // A time-up warning with its two buttons.
    s.tv->units = {timedUnit(4, L"PS 4", 0)};
    s.w().watchTimers(s.app());
    s.h->run(500, 50);
    ASSERT_EQ(s.w().bubble.timerStage, 2);
    const Rect bubble = s.w().bubbleRect;
    const Vec2 text(bubble.x + 24, bubble.y + 36);  // on its text, off its buttons
    s.app().onMouseMove(text);
    EXPECT_TRUE(s.w().bubbleYielding);
    EXPECT_STRNE(s.app().lastInputLayer, "assistant");
    s.app().onMouseDown(text);
    EXPECT_STRNE(s.app().lastInputLayer, "assistant") << "the press reaches the page beneath";
    EXPECT_TRUE(s.w().bubbleShown) << "the warning stays";
    const Rect button = s.w().quickButtonRects[0];
    s.app().onMouseMove(Vec2(button.centerX(), button.centerY()));
    EXPECT_FALSE(s.w().bubbleYielding);
    EXPECT_STREQ(s.app().lastInputLayer, "assistant");
}

// The tip with its "+30 menit" keeps clear of the buttons the page drew beneath it: it moves
// up, or left when up is full, and stays beside the mascot when nothing lies there.
TEST(AssistantWidget, TheBubbleMovesOffThePagesButtons) {
    WidgetShop s;
    s.w().greeted = true;
    s.tv->units = {timedUnit(7, L"PS 1", 200, L"Budi")};
    s.w().watchTimers(s.app());
    ASSERT_TRUE(s.w().bubbleShown);
    ASSERT_EQ(s.w().bubble.timerStage, 1);
    Renderer& r = s.app().renderer;
    auto drawWith = [&](const std::vector<Rect>& pageButtons) {
        r.begin(Color::fromRgb(0));
        for (const Rect& b : pageButtons) r.hitRect(b);
        s.w().bubbleShow.value = 1;
        s.w().visibility = 1;
        s.w().draw(s.app(), r);
        r.end();
        return s.w().bubbleRect;
    };
    const Rect beside = drawWith({});
    ASSERT_FALSE(beside.isEmpty());
    auto overlaps = [](const Rect& a, const Rect& b) {
        const Rect both = a.intersect(b);
        return both.w > 0 && both.h > 0;
    };
    struct Case {
        const char* what;
        std::vector<Rect> buttons;
        bool moved;
    };
    const Rect row(beside.x - 40, beside.bottom() - 30, beside.w + 80, 28);  // a card's button row
    const Case cases[] = {
        {"nothing beneath", {}, false},
        {"buttons elsewhere", {Rect(300, 200, 80, 28)}, false},
        {"a button row under its buttons", {row}, true},
        {"a column of rows above it too: aside to the left",
         [&] {
             std::vector<Rect> rows;
             for (float y = 80; y < s.app().renderer.height(); y += 40) rows.push_back(Rect(beside.x, y, beside.w, 28));
             return rows;
         }(),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Rect at = drawWith(c.buttons);
        for (const Rect& b : c.buttons) EXPECT_FALSE(overlaps(at, b)) << "over a button at " << b.x << "," << b.y;
        EXPECT_GE(at.x, 200) << "right of the sidebar";
        EXPECT_LE(at.bottom(), s.app().renderer.height());
        EXPECT_EQ(at.x != beside.x || at.y != beside.y, c.moved);
        // Its own buttons move with it, and the page's buttons beneath stay pressable.
        EXPECT_TRUE(at.contains(centre(s.w().quickButtonRects[0])));
        for (const Rect& b : c.buttons) EXPECT_FALSE(s.w().quickButtonRects[0].contains(centre(b)));
    }
    // The chat's minimised note, drawn above the bubble, is kept clear as well.
    r.begin(Color::fromRgb(0));
    const Vec2 besideNote = clearPlaceForBubble(beside.x, beside.y, beside.w, beside.h, r.width(), r.height(), beside);
    r.end();
    EXPECT_FALSE(overlaps(Rect(besideNote.x, besideNote.y, beside.w, beside.h), beside));
    // Buttons wherever it could go: it stays beside the mascot (and yields to the pointer).
    const Rect everywhere = drawWith({Rect(0, 0, r.width(), r.height())});
    EXPECT_EQ(everywhere.x, beside.x);
    EXPECT_EQ(everywhere.y, beside.y);
}
