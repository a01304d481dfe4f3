// The one table of actions and the rights they need: what each action asks for, and that an
// employee without rights may do only the cashier's own work while the owner may do all.
#include <gtest/gtest.h>

#include <string>

#include "foundation/shop_rights.h"

namespace {

Operator employee(std::initializer_list<const char*> rights = {}) {
    Operator op;
    op.role = L"pegawai";
    for (const char* r : rights) op.permissions[r] = true;
    return op;
}

} // namespace

TEST(ShopRights, EachActionAsksItsRight) {
    struct Case {
        ShopAction action;
        const char* right;
    };
    const Case cases[] = {
        {ShopAction::RentalStart, ""},
        {ShopAction::RentalExtend, ""},
        {ShopAction::RentalPauseResume, ""},
        {ShopAction::RentalFinish, ""},
        {ShopAction::RentalMove, ""},
        {ShopAction::UnitFnbOrder, ""},
        {ShopAction::UnitManage, "kelola_unit_tv"},
        {ShopAction::PlugSwitchManual, "kontrol_manual_tv"},
        {ShopAction::TuyaManage, "admin"},
        {ShopAction::PackageManage, "kelola_paket"},
        {ShopAction::FnbMenuManage, "kelola_fnb"},
        {ShopAction::VoucherManage, "kelola_voucher"},
        {ShopAction::MemberManage, "kelola_member"},
        {ShopAction::CustomerVerify, "verifikasi_hapus_pelanggan"},
        {ShopAction::LoyaltyManage, "kelola_loyalty"},
        {ShopAction::BookingChange, "batalkan_booking"},
        {ShopAction::RentalUnitDelete, "hapus_unit_sewa"},
        {ShopAction::CashOut, "kas_keluar"},
        {ShopAction::ShiftClose, "tutup_shift"},
        {ShopAction::HistoryDelete, "hapus_riwayat"},
        {ShopAction::ActivityLogView, "lihat_log_aktivitas"},
        {ShopAction::OperatorManage, "admin"},
    };
    ASSERT_EQ(std::size(cases), std::size(kAllShopActions)) << "every action is in this table";
    Operator owner;
    owner.role = L"admin";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.right);
        EXPECT_STREQ(rightOf(c.action), c.right);
        const std::string right = c.right;
        EXPECT_EQ(mayDo(employee(), c.action), right.empty()) << "an employee without rights";
        EXPECT_TRUE(mayDo(owner, c.action));
        if (!right.empty() && right != "admin") {
            EXPECT_TRUE(mayDo(employee({c.right}), c.action)) << "the right alone opens it";
        }
        // A right granted and then withdrawn ("false") is missing.
        Operator withdrawn = employee();
        if (!right.empty()) withdrawn.permissions[right] = false;
        EXPECT_EQ(mayDo(withdrawn, c.action), right.empty());
        // An employee holding every other right still needs this one.
        Operator others = employee();
        for (const Case& o : cases)
            if (std::string(o.right) != right && *o.right) others.permissions[o.right] = true;
        EXPECT_EQ(mayDo(others, c.action), right.empty());
        // A key named "admin" in the map does not make an employee the owner.
        EXPECT_EQ(mayDo(employee({"admin"}), c.action), right.empty());
        EXPECT_EQ(refusalText(c.action).rfind(L"Anda tidak punya izin ", 0), 0u);
    }
}
