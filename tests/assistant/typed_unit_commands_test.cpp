// Typed stop and extend commands against shops whose unit names collide: every text either
// asks the TV page for exactly one unit (by id, named as listed) and exactly the minutes that
// were typed, or answers without asking for anything.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/unit_names.h"
#include "assistant/command_interpreter.h"
#include "assistant/recording_host.h"
#include "foundation/utf.h"

namespace {

// Gives the shared unit() helper's result an id, which the test below compares with the id in the
// request. Status and remaining time are the same for each unit, so within a shop only name, id
// and position tell units apart.
AssistantUnit listed(int64_t id, const wchar_t* name) {
    AssistantUnit u = unit(name, L"active", 3600);
    u.unitId = id;
    return u;
}

// PS 1 next to PS 12, a TV 1 next to them, VIP 1 and four racing rigs.
std::vector<AssistantUnit> mixedShop() {
    // Several names end in the same number, so the kind of unit has to decide: "tv 1" must give id
    // 3 although PS 1, VIP 1 and Racing Rig 1 end in 1 too. There is no TV 12 or TV 3 here, which
    // is what lets "tv 12" reach PS 12 (id 2) and "tv 3" reach Racing Rig 3 (id 7).
    return {listed(1, L"PS 1"),         listed(2, L"PS 12"),        listed(3, L"TV 1"),
            listed(4, L"VIP 1"),        listed(5, L"Racing Rig 1"), listed(6, L"Racing Rig 2"),
            listed(7, L"Racing Rig 3"), listed(8, L"Racing Rig 4"), listed(9, L"PS 2"),
            listed(10, L"PS 5")};
}

// TV 1 … TV 12 in name order, as a service that sorts by name lists them.
std::vector<AssistantUnit> tvShop() {
    // Position and number disagree on purpose: TV 2 is the fifth entry, and the second is TV 10.
    // Code that took the typed number as a place in the list would pick the wrong unit.
    const int order[] = {1, 10, 11, 12, 2, 3, 4, 5, 6, 7, 8, 9};
    std::vector<AssistantUnit> units;
    for (int n : order) {
        const std::wstring name = L"TV " + std::to_wstring(n);
        // The id is 100 plus the number in the name, so TV 2 is 102 and an expected id in the
        // table can be read back to its name.
        units.push_back(listed(100 + n, name.c_str()));
    }
    return units;
}

// Numbers inside the names.
std::vector<AssistantUnit> proShop() {
    // A bare "2" must give PS5 Pro 2 (id 23) and not Meja 2 Kiri, whose number is not at the end.
    // A bare "1" fits both Pro 1 names and has to be answered with the two candidates.
    return {listed(21, L"PS4 Pro 1"), listed(22, L"PS5 Pro 1"), listed(23, L"PS5 Pro 2"), listed(24, L"Meja 2 Kiri")};
}

// Picks the unit list for a row. The test compares against Mixed and Tvs and treats anything else
// as Pro, so a new shop needs its own branch there.
enum Shop { Mixed, Tvs, Pro };

// One typed text and its expected outcome. unitId selects which of the remaining fields are read:
// a request row needs action and minutes, a refusal row needs says. The fields that do not apply
// are left null or 0.
struct Case {
    Shop shop;
    const wchar_t* typed;
    int64_t unitId;        // 0: nothing may be asked of the TV page
    const wchar_t* action; // for a request
    int minutes;
    // Must not be null when unitId is 0, because it goes straight into wstring::find. Rows that
    // list candidates include the words before the first name and the closing full stop, so an
    // extra candidate at either end would fail the row.
    const wchar_t* says;   // for a refusal: a part of the answer
};

// Answer fragments shared by many rows: kFormat for a command whose amount or shape is not
// accepted, kMissing for a unit name that fits nothing in the shop.
const wchar_t* const kFormat = L"Format: ";
const wchar_t* const kMissing = L"tidak ditemukan";

// Minutes are the total typed: "1 jam 30 menit" is 60 + 30 = 90, and "12 jam" is 720. Length
// matters as well: 12 hours goes through at once, 13 hours must ask for a typed "ya" first, and 25
// hours is turned down with the 24-hour limit. When adding a row, take the id from the shop
// builders above.
const Case kCases[] = {
    // The wrong units of before.
    {Mixed, L"tambah 30 menit tv 1 untuk 2 jam", 0, nullptr, 0, kFormat},
    {Mixed, L"tambah 30 menit tv racing 2", 0, nullptr, 0, L"bisa berarti Racing Rig 2."},
    {Mixed, L"tambah 30 menit vip1", 4, L"extend", 30, nullptr},
    {Mixed, L"tambah 30 menit tv 1 2 orang", 0, nullptr, 0, L"bisa berarti TV 1."},
    {Mixed, L"tambah 30 menit TV 1", 3, L"extend", 30, nullptr},
    {Mixed, L"matikan tv 1", 3, L"stop", 0, nullptr},
    {Tvs, L"tambah 30 menit TV 2", 102, L"extend", 30, nullptr},
    {Tvs, L"matikan tv 2", 102, L"stop", 0, nullptr},
    // The wrong minutes of before.
    {Mixed, L"tambah 1 jam 30 menit ps 1", 1, L"extend", 90, nullptr},
    {Mixed, L"tambah 30-45 menit ps 5", 0, nullptr, 0, kFormat},
    {Mixed, L"tambah 2 x 15 menit ps 1", 0, nullptr, 0, kFormat},
    {Mixed, L"tambah 2x15 menit ps 1", 0, nullptr, 0, kFormat},
    {Mixed, L"tambah 30 atau 45 menit ps 1", 0, nullptr, 0, kFormat},
    {Mixed, L"tambah 1,5 jam ps 1", 0, nullptr, 0, kFormat},
    {Mixed, L"tambah 1 jam ps 1 30 menit", 0, nullptr, 0, kFormat},
    {Mixed, L"tambah 30 menit 45 menit ps 1", 0, nullptr, 0, kFormat},
    {Mixed, L"tambah 1 jam 75 menit ps 1", 0, nullptr, 0, kFormat},
    // More phrasings.
    {Mixed, L"tambah 30 menit ps 2", 9, L"extend", 30, nullptr},
    {Mixed, L"tambah 2 jam tv vip 1", 4, L"extend", 120, nullptr},
    {Mixed, L"extend 45 menit racing rig 3", 7, L"extend", 45, nullptr},
    {Mixed, L"extend 45 menit racing 3", 0, nullptr, 0, L"bisa berarti Racing Rig 3."},
    {Mixed, L"tambah 30 menit ps 12", 2, L"extend", 30, nullptr},
    {Mixed, L"tambah 30 menit PS12", 2, L"extend", 30, nullptr},
    {Mixed, L"tambah 30menit ps1", 1, L"extend", 30, nullptr},
    {Mixed, L"tambah ps 12 45 menit", 2, L"extend", 45, nullptr},
    {Mixed, L"TAMBAH 1 JAM PS 1", 1, L"extend", 60, nullptr},
    {Mixed, L"tambah 30 menit untuk ps 1", 1, L"extend", 30, nullptr},
    {Mixed, L"tambah 30 mnt ps 1", 1, L"extend", 30, nullptr},
    {Mixed, L"tambah 30 menit TV-1", 3, L"extend", 30, nullptr},
    {Mixed, L"tambah  30   menit   tv   1 ", 3, L"extend", 30, nullptr},
    {Mixed, L"tambah 30 menit tv1", 3, L"extend", 30, nullptr},
    {Mixed, L"tambah 45 menit racing rig 4", 8, L"extend", 45, nullptr},
    {Mixed, L"tambah 12 jam ps 1", 1, L"extend", 720, nullptr},
    // A bare number is the one name ending in it; "12" never stands for "1" or "2".
    {Mixed, L"tambah 30 menit 4", 8, L"extend", 30, nullptr},
    {Mixed, L"tambah 30 menit tv 12", 2, L"extend", 30, nullptr},
    {Mixed, L"tambah 30 menit unit 12", 2, L"extend", 30, nullptr},
    {Mixed, L"tambah 30 menit 1", 0, nullptr, 0, L"bisa berarti PS 1, TV 1, VIP 1 atau Racing Rig 1."},
    {Mixed, L"tambah 30 menit tv 3", 7, L"extend", 30, nullptr},
    // Typos and unknown names change nothing.
    {Mixed, L"tambah 30 menti ps 1", 0, nullptr, 0, kFormat},
    {Mixed, L"tamba 30 menit ps 1", 0, nullptr, 0, L"Perintah belum dikenali"},
    {Mixed, L"tambah 30 menit ps 99", 0, nullptr, 0, kMissing},
    {Mixed, L"tambah 30 menit ps", 0, nullptr, 0, L"bisa berarti PS 1, PS 12, PS 2 atau PS 5."},
    {Mixed, L"tambah 30 menit", 0, nullptr, 0, kFormat},
    {Mixed, L"tambah 13 jam ps 1", 0, nullptr, 0, L"Ketik \"ya\""},
    {Mixed, L"tambah 25 jam ps 1", 0, nullptr, 0, L"Paling lama 24 jam"},
    // Stops.
    {Mixed, L"matikan vip 1", 4, L"stop", 0, nullptr},
    {Mixed, L"stop racing rig 2", 6, L"stop", 0, nullptr},
    {Mixed, L"selesaikan tv 12", 2, L"stop", 0, nullptr},
    {Mixed, L"matikan ps 1 2", 0, nullptr, 0, L"bisa berarti PS 1 atau PS 2."},
    {Mixed, L"matikan vip", 0, nullptr, 0, L"bisa berarti VIP 1."},
    {Mixed, L"matikan tv 1 30 menit", 0, nullptr, 0, L"bisa berarti TV 1."},
    // Twelve TVs in name order.
    {Tvs, L"tambah 30 menit tv 1", 101, L"extend", 30, nullptr},
    {Tvs, L"tambah 15 menit 12", 112, L"extend", 15, nullptr},
    {Tvs, L"matikan 1", 101, L"stop", 0, nullptr},
    {Tvs, L"tambah 1 jam tv 10", 110, L"extend", 60, nullptr},
    {Tvs, L"tambah 30 menit tv 13", 0, nullptr, 0, kMissing},
    // Numbers inside names.
    {Pro, L"tambah 30 menit ps5 pro 2", 23, L"extend", 30, nullptr},
    {Pro, L"tambah 30 menit ps 5 pro 1", 22, L"extend", 30, nullptr},
    {Pro, L"tambah 30 menit 2", 23, L"extend", 30, nullptr},
    {Pro, L"matikan 1", 0, nullptr, 0, L"bisa berarti PS4 Pro 1 atau PS5 Pro 1."},
    {Pro, L"matikan meja 2 kiri", 24, L"stop", 0, nullptr},
    {Pro, L"tambah 20 menit meja2kiri", 24, L"extend", 20, nullptr},
};

// Runs each row through both halves of a command: runAssistantCommand works out a result from the
// host's inputs, then applyAssistantCommand carries it out on the host. Checking the recorded
// requests as well as the result catches a fault in either half.
TEST(TypedUnitCommands, OneExactUnitAndAmountOrNothing) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(toUtf8(c.typed));
        // A new host for each row keeps requests and a toast of one command from reaching the
        // next, which the size check of exactly 1 depends on.
        RecordingHost host;
        host.units = c.shop == Mixed ? mixedShop() : c.shop == Tvs ? tvShop() : proShop();
        const AssistantCommandResult r = runAssistantCommand(c.typed, assistantCommandInputs(host));
        applyAssistantCommand(r, host);
        if (c.unitId != 0) {
            // Has to be an ASSERT, since the next line indexes requests[0]. A failure here ends
            // the whole test, so later rows are not run; the trace above names the text that
            // stopped it.
            ASSERT_EQ(host.requests.size(), 1u) << toUtf8(r.answer);
            const AssistantTvRequest& q = host.requests[0];
            EXPECT_EQ(q.unitId, c.unitId);
            // The request must carry the name as the shop spells it, not as it was typed: "vip1"
            // has to arrive as "VIP 1".
            std::wstring listedName;
            for (const AssistantUnit& u : host.units)
                if (u.unitId == c.unitId) listedName = u.name;
            EXPECT_EQ(toUtf8(q.unitName), toUtf8(listedName));
            EXPECT_EQ(q.action, c.action);
            EXPECT_EQ(q.minutes, c.minutes);
            EXPECT_TRUE(r.answer.empty());
            EXPECT_TRUE(r.acted);
        } else {
            EXPECT_TRUE(host.requests.empty());
            // An empty host list alone would not show whether the result held a request that was
            // not applied, so the result is checked too.
            EXPECT_FALSE(r.tvRequest.has_value());
            EXPECT_NE(r.answer.find(c.says), std::wstring::npos) << toUtf8(r.answer);
            EXPECT_FALSE(r.acted);
        }
    }
}

