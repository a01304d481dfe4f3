// The signed-in operator (cashier or shop owner) and the decoding of the login reply.
#pragma once
#include <cstdint>
#include <map>
#include <string>

#include "foundation/api_client.h"
#include "foundation/json_value.h"

// Permission key (UTF-8, exactly as the server sent it) -> allowed.
using PermissionMap = std::map<std::string, bool>;

struct Operator {
    int64_t id = 0;
    std::wstring username;
    std::wstring displayName;
    std::wstring role = L"pegawai";
    std::wstring rentalName;
    std::wstring photoUrl;
    PermissionMap permissions;

    Operator() = default;
    Operator(const Operator&) = default;
    Operator& operator=(const Operator&) = default;
    Operator(Operator&& other) noexcept;
    // Takes over the source's map and leaves it empty.
    Operator& operator=(Operator&& other) noexcept;

    // The administrator may do everything; anyone else only what the map allows.
    bool hasPermission(const char* key) const;
    bool isAdmin() const;
};

struct LoginResult {
    bool ok = false;
    std::wstring token;
    Operator user;
    std::wstring message;
    std::wstring code;
};

Operator parseOperator(const JsonValue& user);
LoginResult parseLogin(const ApiResponse& response);
