// The operator permissions the shop's owner hands to the employee role: one fixed table of
// fourteen keys (title, description, the value an employee starts with), the editor map the
// profile page keeps, and the body of its save request.
#pragma once
#include <cstddef>

#include "foundation/json_value.h"
#include "foundation/operator.h"

struct PermissionDef {
    const char* key;
    const wchar_t* title;
    const wchar_t* description;
    bool employeeDefault;
};

inline constexpr size_t kPermissionCount = 14;
// The rows of the editor and the members of the save body, in this order.
const PermissionDef* permissionTable();

// Every table key with its employee default.
PermissionMap defaultPermissionEditor();
// Every table key with the operator's value where the operator's map has the key, else its
// default; keys outside the table are dropped (unsaved edits go with them).
PermissionMap permissionEditorFor(const PermissionMap& operatorPermissions);
// A reply's `operator_permissions`: when it is an object each member sets its key (lenient
// bool); anything else changes nothing.
void applyPermissionReply(PermissionMap& editor, const JsonValue& permissions);
// The save body: one bool member per table key, in table order (a key missing from the
// editor is inserted as false); keys outside the table are never sent.
JsonValue permissionSaveBody(PermissionMap& editor);
