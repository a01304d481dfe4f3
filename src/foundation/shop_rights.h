// Who may do what: the one table from each action that changes money, time, stock, units,
// members or settings to the operator right it needs. Every page, dialog, mascot button and
// assistant command that offers an action asks here (mayDo) before it shows the button and
// again before it sends anything, so a right that is missing is missing everywhere.
//
// Actions a cashier does all day (starting, extending, pausing, finishing and moving a
// session, ringing up F&B) need no right: every signed-in operator has them. An action whose
// right is "admin" is for the shop's owner alone, whatever rights an employee was given.
#pragma once
#include <string>

#include "foundation/operator.h"

enum class ShopAction : int {
    // Sessions on units: every operator.
    RentalStart,
    RentalExtend,
    RentalPauseResume,
    RentalFinish,
    RentalMove,
    UnitFnbOrder,  // F&B put on a unit's bill, or sold at the counter
    // Units and their plugs.
    UnitManage,       // add, change, delete a TV unit; its category; the overlay's media
    PlugSwitchManual, // switch a unit's plug on or off without a session (TV page, Tuya module)
    TuyaManage,       // Tuya Cloud keys, scan and import, plug records (owner only)
    // Catalogues and prices.
    PackageManage,  // packages, unit categories
    FnbMenuManage,  // the F&B menu and its stock (stock in, counts, suppliers, orders); moving QR orders on
    VoucherManage,
    // Customers.
    MemberManage,       // make a member, top up or correct time balance, add a member
    CustomerVerify,     // verify or delete customers
    LoyaltyManage,      // points, rewards, redemptions, loyalty settings
    BookingChange,      // change or cancel a booking, take its payment
    RentalUnitDelete,   // take-home rental units
    // Cash and records.
    CashOut,
    ShiftClose,
    HistoryDelete,  // delete a finished transaction from the history (voiding one needs no right)
    ActivityLogView,
    OperatorManage,  // operator accounts and the employees' rights (owner only)
};

// Every action in declaration order, for sweeps and tests.
inline constexpr ShopAction kAllShopActions[] = {
    ShopAction::RentalStart,     ShopAction::RentalExtend,     ShopAction::RentalPauseResume,
    ShopAction::RentalFinish,    ShopAction::RentalMove,       ShopAction::UnitFnbOrder,
    ShopAction::UnitManage,      ShopAction::PlugSwitchManual, ShopAction::TuyaManage,
    ShopAction::PackageManage,   ShopAction::FnbMenuManage,    ShopAction::VoucherManage,
    ShopAction::MemberManage,    ShopAction::CustomerVerify,   ShopAction::LoyaltyManage,
    ShopAction::BookingChange,   ShopAction::RentalUnitDelete, ShopAction::CashOut,
    ShopAction::ShiftClose,      ShopAction::HistoryDelete,    ShopAction::ActivityLogView,
    ShopAction::OperatorManage,
};

// The right key the action needs as the server names it, "admin" for the owner alone, or ""
// when every operator may do it.
const char* rightOf(ShopAction action);
// Whether the signed-in operator may do it (the administrator may do everything).
bool mayDo(const Operator& op, ShopAction action);
// The toast or dialog line that refuses it: "Anda tidak punya izin ...".
std::wstring refusalText(ShopAction action);
