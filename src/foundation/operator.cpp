/*
 * Turns the server's login reply into a signed-in operator and answers what that operator may do.
 * parseLogin checks the reply and hands its user object to parseOperator, which fills the role and
 * permission map that hasPermission reads later. A missing key or permission object grants
 * nothing.
 */
#include "foundation/operator.h"

#include <utility>

#include "foundation/safe_text.h"
Operator::Operator(Operator&& other) noexcept
    : id(other.id),
      username(std::move(other.username)),
      displayName(std::move(other.displayName)),
      role(std::move(other.role)),
      rentalName(std::move(other.rentalName)),
      photoUrl(std::move(other.photoUrl)),
      permissions(std::move(other.permissions)) {
    // A moved-from map is only promised to be valid, not empty, hence the explicit clear.
    other.permissions.clear();
}

Operator& Operator::operator=(Operator&& other) noexcept {
    // Without this check a self-move would reach the clear below and lose the operator's own
    // permissions.
    if (this == &other) return *this;
    id = other.id;
    username = std::move(other.username);
    displayName = std::move(other.displayName);
    role = std::move(other.role);
    rentalName = std::move(other.rentalName);
    photoUrl = std::move(other.photoUrl);
    permissions = std::move(other.permissions);
    other.permissions.clear();
    return *this;
}

bool Operator::isAdmin() const {
    return role == L"admin";
}

bool Operator::hasPermission(const char* key) const {
    if (isAdmin()) return true;
    // find builds a std::string from the key, which must not be null; an administrator has already
    // passed.
    if (!key) return false;
    auto it = permissions.find(key);
    return it != permissions.end() && it->second;
}

Operator parseOperator(const JsonValue& user) {
    Operator op;
    op.id = user.get("id").asInt64(0);
    op.username = user.get("username").asWString();
    // The names are only shown; the user name is also who the operator is, so it stays as sent.
    op.displayName = safeShownText(user.contains("nama_operator") ? user.get("nama_operator").asWString() : op.username);
    // A name of control characters only, such as "\n\t", is cleaned to nothing, so the user name
    // steps in.
    if (op.displayName.empty()) op.displayName = safeShownText(op.username);
    // A role that is present but empty stays empty: neither administrator nor employee.
    if (user.contains("role")) op.role = user.get("role").asWString();
    op.rentalName = safeShownText(user.get("nama_rental").asWString());
    op.photoUrl = user.get("foto_profil_url").asWString();
    const JsonValue& perms = user.get("operator_permissions");
    if (perms.isObject()) {
        for (const auto& [key, value] : perms.members) op.permissions[key] = value.asBool(false);
    }
    return op;
}

LoginResult parseLogin(const ApiResponse& response) {
    LoginResult r;
    r.message = response.message;
    r.code = response.code;
    if (!response.ok) return r;
    if (response.data.isObject()) {
        r.token = response.data.get("token").asWString();
        const JsonValue& user = response.data.get("user");
        // With a token but no user object, ok stays false while token is already filled, so
        // callers must test ok first.
        if (!r.token.empty() && user.isObject()) {
            r.user = parseOperator(user);
            r.ok = true;
            return r;
        }
    }
    // Replaces the message copied above, since the server reported success; code keeps the
    // server's value.
    r.message = L"Respons login dari server tidak lengkap.";
    return r;
}
