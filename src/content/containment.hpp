#pragma once
// What the characters of a movie hold of each other to show. The player builds a clip's or a
// button's contents whenever it places one, so the movie is refused when that could never end or
// would exhaust the player: a character that holds itself, however deep; display objects nested
// more than maxNestingLevels deep (every level is a call deeper on the player's stack); a timeline
// or button that could hold more than maxDisplayObjects display objects at once (a few levels of
// copies multiply beyond any memory).

#include <vector>

#include "content/json_document.hpp"
#include "player/definitions.hpp"

namespace content {

inline constexpr int maxNestingLevels = 64;
inline constexpr long long maxDisplayObjects = 100000;

// One character shown by another's definition: a timeline's placement or a button's record.
struct Shown {
    player::CharacterId holder = 0;  // 0 for the main timeline
    player::CharacterId character = 0;
    // A placement: its depth on the holder's timeline, which holds one object at a time.
    // A button record: 0, and the number of states it shows in, each of which is an object.
    int depth = 0;
    int copies = 1;
    const JsonValue* place = nullptr;  // where the reference stands, for faults
};

// Throws a JsonFault at the first placement or record that closes a loop of characters holding
// each other, nests display objects too deep, or makes its holder hold too many at once. Every
// shown character must be defined in `movie`.
void checkContainment(const player::MovieDef& movie, const std::vector<Shown>& shown);

}  // namespace content
