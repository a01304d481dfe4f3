// The operator record and the login reply: what each shape of reply yields, and who may do what.
#include <gtest/gtest.h>

#include "foundation/operator.h"

namespace {

// Wraps a JSON text as the data of a successful reply, so a login that fails on it fails because
// of the data and not the envelope.
ApiResponse okReply(const std::string& dataJson) {
    ApiResponse r;
    r.ok = true;
    r.httpStatus = 200;
    r.message = L"Login berhasil";
    r.data = JsonValue::parse(dataJson);
    return r;
}

// The argument is pasted in unquoted as the value of "user", so it must be a complete JSON value.
// The token is fixed at "abc", which leaves the user record as the thing under test.
LoginResult loginWithUser(const std::string& userJson) {
    return parseLogin(okReply(R"({"token":"abc","user":)" + userJson + "}"));
}

TEST(OperatorTest, DefaultOperatorIsAnEmployeeWithoutPermissions) {
    Operator op;
    EXPECT_EQ(op.id, 0);
    EXPECT_EQ(op.role, L"pegawai");
    EXPECT_TRUE(op.username.empty());
    EXPECT_TRUE(op.permissions.empty());
    EXPECT_FALSE(op.isAdmin());
    // A key with no entry in the map is a denial.
    EXPECT_FALSE(op.hasPermission("kontrol_manual_tv"));

    // A result nobody filled in must not pass for a login, and its embedded operator carries the
    // same defaults as above.
    LoginResult empty;
    EXPECT_FALSE(empty.ok);
    EXPECT_EQ(empty.user.role, L"pegawai");
}

TEST(OperatorTest, UserFieldsAreReadLeniently) {
    struct Case {
        const char* user;
        int64_t id;
        std::wstring displayName;
        std::wstring role;
    };
    // Ids are converted where possible: "42" and 42.9 give 42, true gives 1, while "abc" and [1]
    // give 0. A missing, null or empty nama_operator falls back to the username. A missing role
    // becomes pegawai, but a role that is present as null or "" stays empty.
    const Case cases[] = {
        {R"({"id":"42","username":"sari","nama_operator":"Sari W"})", 42, L"Sari W", L"pegawai"},
        {R"({"id":42.9,"username":"sari"})", 42, L"sari", L"pegawai"},
        {R"({"id":"abc","username":"sari","nama_operator":""})", 0, L"sari", L"pegawai"},
        {R"({"username":"sari","nama_operator":null,"role":"admin"})", 0, L"sari", L"admin"},
        {R"({"id":true,"username":"sari","role":""})", 1, L"sari", L""},
        {R"({"id":[1],"username":"sari","role":null})", 0, L"sari", L""},
        {R"({"id":-7,"username":"sari","role":"kasir senior"})", -7, L"sari", L"kasir senior"},
    };
    for (const Case& c : cases) {
        LoginResult r = loginWithUser(c.user);
        ASSERT_TRUE(r.ok) << c.user;
        EXPECT_EQ(r.user.id, c.id) << c.user;
        EXPECT_EQ(r.user.username, L"sari") << c.user;
        EXPECT_EQ(r.user.displayName, c.displayName) << c.user;
        EXPECT_EQ(r.user.role, c.role) << c.user;
    }

    LoginResult full = loginWithUser(R"({"id":5,"username":"budi","nama_operator":"Budi","role":"pegawai",
        "nama_rental":"Rilo \u00c9lite","foto_profil_url":"https://cdn.rilo.invalid/b.jpg"})");
    EXPECT_EQ(full.token, L"abc");
    EXPECT_EQ(full.user.rentalName, L"Rilo \u00c9lite");
    EXPECT_EQ(full.user.photoUrl, L"https://cdn.rilo.invalid/b.jpg");
    // On success the message is the one from the envelope that okReply built.
    EXPECT_EQ(full.message, L"Login berhasil");
}

