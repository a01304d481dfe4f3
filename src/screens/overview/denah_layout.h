// The floor plan's stored card places: the map from unit id to a normalised position, the
// file denah.json that keeps it on this PC (shared by every account signed in here), the
// default grid for units without a place, and the rule that turns a dropped card into a
// position. Pure functions apart from the two file operations; DenahScreen owns the map.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "ui/ui_kit.h"

// Unit id -> top-left corner of its card, both coordinates in 0..1 over the placement area.
// Ordered, so the file lists the units in ascending id order.
using DenahLayout = std::map<int64_t, Vec2>;

// A card on the plan is this big (logical pixels).
inline constexpr float kDenahCardWidth = 176;
inline constexpr float kDenahCardHeight = 120;
// A file this large or larger is not ours and is not read.
inline constexpr int64_t kDenahFileLimit = 262144;

// <data folder>/denah.json, with the folder created; empty when there is no data folder.
std::string denahFilePath();

// The file's text read into a layout. Anything but an object gives an empty layout; a
// member whose value is not a text of two finite numbers is skipped, the rest still count.
DenahLayout parseDenahLayout(std::string_view text);
// The compact JSON object the file holds: {"<id>":"x,y",...}, four decimals, ascending ids.
std::string denahLayoutText(const DenahLayout& layout);

// Reads the file; an empty layout when it is missing, unreadable, empty, too large or not
// ours. Never reports anything: a plan without a stored layout simply uses the grid.
DenahLayout loadDenahLayout(const std::string& path);
// Replaces the file atomically (a crash mid-write never leaves half a layout); false when
// it could not be written.
bool saveDenahLayout(const std::string& path, const DenahLayout& layout);

// Where the card of the unit at `index` of `count` listed units sits when it has no
// stored place: up to five columns spanning the placement area, rows 150 px apart (closer
// when they would not fit in `usableHeight`).
Vec2 denahGridPosition(int index, int count, float usableHeight);
// The normalised place of a card whose top-left corner the pointer at `p`, held `grab`
// into the card, puts inside the panel `mapRect`; clamped to the placement area.
Vec2 denahDropPosition(const Rect& mapRect, Vec2 p, Vec2 grab);
// The card's top-left corner on the panel for a normalised position.
Vec2 denahCardCorner(const Rect& mapRect, float usableHeight, Vec2 position);
