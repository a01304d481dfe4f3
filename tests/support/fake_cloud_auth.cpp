// auth.php of the fake cloud: sign-in, sign-out, password recovery by one-time code, and
// the sign-up of a new rental shop. Bodies are the JSON objects the client posts.
#include "support/fake_cloud.h"

#include <cstdio>

namespace {

using nlohmann::json;

// A body that is not an object, a missing key and a value of another type all come back as an
// empty string, so the handlers treat each of them like an empty field. The contains test has to
// come first, because operator[] on a const json must not be given an absent key.
std::string text(const json& body, const char* key) {
    if (!body.is_object() || !body.contains(key)) return {};
    const json& v = body[key];
    return v.is_string() ? v.get<std::string>() : std::string();
}

// The ids are set by hand, so the recovery code that forgotPassword derives from an id is the same
// on every run. It appends without looking for existing accounts, so it belongs to a fresh state
// and runs once.
void seedAccounts(FakeCloudState& s) {
    using namespace fake_accounts;
    FakeAccount admin;
    admin.id = 1;
    admin.username = kAdminUser;
    admin.password = kAdminPassword;
    admin.displayName = "Pak Rilo";
    admin.role = "admin";
    admin.rentalName = kRentalName;
    admin.email = "owner@rilo.test";
    admin.whatsapp = "081200000001";
    s.accounts.push_back(admin);

    FakeAccount staff;
    staff.id = 2;
    staff.username = kStaffUser;
    staff.password = kStaffPassword;
    staff.displayName = "Sari Kasir";
    staff.role = "pegawai";
    staff.rentalName = kRentalName;
    staff.email = "kasir@rilo.test";
    staff.permissions = {{"kontrol_manual_tv", true}, {"kelola_fnb", true}, {"hapus_riwayat", false}};
    s.accounts.push_back(staff);

    FakeAccount trainee;
    trainee.id = 3;
    trainee.username = kTraineeUser;
    trainee.password = kTraineePassword;
    trainee.displayName = "";  // the client falls back to the user name
    trainee.role = "pegawai";
    trainee.rentalName = kRentalName;
    s.accounts.push_back(trainee);
}

// The shop's server matches user names without regard to letter case and answers with the
// name as it was registered, so what a client remembers may differ from what was typed.
FakeAccount* findIgnoringCase(FakeCloudState& s, const std::string& username) {
    // Takes its argument by value, so the stored name is untouched. Only A to Z are folded; other
    // bytes, such as those of UTF-8 letters, must match as they are.
    auto lower = [](std::string t) {
        for (char& c : t)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return t;
    };
    // A direct hit wins over the scan, so of two names that differ only in case the one typed
    // exactly is chosen. Otherwise the first match in list order is taken.
    if (FakeAccount* exact = s.findAccount(username)) return exact;
    for (FakeAccount& a : s.accounts)
        if (lower(a.username) == lower(username)) return &a;
    return nullptr;
}

// An unknown name and a wrong password share one 401 reply. Only the name ignores case; the
// password must match exactly.
FakeReply login(FakeCloudState& s, const FakeCloudRequest& r) {
    const json body = r.json();
    FakeAccount* account = findIgnoringCase(s, text(body, "username"));
    if (!account || account->password != text(body, "password"))
        return errorReply(401, "Username atau password salah", "INVALID_CREDENTIALS");
    // Opened under the registered spelling, not the typed one, so the session carries the name as
    // it stands in the account list.
    const std::string token = s.openSession(account->username);
    return okReply({{"token", token}, {"user", account->userJson()}}, "Login berhasil");
}

// Ends only the session of the token that was sent; other sessions of the same account stay open.
FakeReply logout(FakeCloudState& s, const FakeCloudRequest& r) {
    if (!s.accountFor(r)) return unauthorizedReply();
    s.sessions.erase(r.bearer());
    return okReply(nullptr, "Berhasil keluar");
}

// The code is 100000 plus id * 7919 modulo 900000, which keeps it at six digits: id 1 gives
// 107919, id 2 gives 115838. Asking again stores the same code once more, under the user name as
// it was sent.
FakeReply forgotPassword(FakeCloudState& s, const FakeCloudRequest& r) {
    const std::string username = text(r.json(), "username");
    FakeAccount* account = s.findAccount(username);
    if (!account) return errorReply(404, "Username tidak ditemukan", "NOT_FOUND");
    // Predictable per account, so a test can read it back from the state as well.
    s.otps[username] = std::to_string(100000 + account->id * 7919 % 900000);
    // The "e-mail" with the code: runs of the real program read it from here.
    std::fprintf(stderr, "rilo-fake-cloud: kode OTP untuk %s: %s\n", username.c_str(), s.otps[username].c_str());
    return okReply(nullptr, "Kode OTP telah dikirim ke email terdaftar");
}

FakeReply resetPassword(FakeCloudState& s, const FakeCloudRequest& r) {
    const json body = r.json();
    const std::string username = text(body, "username");
    const std::string otp = text(body, "otp");
    const std::string newPassword = text(body, "new_password");
    FakeAccount* account = s.findAccount(username);
    auto code = s.otps.find(username);
    // No such account, no code requested and a wrong code all get the same reply. The end() test
    // must precede the read of code->second.
    if (!account || code == s.otps.end() || code->second != otp)
        return errorReply(400, "Kode OTP salah atau sudah kedaluwarsa", "INVALID_OTP");
    // Checked after the code but before it is erased, so a password that is too short leaves the
    // code usable for another try.
    if (newPassword.size() < 6) return errorReply(400, "Password baru minimal 6 karakter", "WEAK_PASSWORD");
    account->password = newPassword;
    // A code works once; the next reset needs a new forgot_password call.
    s.otps.erase(code);
    return okReply(nullptr, "Password berhasil diubah, silakan masuk");
}

// The first failed check decides the reply: empty fields, then the e-mail, the password length and
// the taken name. Nothing is stored until all have passed, and no session is opened, so the client
// has to log in afterwards.
FakeReply registerShop(FakeCloudState& s, const FakeCloudRequest& r) {
    const json body = r.json();
    FakeAccount account;
    account.rentalName = text(body, "nama_rental");
    account.username = text(body, "username");
    account.email = text(body, "email");
    account.password = text(body, "password");
    account.whatsapp = text(body, "whatsapp");
    if (account.rentalName.empty() || account.username.empty() || account.email.empty() ||
        account.password.empty() || account.whatsapp.empty())
        return errorReply(400, "Semua kolom wajib diisi", "VALIDATION");
    if (account.email.find('@') == std::string::npos) return errorReply(400, "Format email tidak valid", "VALIDATION");
    if (account.password.size() < 6) return errorReply(400, "Password minimal 6 karakter", "VALIDATION");
    if (s.findAccount(account.username)) return errorReply(409, "Username sudah digunakan", "USERNAME_TAKEN");
    // Drawn only after the last check, so a refused sign-up uses up no id.
    account.id = s.nextId++;
    account.role = "admin";
    account.displayName = account.username;
    s.accounts.push_back(account);
    return okReply({{"id", account.id}}, "Pendaftaran berhasil, silakan masuk");
}

} // namespace

void installAuthEndpoints(FakeCloud& cloud) {
    cloud.withState([](FakeCloudState& s) { seedAccounts(s); });
    cloud.on("auth", "login", login);
    cloud.on("auth", "logout", logout);
    cloud.on("auth", "forgot_password", forgotPassword);
    cloud.on("auth", "reset_password", resetPassword);
    cloud.on("auth", "register", registerShop);
}
