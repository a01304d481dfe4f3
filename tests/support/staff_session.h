// The shop's cashier ("kasir" of the fake cloud's accounts) signed in without the sign-in
// page: a session opened on the fake cloud and handed to the application, with the rights a
// test grants. Pages then load from the fake cloud as after a real sign-in.
#pragma once
#include <initializer_list>
#include <string>

#include "app/app.h"
#include "foundation/operator.h"
#include "foundation/utf.h"
#include "support/fake_cloud.h"

inline Operator fakeStaffOperator(std::initializer_list<const char*> rights = {}) {
    Operator op;
    op.id = 2;
    op.username = toWide(fake_accounts::kStaffUser);
    op.role = L"pegawai";
    op.rentalName = toWide(fake_accounts::kRentalName);
    for (const char* right : rights) op.permissions[right] = true;
    return op;
}

inline void signInAsStaff(App& app, FakeCloud& cloud, std::initializer_list<const char*> rights = {}) {
    const std::string token = cloud.withState([](FakeCloudState& s) { return s.openSession(fake_accounts::kStaffUser); });
    app.setSession(toWide(token), fakeStaffOperator(rights));
}
