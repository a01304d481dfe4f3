// Which unit a typed name means. Every page that takes a unit's name from the keyboard (the
// assistant's commands and questions, requests left for the TV page) asks this one rule, so
// "tv 1" can never mean one unit on one page and another unit on the next.
//
// The rule, on keys (lower case, words split at blanks and punctuation and between letters
// and digits, so "VIP1", "vip 1" and "Vip-1" are all "vip 1"):
//   1. the unit whose key equals the typed key;
//   2. the same after a leading "tv" or "unit", which cashiers type in front of any name;
//   3. a bare number: the unit whose name ends in that number ("2" is "TV 2", never "TV 12").
// A text that names no unit, or several, or carries words no name has, means none: the
// caller answers with the candidates and changes nothing.
#pragma once
#include <string>
#include <vector>

struct UnitNameMatch {
    int index = -1;               // the one unit meant, -1 when none
    std::vector<int> candidates;  // when none: the units the text may have meant, list order
};

// Lower case, words split at blanks and punctuation and between letters and digits, joined
// by one blank; leading zeros of a number dropped ("PS 01" is "ps 1").
std::wstring unitNameKey(const std::wstring& name);

// `names` in list order. At most 8 candidates.
UnitNameMatch matchUnitName(const std::wstring& typed, const std::vector<std::wstring>& names);

// "PS 1, VIP 1 atau Racing Rig 1" for the answer that asks which one was meant.
std::wstring joinUnitCandidates(const std::vector<std::wstring>& names);
