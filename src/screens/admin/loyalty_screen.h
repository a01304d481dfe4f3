// LoyaltyScreen: the points programme from the counter. It lists the loyalty members with
// their points, the rewards catalogue and the redemption claims waiting for the cashier;
// edits the points settings, adjusts or resets a member's points, creates, edits and deletes
// rewards, approves or rejects claims, adds a member, and exports each list as CSV. Earning
// and deducting points happen in the cloud service; the page shows and edits what it keeps.
//
// Index (and where each part lives)
//   records, tabs, dialogs .......................... this header
//   loading, replies, writes, demo data, CSV ........ loyalty_screen.cpp
//   drawing and input ................................ loyalty_screen_draw.cpp
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/screen.h"
#include "foundation/http_client.h"
#include "foundation/json_value.h"
#include "foundation/number_input.h"
#include "foundation/shop_rights.h"
#include "ui/text_input.h"

class App;

enum LoyaltyTab : int {
    LoyaltyTabMembers = 0,
    LoyaltyTabRewards = 1,
    LoyaltyTabRedemptions = 2,
    LoyaltyTabSettings = 3,
};

enum LoyaltyDialog : int {
    LoyaltyDialogNone = 0,
    LoyaltyDialogAdjust = 1,
    LoyaltyDialogReset = 2,
    LoyaltyDialogReward = 3,
    LoyaltyDialogMember = 4,
};

enum LoyaltyRowAction : int {
    LoyaltyRowAdjust = 1,
    LoyaltyRowReset = 2,
    LoyaltyRowEditReward = 3,
    LoyaltyRowDeleteReward = 4,
    LoyaltyRowApprove = 5,
    LoyaltyRowReject = 6,
};

struct LoyaltyMember {
    int64_t id = 0;
    std::wstring name;
    std::wstring whatsapp;
    int64_t points = 0;
    int64_t totalEarned = 0;
    int64_t totalRedeemed = 0;
};

struct LoyaltyReward {
    int64_t id = 0;
    std::wstring name;
    std::wstring type;
    int64_t pointsRequired = 0;
    int64_t value = 0;
    std::wstring description;
    int64_t stock = -1;  // -1 = unlimited
    bool active = true;
};

struct LoyaltyRedemption {
    int64_t id = 0;
    std::wstring customerName;
    std::wstring whatsapp;
    std::wstring rewardName;
    std::wstring rewardType;
    int64_t pointsUsed = 0;
    std::wstring voucherCode;
    std::wstring status;
    std::wstring time;  // already formatted for display
};

struct LoyaltyPackage {
    int64_t id = 0;
    std::wstring name;
    int64_t price = 0;
    int minutes = 0;
};

struct LoyaltyRewardType {
    const char* value;
    const wchar_t* label;
};
inline constexpr int kLoyaltyRewardTypeCount = 5;
extern const LoyaltyRewardType kLoyaltyRewardTypes[kLoyaltyRewardTypeCount];

// The tab's label and the action its load asks for.
const wchar_t* loyaltyTabLabel(int tab);
LoyaltyMember parseLoyaltyMember(const JsonValue& item);
LoyaltyReward parseLoyaltyReward(const JsonValue& item);
LoyaltyRedemption parseLoyaltyRedemption(const JsonValue& item);
// The labels of the five settings fields, as drawn and as named in a refusal.
extern const wchar_t* const kLoyaltySettingLabels[5];
// The reward dialog's value is rupiah for a discount voucher and minutes for the time ones.
NumberKind loyaltyRewardValueKind(const std::wstring& type);

class LoyaltyScreen : public Screen {
public:
    LoyaltyScreen();
    ~LoyaltyScreen() override = default;

