// The small rules of the login card: the greeting by the hour, the encryption note that
// appears only for an https service, and the demo operator.
#include <gtest/gtest.h>

#include "app/login_screen.h"

// Covers every hour, so both sides of each change are checked: morning starts at 4, midday at 11,
// afternoon at 15 and night at 18, which runs on past midnight to 3.
TEST(LoginGreeting, FollowsTheLocalHour) {
    const wchar_t* expected[24] = {
        L"Selamat malam", L"Selamat malam", L"Selamat malam", L"Selamat malam",  // 0-3
        L"Selamat pagi",  L"Selamat pagi",  L"Selamat pagi",  L"Selamat pagi",   // 4-7
        L"Selamat pagi",  L"Selamat pagi",  L"Selamat pagi",                     // 8-10
        L"Selamat siang", L"Selamat siang", L"Selamat siang", L"Selamat siang",  // 11-14
        L"Selamat sore",  L"Selamat sore",  L"Selamat sore",                     // 15-17
        L"Selamat malam", L"Selamat malam", L"Selamat malam", L"Selamat malam",  // 18-21
        L"Selamat malam", L"Selamat malam",                                      // 22-23
    };
    for (int h = 0; h < 24; ++h) EXPECT_EQ(greetingForHour(h), expected[h]) << h;
}

TEST(LoginFooter, ClaimsEncryptionOnlyForHttps) {
    // The note names only the host; scheme and path are left out.
    EXPECT_EQ(encryptedConnectionNote("https://api.rilobilling.invalid/mobile/api_native"),
              L"Koneksi terenkripsi  \u2022  api.rilobilling.invalid");
    // The scheme is recognised in capitals too, the host is shown in lower case, and the port 8443
    // is dropped.
    EXPECT_EQ(encryptedConnectionNote("HTTPS://Cloud.Example.com:8443/api"), L"Koneksi terenkripsi  \u2022  cloud.example.com");
    // A plain http address gives an empty note even on the loopback; text that is not an address
    // and an empty string do the same.
    EXPECT_EQ(encryptedConnectionNote("http://127.0.0.1:8080/mobile/api_native"), L"");
    EXPECT_EQ(encryptedConnectionNote("http://cloud.example.com/api"), L"");
    EXPECT_EQ(encryptedConnectionNote("not a url"), L"");
    EXPECT_EQ(encryptedConnectionNote(""), L"");
}

TEST(LoginDemo, OperatorOfTheDemoSession) {
    const Operator op = demoOperator();
    EXPECT_EQ(op.id, 1);
    EXPECT_EQ(op.username, L"demo");
    EXPECT_EQ(op.displayName, L"Kasir Demo");
    EXPECT_EQ(op.role, L"admin");
    EXPECT_EQ(op.rentalName, L"Kendara Game Center");
    EXPECT_TRUE(op.photoUrl.empty());
    // The permission list is empty although the role is admin, so code that reads the list alone
    // would see no rights here.
    EXPECT_TRUE(op.permissions.empty());
}

// The demo sign-ins: `demo` is an employee with a new cashier's rights, `admin_demo` the owner.
TEST(LoginDemo, DemoSignInsAreTheCashierAndTheOwner) {
    // Shares the display name "Kasir Demo" with demoOperator above but has the role pegawai, so
    // the two must not be swapped.
    const Operator cashier = demoSignInOperator(L"demo");
    EXPECT_EQ(cashier.role, L"pegawai");
    EXPECT_FALSE(cashier.isAdmin());
    EXPECT_EQ(cashier.displayName, L"Kasir Demo");
    EXPECT_TRUE(cashier.hasPermission("tutup_shift"));
    EXPECT_TRUE(cashier.hasPermission("kas_keluar"));
    // Each of these must be refused by name, so a right added to the demo cashier by mistake fails
    // with that right in the message.
    for (const char* right : {"hapus_riwayat", "kelola_unit_tv", "kelola_paket", "lihat_log_aktivitas"})
        EXPECT_FALSE(cashier.hasPermission(right)) << right;

    const Operator owner = demoSignInOperator(L"admin_demo");
    EXPECT_TRUE(owner.isAdmin());
    EXPECT_EQ(owner.username, L"admin_demo");
    EXPECT_EQ(owner.displayName, L"Owner Demo");
    // The same right is refused to the cashier above, which shows that the two sign-ins really
    // differ in what they may do.
    EXPECT_TRUE(owner.hasPermission("hapus_riwayat"));
}