TEST(OperatorTest, PermissionsFollowTheMapUnlessTheRoleIsExactlyAdmin) {
    // Covers words, numbers, null and a repeated key in one map. "YES" and 1 grant; 0, "nanti" and
    // null deny.
    LoginResult staff = loginWithUser(
        R"({"username":"sari","operator_permissions":{"hapus_riwayat":"ya","kelola_fnb":0,"lihat":"YES",
            "ubah":"nanti","atur":1,"x":null,"hapus_riwayat":false}})");
    ASSERT_TRUE(staff.ok);
    // A later entry for the same key wins.
    EXPECT_FALSE(staff.user.hasPermission("hapus_riwayat"));
    EXPECT_FALSE(staff.user.hasPermission("kelola_fnb"));
    EXPECT_TRUE(staff.user.hasPermission("lihat"));
    EXPECT_FALSE(staff.user.hasPermission("ubah"));
    EXPECT_TRUE(staff.user.hasPermission("atur"));
    EXPECT_FALSE(staff.user.hasPermission("x"));
    EXPECT_FALSE(staff.user.hasPermission("tidak_ada"));
    // Seven entries with six distinct keys: the repeated hapus_riwayat takes one place, and denied
    // permissions are stored too.
    EXPECT_EQ(staff.user.permissions.size(), 6u);

    // The same "ya" without a later duplicate grants, which shows that the denial above came from
    // the second entry and not from the word.
    LoginResult yes = loginWithUser(R"({"username":"a","operator_permissions":{"hapus_riwayat":"ya","kelola_fnb":0}})");
    EXPECT_TRUE(yes.user.hasPermission("hapus_riwayat"));
    EXPECT_FALSE(yes.user.hasPermission("kelola_fnb"));

    // For an admin the map is not decisive: an explicit false is overruled and a key that appears
    // nowhere is granted.
    LoginResult admin = loginWithUser(R"({"username":"o","role":"admin","operator_permissions":{"kontrol_manual_tv":false}})");
    EXPECT_TRUE(admin.user.isAdmin());
    EXPECT_TRUE(admin.user.hasPermission("kontrol_manual_tv"));
    EXPECT_TRUE(admin.user.hasPermission("apa_saja"));

    // The role is compared with its case, so "Admin" falls back to the map like any other role.
    LoginResult shouting = loginWithUser(R"({"username":"o","role":"Admin","operator_permissions":{"kelola_fnb":true}})");
    EXPECT_FALSE(shouting.user.isAdmin());
    EXPECT_TRUE(shouting.user.hasPermission("kelola_fnb"));
    EXPECT_FALSE(shouting.user.hasPermission("kontrol_manual_tv"));

    // An array holds names but no values, so it grants nothing, even for the name it lists.
    LoginResult asArray = loginWithUser(R"({"username":"o","operator_permissions":["kelola_fnb"]})");
    EXPECT_TRUE(asArray.user.permissions.empty());
    EXPECT_FALSE(asArray.user.hasPermission("kelola_fnb"));
}

TEST(OperatorTest, LoginNeedsASuccessfulEnvelopeATokenAndAUserObject) {
    // The data holds a usable token and user on purpose: the envelope must decide, and the token
    // must not come through from a refused reply.
    ApiResponse refused;
    refused.httpStatus = 401;
    refused.message = L"Username atau password salah";
    refused.code = L"INVALID_CREDENTIALS";
    refused.data = JsonValue::parse(R"({"token":"abc","user":{"username":"x"}})");
    LoginResult r = parseLogin(refused);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, L"Username atau password salah");
    EXPECT_EQ(r.code, L"INVALID_CREDENTIALS");
    EXPECT_TRUE(r.token.empty());

    const std::wstring incomplete = L"Respons login dari server tidak lengkap.";
    // Each envelope is successful but lacks a non-empty token or a user object. The message must
    // then change from "Login berhasil" to the incomplete one, while the code is passed on as it
    // came.
    for (const char* data : {R"({"token":"","user":{"username":"x"}})", R"({"token":"abc"})",
                             R"({"token":"abc","user":"x"})", R"({"token":null,"user":{}})", R"([1])", "null"}) {
        ApiResponse response = okReply(data);
        response.code = L"C1";
        LoginResult bad = parseLogin(response);
        EXPECT_FALSE(bad.ok) << data;
        EXPECT_EQ(bad.message, incomplete) << data;
        EXPECT_EQ(bad.code, L"C1") << data;
    }

    // A token sent as a number is taken as its digits.
    LoginResult numeric = parseLogin(okReply(R"({"token":123456,"user":{"username":"x"}})"));
    EXPECT_TRUE(numeric.ok);
    EXPECT_EQ(numeric.token, L"123456");
}

TEST(OperatorTest, CopyKeepsBothMapsMoveLeavesTheSourceEmpty) {
    Operator a;
    a.username = L"sari";
    a.role = L"admin";
    a.permissions["kelola_fnb"] = true;

    Operator copy;
    // Assignment into an existing record, not construction. The size check on the source shows
    // that copying left its map in place.
    copy = a;
    EXPECT_EQ(copy.permissions, a.permissions);
    EXPECT_EQ(a.permissions.size(), 1u);

    Operator moved;
    moved = std::move(a);
    EXPECT_EQ(moved.username, L"sari");
    EXPECT_EQ(moved.permissions.size(), 1u);
    // The standard leaves a moved-from container valid but unspecified, so this check holds the
    // record to more than a plain member-wise move is bound to give.
    EXPECT_TRUE(a.permissions.empty());  // NOLINT(bugprone-use-after-move): the record promises it

    // Signing out: a default-made operator moved in.
    moved = Operator();
    // The record held the admin role and one permission until now; neither may outlast the
    // sign-out.
    EXPECT_EQ(moved.role, L"pegawai");
    EXPECT_TRUE(moved.username.empty());
    EXPECT_TRUE(moved.permissions.empty());
}

} // namespace