    void onEnter(App& app) override;
    void update(App& app, float dt) override;
    void muatTab(App& app);
    // Switches to another tab and loads it; a load still running for the tab left is dropped,
    // so its reply can never fill the new tab.
    void pilihTab(App& app, int newTab);
    void simpanPengaturan(App& app);
    void bukaDialogPoin(int64_t memberId, const std::wstring& memberName, bool reset);
    void bukaDialogHadiah(int64_t rewardId);
    void bukaDialogMember(App& app);
    void tutupDialog() { dialog = LoyaltyDialogNone; }
    // The dialog field drawn as chips (the reward's type, a new member's opening balance), -1
    // for none: it takes no typing and Tab passes it by.
    int dialogChipField() const {
        return dialog == LoyaltyDialogReward ? 1 : dialog == LoyaltyDialogMember ? 2 : -1;
    }
    // Package chip of the add-member dialog: 0 = no starting balance, k = packages[k - 1].
    void pilihPaket(int chip);
    void kirimDialog(App& app);
    void prosesPenukaran(App& app, int64_t redemptionId, bool approve);
    // "Hapus" of a reward row: the first press arms for 4 s, a second within that deletes.
    void tekanHapusHadiah(App& app, int64_t rewardId);
    void hapusHadiah(App& app, int64_t rewardId);
    void eksporCsv(App& app);
    // The current tab's file, and its default name ("" for the settings tab).
    std::wstring teksCsv() const;
    std::wstring namaFileCsv() const;
    bool isDemo(const App& app) const;
    // May the signed-in operator change points, rewards, claims and the settings?
    bool mayManage(App& app) const;
    // What the toolbar's add button does on the current tab: add a member or a reward.
    ShopAction addAction() const;

    // Figures of the summary cards.
    int64_t totalMembers() const { return static_cast<int64_t>(members.size()); }
    int64_t totalPoints() const;
    int64_t activeRewards() const;
    int64_t waitingClaims() const { return static_cast<int64_t>(redemptions.size()); }

    // ---- drawing and input (loyalty_screen_draw.cpp) --------------------------------------
    void draw(App& app, Renderer& r, float dt) override;
    void onMouseMove(App& app, Vec2 p) override;
    bool onMouseDown(App& app, Vec2 p) override;
    void onKeyDown(App& app, int virtualKey, bool ctrl, bool shift) override;
    void onChar(App& app, wchar_t c) override;
    void onWheel(App& app, float delta) override;
    bool capturesKeyboard() const override;
    bool modalOpen() const override { return dialog != LoyaltyDialogNone; }
    // Summary cards per row for a content width, and where the tab row starts below the top.
    static int cardColumns(float contentWidth) { return contentWidth >= 920 ? 4 : 2; }
    static float tabRowOffset(float contentWidth) { return (4 / cardColumns(contentWidth)) * 88.0f + 4; }

    // ---- state -----------------------------------------------------------------------------
    int tab = LoyaltyTabMembers;
    bool loading = false;
    std::wstring errorText;
    std::shared_ptr<HttpRequest> tabRequest, actionRequest, packageRequest;
    int requestedTab = -1;  // the tab the running tab request is for

    std::vector<LoyaltyMember> members;
    std::vector<LoyaltyReward> rewards;
    std::vector<LoyaltyRedemption> redemptions;
    std::vector<LoyaltyPackage> packages;

    TextInput settings[5];
    int settingsFocus = 0;

    int dialog = LoyaltyDialogNone;
    int64_t dialogId = 0;
    std::wstring dialogTitle;
    std::vector<TextInput> dialogFields;
    int dialogFocus = 0;
    std::wstring dialogError;
    int64_t chosenPackageId = 0;
    int64_t paymentAmount = 0;
    std::wstring paymentNote = L"Saldo awal member";

    int64_t rewardDeleteArmedId = 0;
    float rewardDeleteArmTimer = 0;

    TextInput search;
    bool searchFocused = false;
    float scroll = 0;
    float scrollTarget = 0;
    float animClock = 0;
    float contentHeight = 0;

    // Hit areas of the last drawn frame; an element not drawn has an empty rectangle.
    struct RowButton {
        Rect rect;
        int action = 0;
        int64_t id = 0;
    };
    std::vector<RowButton> rowButtons;
    int hoverButton = -1;
    Rect tabRects[4];
    ButtonAnim tabAnims[4];
    Rect refreshRect, csvRect, addRect, saveRect, searchRect;
    ButtonAnim refreshAnim, csvAnim, addAnim, saveAnim;
    Rect settingsRects[5];
    std::vector<Rect> dialogFieldRects;
    Rect dialogSubmit, dialogCancel;
    ButtonAnim submitAnim, cancelAnim, chipAnim;
    std::vector<Rect> packageChipRects;  // [0] = no starting balance
    std::vector<Rect> typeChipRects;

private:
    void openDialog(int code, int64_t id, std::wstring title, std::vector<std::wstring> texts);
    void takeTabReply(App& app);
    void fillDemo();
    bool startWrite(App& app, const char* endpoint, const char* action, const JsonValue& body);
};
