// The module catalogue: the fixed table of the seventeen administration and customer
// modules, one `ModuleDef` each, complete enough for the generic module page to list, edit
// and delete a module's records without code of its own. The shell reads the same table
// (its sidebar, badges, top bar and screen factory) through registerModuleCatalog.
//
// Index: ModuleDef · the catalogue and its readers · who may change a module · row texts
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/json_value.h"
#include "foundation/number_input.h"
#include "foundation/operator.h"
#include "foundation/shop_rights.h"
#include "ui/renderer.h"
#include "ui/ui_kit.h"

enum FieldKind : int {
    FieldText = 0,
    FieldNumber = 1,    // sent as a JSON number
    FieldPassword = 2,  // masked input
};

// A plain record; every text is a literal of the table. Slots past a count hold "" and
// kind Text.
struct ModuleDef {
    const wchar_t* title = L"";
    const wchar_t* subtitle = L"";
    int icon = IconTv;
    Color accent;
    const char* endpoint = "";
    int paramCount = 0;
    const char* paramKeys[3] = {"", "", ""};
    const char* paramValues[3] = {"", "", ""};
    const char* listKey = "";  // "" = the reply's data is the record array itself
    const char* titleKey = "";
    const char* subtitleKey = "";
    const char* amountKey = "";
    const char* statusKey = "";
    int extraCount = 0;
    const char* extraKeys[3] = {"", "", ""};
    const wchar_t* extraLabels[3] = {L"", L"", L""};
    const char* createAction = "";  // "" = no add/edit form
    const char* updateAction = "";  // "" = the create action updates too
    bool idInQuery = false;         // updates and deletes carry "id" in the query
    const char* deleteAction = "";  // "" = no delete online
    int fieldCount = 0;
    const wchar_t* fieldLabels[6] = {L"", L"", L"", L"", L"", L""};
    const char* fieldKeys[6] = {"", "", "", "", "", ""};
    FieldKind fieldKinds[6] = {FieldText, FieldText, FieldText, FieldText, FieldText, FieldText};
    // For a Number field: the kind of number it holds (how it is read and shown) and whether
    // it may be left empty (sent as 0 then).
    NumberKind numberKinds[6] = {NumberKind::Quantity, NumberKind::Quantity, NumberKind::Quantity,
                                 NumberKind::Quantity, NumberKind::Quantity, NumberKind::Quantity};
    bool numberRequired[6] = {false, false, false, false, false, false};
};

inline constexpr int kModuleCount = 17;

// The seventeen entries in their fixed order, built on first use; the same list on every call.
const std::vector<ModuleDef>& moduleCatalog();
// The entry at `index` clamped to the catalogue (below 0 gives the first, past the end the last).
const ModuleDef& moduleAt(int index);
// Hands the shell the title, subtitle, icon and accent of every entry (start-up, and tests
// that open module pages).
void registerModuleCatalog();

// The action that changing a module's records is (foundation/shop_rights.h), by exact title;
// false for a module anyone may change.
bool moduleAction(const std::wstring& title, ShopAction& action);
// The right that gates changing a module, by exact title: a permission key, "admin" for the
// owner's modules, "" = no gate.
std::string permissionKeyForModule(const std::wstring& title);
// Whether the operator may change the module's records (and run its row actions). The
// Operator module holds accounts, roles and passwords: only an administrator changes it,
// whatever rights an employee was given. Every other module follows its permission key.
bool moduleEditAllowed(const Operator& op, const std::wstring& title);
// Whether the module's list may be loaded at all: the activity log shows what every cashier
// and the owner did, so it needs its viewing right; every other module may be read.
bool moduleViewAllowed(const Operator& op, const std::wstring& title);

// The number kind of a Number field given the form's texts: the voucher's value is rupiah, a
// percent or minutes after its "tipe" field; every other field has the kind of the table.
NumberKind fieldNumberKind(const ModuleDef& m, int field, const std::wstring& voucherType);
// A Number field's member as its form shows it: the form readNumber reads back, so an edit
// saved unchanged sends what was loaded. A whole number (or a string of one, as some replies
// send them) is written by numberFieldText; anything else keeps its text, to be refused on
// saving rather than silently changed.
std::wstring numberMemberText(const JsonValue& object, const char* key, NumberKind kind);

// A member for display: a string as its text, a number grouped (1500 -> "1.500", truncated
// toward zero), a bool "ya"/"tidak", anything else (and an empty or absent key) "".
std::wstring jsonText(const JsonValue& object, const char* key);
// The first member, in order, that is a non-empty string other than "0"; "" otherwise.
std::wstring firstTextMember(const JsonValue& object);