// The host's units are left empty. Both commands must get the loading answer rather than a "not
// found", since no name can be judged yet. One host serves both, so the single check after the
// loop covers both.
TEST(TypedUnitCommands, AnEmptyUnitListAsksNothingOfTheTvPage) {
    RecordingHost host;
    for (const wchar_t* typed : {L"tambah 30 menit ps 1", L"matikan tv 1"}) {
        const AssistantCommandResult r = runAssistantCommand(typed, assistantCommandInputs(host));
        applyAssistantCommand(r, host);
        EXPECT_EQ(r.answer, L"Data unit masih dimuat. Coba lagi beberapa detik lagi, ya.");
    }
    EXPECT_TRUE(host.requests.empty());
}

TEST(UnitNames, KeysAndTheMatchRule) {
    // Keys are lower case, with a space wherever letters meet digits, hyphens and runs of spaces
    // reduced to one space, and leading zeros dropped, so "01" becomes "1".
    EXPECT_EQ(unitNameKey(L"VIP1"), L"vip 1");
    EXPECT_EQ(unitNameKey(L"  Racing-Rig  01 "), L"racing rig 1");
    EXPECT_EQ(unitNameKey(L"PS5Pro"), L"ps 5 pro");
    const std::vector<std::wstring> names = {L"PS 1", L"ps1", L"PS 12"};
    // Two units whose names differ only in spacing: neither is chosen.
    const UnitNameMatch twin = matchUnitName(L"ps 1", names);
    // Both "PS 1" and "ps1" have the key "ps 1". An index of -1 means no choice was made, and
    // candidates holds positions in names, here 0 and 1.
    EXPECT_EQ(twin.index, -1);
    EXPECT_EQ(twin.candidates, (std::vector<int>{0, 1}));
    EXPECT_EQ(matchUnitName(L"PS 012", names).index, 2);
    EXPECT_EQ(joinUnitCandidates({L"A"}), L"A");
    EXPECT_EQ(joinUnitCandidates({L"A", L"B", L"C"}), L"A, B atau C");
}

} // namespace
