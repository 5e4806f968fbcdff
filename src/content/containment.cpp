/*
 * Groups every Shown reference by its holder, then walks the holders depth first, the characters
 * first and the main timeline last. Each character gets an Extent, its nesting levels and the
 * display objects it can hold at once, only after every character it shows has one. A reference
 * back to a character still on the walk's path closes a loop and throws at that reference. A
 * holder whose extent passes maxNestingLevels or maxDisplayObjects throws at the part that crosses
 * the limit.
 */
#include "content/containment.hpp"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <variant>

#include "content/json_reading.hpp"

namespace content {
namespace {

using player::CharacterId;

// How deep a character's display objects nest, and how many it can hold at once, itself counted.
struct Extent {
    int levels = 1;
    long long objects = 1;
};

// Holder 0 is the main timeline, as Shown numbers it.
std::string holderName(CharacterId holder) {
    return holder == 0 ? "the main timeline" : "character " + std::to_string(holder);
}

class ContainmentCheck {
  public:
    // Keeps pointers into `shown`, which must outlive the check; within a holder, parts keep their
    // given order, and that order decides which reference a fault is reported at.
    ContainmentCheck(const player::MovieDef& movie, const std::vector<Shown>& shown) : movie_(movie) {
        for (const Shown& part : shown) {
            contents_[part.holder].push_back(&part);
        }
    }

    void run() {
        // The main timeline last: nothing shows it, so a loop is met, and named, from the
        // lowest character on it.
        for (const auto& [holder, parts] : contents_) {
            if (holder != 0) {
                visitFrom(holder);
            }
        }
        visitFrom(0);
    }

  private:
    // One character on the walk's path, and the index of the next of its shown parts to visit.
    struct Step {
        CharacterId id;
        std::size_t next = 0;
    };

    // Depth first with a stack of its own, so that a long chain cannot exhaust the real one; a
    // character's extent is worked out once everything it shows has one.
    void visitFrom(CharacterId start) {
        // extents_ is also the visited set: a character with an extent has been checked, along
        // with everything below it.
        if (extents_.contains(start)) {
            return;
        }
        std::vector<Step> path{{start}};
        std::set<CharacterId> onPath{start};
        while (!path.empty()) {
            const CharacterId id = path.back().id;
            const auto held = contents_.find(id);
            // With nothing left to visit, every child already has an extent, so this character's
            // can be worked out before it leaves the path.
            if (held == contents_.end() || path.back().next == held->second.size()) {
                extents_.emplace(id, extentOf(id));
                onPath.erase(id);
                path.pop_back();
                continue;
            }
            const Shown& part = *held->second[path.back().next++];
            // failAt throws, so the walk ends at the first loop found.
            if (onPath.contains(part.character)) {
                failAt(*part.place, cycleThrough(path, part.character));
            }
            // A child already reached through another holder is not walked again, and its extent
            // is reused.
            if (!extents_.contains(part.character)) {
                onPath.insert(part.character);
                path.push_back({part.character});
            }
        }
    }

    Extent extentOf(CharacterId id) const {
        Extent extent;
        if (const player::CharacterDef* def = movie_.find(id);
            def != nullptr && std::holds_alternative<player::ButtonDef>(*def)) {
            extent.objects += 4;  // the button's four states
        }
        const auto held = contents_.find(id);
        if (held == contents_.end()) {
            return extent;
        }
        std::map<int, long long> largestAtDepth;
        for (const Shown* part : held->second) {
            const Extent& inner = extents_.at(part->character);
            if (inner.levels + 1 > maxNestingLevels) {
                failAt(*part->place, "showing character " + std::to_string(part->character) +
                                         " here nests display objects " + std::to_string(inner.levels + 1) +
                                         " levels deep (at most " + std::to_string(maxNestingLevels) + ")");
            }
            extent.levels = std::max(extent.levels, inner.levels + 1);
            // Depth 0 is a button record: each state it shows in is a separate object, so the
            // inner count is multiplied by the copies.
            if (part->depth == 0) {
                extent.objects += part->copies * inner.objects;
            } else {
                // A depth holds one object at a time: the largest ever placed there counts.
                long long& largest = largestAtDepth[part->depth];
                // For example, a character of 3 objects placed at depth 5 and later one of 7 there
                // add 3 and then 4, so the depth counts 7, not 10.
                if (inner.objects > largest) {
                    extent.objects += inner.objects - largest;
                    largest = inner.objects;
                }
            }
            // Checked after each part, so the fault names the reference that crosses the limit.
            if (extent.objects > maxDisplayObjects) {
                failAt(*part->place, holderName(id) + " would hold " + std::to_string(extent.objects) +
                                         " display objects at once (at most " +
                                         std::to_string(maxDisplayObjects) + ")");
            }
        }
        return extent;
    }

    // Starts at the repeated character's step on the path: with path 0, 3, 5, 7 and 3 repeated, it
    // gives 3 -> 5 -> 7 -> 3. After ten ids the chain ends in " -> ..." and the closing id is left
    // out.
    static std::string cycleThrough(const std::vector<Step>& path, CharacterId repeated) {
        auto step =
            std::find_if(path.begin(), path.end(), [repeated](const Step& s) { return s.id == repeated; });
        std::string chain;
        int shown = 0;
        for (; step != path.end(); ++step) {
            if (++shown > 10) {
                chain += " -> ...";
                break;
            }
            chain += std::to_string(step->id) + " -> ";
        }
        if (shown <= 10) {
            chain += std::to_string(repeated);
        }
        return "character " + std::to_string(repeated) + " contains itself: " + chain;
    }

    const player::MovieDef& movie_;
    std::map<CharacterId, std::vector<const Shown*>> contents_;
    std::map<CharacterId, Extent> extents_;
};

}  // namespace

void checkContainment(const player::MovieDef& movie, const std::vector<Shown>& shown) {
    ContainmentCheck(movie, shown).run();
}

}  // namespace content
