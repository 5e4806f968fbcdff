/*
 * Drives one clip's timeline and keeps its display list and named instance fields in step with it.
 * Jumps and loop steps both go through moveTo: going forward it plays each frame's tags in turn,
 * and going back (or wrapping) it rebuilds the list by replaying from frame 1. In both cases it
 * then queues the script of the frame reached. jumpTo then asks the player to construct and script
 * this clip's subtree at once, nested inside the calling script. A loop step only queues, and the
 * player's loop runs what is due. Timeline children are made and dropped only through placeNew,
 * modifyAt and removeFromTimeline, which set and clear the instance fields.
 */
#include "movie_clip.hpp"

#include <algorithm>
#include <limits>

#include "errors.hpp"
#include "player.hpp"

namespace player {

MovieClip::MovieClip(Player& player, std::shared_ptr<const ClipDef> def, CharacterId character)
    : Sprite(player, DisplayKind::MovieClip), def_(std::move(def)), character_(character) {
    player.noteNewClip();
    if (!def_) {
        // A clip always has a timeline to stand on, even one made from nothing.
        static const ClipDef kEmpty{{FrameDef{}}};
        // The aliasing constructor with an empty owner gives a pointer that owns nothing, so no
        // clip ever frees the shared static timeline.
        def_ = std::shared_ptr<const ClipDef>(std::shared_ptr<const ClipDef>(), &kEmpty);
    }
}

// ---- scripts ------------------------------------------------------------------------

void MovieClip::addFrameScript(std::span<const FrameScriptArg> args) {
    // Example: {0, s} passes, while {0} or {0, s, 1} throws before anything is stored.
    if (args.size() < 2 || args.size() % 2 != 0) {
        throw ArgumentError("addFrameScript: the arguments must come in pairs of a frame index and a script");
    }
    // Every pair is checked before any is stored, so a bad pair late in the list leaves scripts_
    // exactly as it was.
    for (std::size_t i = 0; i < args.size(); i += 2) {
        if (!std::holds_alternative<int>(args[i]) || !std::holds_alternative<FrameScript>(args[i + 1])) {
            throw ArgumentError("addFrameScript: each pair must be a frame index followed by a script");
        }
    }
    for (std::size_t i = 0; i < args.size(); i += 2) {
        const int index = std::get<int>(args[i]);
        // INT_MAX is skipped because index + 1 would overflow int.
        if (index < 0 || index >= std::numeric_limits<int>::max()) {
            continue;  // no frame has that index
        }
        // Converts the 0-based index to the 1-based frame that scripts_ and currentFrame_ use:
        // index 0 is frame 1.
        const int frame = index + 1;
        const FrameScript& script = std::get<FrameScript>(args[i + 1]);
        if (script.call) {
            scripts_[frame] = script;
        } else {
            scripts_.erase(frame);  // an empty script takes the frame's script away
        }
    }
    // Whenever the frame the clip stands on has a script after a registration, that
    // script is due in the current loop: this is how a constructor's frame-1 script runs.
    if (frameScript(currentFrame_) != nullptr) {
        scriptQueued_ = true;
        player().noteQueuedScript();
    }
}

const FrameScript* MovieClip::frameScript(int frame) const {
    auto found = scripts_.find(frame);
    return found == scripts_.end() ? nullptr : &found->second;
}

void MovieClip::runConstructor() {
    if (constructed_) {
        return;
    }
    // The flag is set before construct() runs, so a jump made inside the constructor does not call
    // it a second time. That jump constructs its subtree, and this clip is part of that subtree.
    constructed_ = true;
    player().runGuarded([this] { construct(); });
}

void MovieClip::runQueuedScript() {
    if (!scriptQueued_) {
        return;
    }
    // Cleared before the call, so a script that registers the current frame's script again can
    // queue it without having the flag wiped afterward.
    scriptQueued_ = false;
    const FrameScript* script = frameScript(currentFrame_);
    if (script == nullptr || !script->call) {
        return;
    }
    // A copy: the script may replace itself while it runs.
    const std::function<void()> call = script->call;
    player().runGuarded(call);
}

// ---- jumps ----------------------------------------------------------------------------

void MovieClip::nextFrame() {
    if (currentFrame_ >= totalFrames()) {
        stop();
        return;
    }
    jumpTo(currentFrame_ + 1, false);
}

void MovieClip::prevFrame() {
    if (currentFrame_ <= 1) {
        stop();
        return;
    }
    jumpTo(currentFrame_ - 1, false);
}

void MovieClip::gotoAndPlay(int frame) {
    jumpTo(frame, true);
}
void MovieClip::gotoAndPlay(std::string_view label) {
    jumpTo(frameOfLabel(label), true);
}
void MovieClip::gotoAndStop(int frame) {
    jumpTo(frame, false);
}
void MovieClip::gotoAndStop(std::string_view label) {
    jumpTo(frameOfLabel(label), false);
}

int MovieClip::frameOfLabel(std::string_view label) const {
    const auto& frames = def_->frames;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        // Unlabelled frames are skipped and the first match wins. Example: a label on frames[2]
        // gives frame 3.
        if (frames[i].label && *frames[i].label == label) {
            return static_cast<int>(i) + 1;
        }
    }
    throw ArgumentError("Frame label " + std::string(label) + " not found");
}

void MovieClip::jumpTo(int frame, bool playAfterwards) {
    // Set before the early return, so gotoAndStop on the current frame still stops the clip.
    playing_ = playAfterwards;
    // max(1, ...) keeps the clamp range valid for a timeline with no frames. Example:
    // gotoAndPlay(99) on a 10-frame clip goes to 10, and 0 or below goes to 1.
    const int target = std::clamp(frame, 1, std::max(1, totalFrames()));
    if (target == currentFrame_) {
        return;  // already there: nothing is placed again and no script runs again
    }
    moveTo(target);
    // Only this clip's subtree is handled here, inside the calling script; the player limits how
    // deeply these calls nest.
    player().runConstructorsAndScripts(*this);
}

// ---- the playhead ----------------------------------------------------------------------

void MovieClip::enterFirstFrame() {
    currentFrame_ = 1;
    // withSounds is true, so frame 1's sounds start as soon as the clip is placed.
    applyFrame(1, true);
    queueScriptOfCurrentFrame();
}

void MovieClip::advancePlayhead() {
    if (!playing_ || totalFrames() <= 1) {
        return;
    }
    // From the last frame the step wraps to frame 1, which moveTo treats as a backward move and
    // handles by rebuilding.
    moveTo(currentFrame_ < totalFrames() ? currentFrame_ + 1 : 1);
}

void MovieClip::moveTo(int frame) {
    // Going forward, the cancelled placements are worked out only when more than one frame is
    // crossed. Example: a move from 2 to 5 checks frames 3 to 5.
    if (frame > currentFrame_) {
        // Frames passed on the way make nothing that the target frame no longer shows.
        const std::set<const PlaceTag*> gone = frame > currentFrame_ + 1
                                                   ? placementsGoneBy(currentFrame_ + 1, frame)
                                                   : std::set<const PlaceTag*>{};
        // Each crossed frame is applied in order, so removals and changes on skipped frames still
        // take effect, but only the target frame's sounds start.
        for (int next = currentFrame_ + 1; next <= frame; ++next) {
            currentFrame_ = next;
            applyFrame(next, next == frame, gone);
        }
    } else {
        // Tags cannot be played backward, so going back or wrapping rebuilds the display list from
        // frame 1.
        currentFrame_ = frame;
        rebuildTo(frame);
    }
    queueScriptOfCurrentFrame();
}

void MovieClip::queueScriptOfCurrentFrame() {
    // Whatever was queued for the frame the clip left is dropped: the script that runs
    // is the one of the frame the clip stands on.
    scriptQueued_ = frameScript(currentFrame_) != nullptr;
    if (scriptQueued_) {
        player().noteQueuedScript();
    }
}

std::set<const PlaceTag*> MovieClip::placementsGoneBy(int first, int last) const {
    std::set<const PlaceTag*> gone;
    std::set<int> settled;  // depths whose last change up to `last` has been met, walking back
    // Frames and their tags are both walked last to first, so the first tag met for a depth is its
    // final change in the range. The range is clamped to the frames that exist.
    for (int frame = std::min(last, totalFrames()); frame >= std::max(first, 1); --frame) {
        const auto& tags = def_->frames[static_cast<std::size_t>(frame - 1)].tags;
        for (auto tag = tags.rbegin(); tag != tags.rend(); ++tag) {
            if (const auto* place = std::get_if<PlaceTag>(&*tag); place != nullptr && place->character) {
                // A character placement at an already settled depth is replaced or removed later
                // in the range. Example: frame 3 places A at depth 5 and frame 4 places B there; B
                // settles 5, so A is gone. Tags without a character neither settle a depth nor
                // count.
                if (!settled.insert(place->depth).second) {
                    gone.insert(place);
                }
            } else if (const auto* remove = std::get_if<RemoveTag>(&*tag)) {
                // A removal settles its depth, so every earlier placement at that depth in the
                // range is gone.
                settled.insert(remove->depth);
            }
        }
    }
    return gone;
}

void MovieClip::applyFrame(int frame, bool withSounds, const std::set<const PlaceTag*>& gone) {
    if (frame < 1 || frame > totalFrames()) {
        return;
    }
    // Hold the definition: a script class may be defined while the frame plays.
    const std::shared_ptr<const ClipDef> def = def_;
    const FrameDef& frameDef = def->frames[static_cast<std::size_t>(frame - 1)];
    for (const FrameTag& tag : frameDef.tags) {
        // Links get their own first pass, so a placement later in the same frame already finds its
        // character's class when makeClip looks it up.
        if (const auto* link = std::get_if<LinkTag>(&tag)) {
            player().link(link->character, link->className);
        }
    }
    for (const FrameTag& tag : frameDef.tags) {
        if (const auto* place = std::get_if<PlaceTag>(&tag)) {
            // A gone placement still empties its depth, as the real placement would have done
            // before being replaced.
            if (gone.contains(place)) {
                removeFromTimeline(place->depth);
            } else if (place->character) {
                placeNew(*place, frame);
            } else {
                modifyAt(*place);
            }
        } else if (const auto* remove = std::get_if<RemoveTag>(&tag)) {
            removeFromTimeline(remove->depth);
        } else if (const auto* sound = std::get_if<StartSoundTag>(&tag)) {
            if (withSounds) {
                player().startSound(sound->sound);
            }
        }
    }
}

void MovieClip::startSoundsOf(int frame) {
    if (frame < 1 || frame > totalFrames()) {
        return;
    }
    const std::shared_ptr<const ClipDef> def = def_;
    for (const FrameTag& tag : def->frames[static_cast<std::size_t>(frame - 1)].tags) {
        if (const auto* sound = std::get_if<StartSoundTag>(&tag)) {
            player().startSound(sound->sound);
        }
    }
}

void MovieClip::rebuildTo(int frame) {
    const std::shared_ptr<const ClipDef> def = def_;
    // What each depth holds on `frame`, replaying the timeline from its start.
    struct Wanted {
        PlaceTag place;  // with every field the object takes
        int placedOnFrame = 0;
    };
    std::map<int, Wanted> wanted;
    // Replays frames 1 to `frame`. A character placement starts a fresh entry stamped with its
    // frame. A tag without a character merges its present fields into the entry and is ignored
    // when the depth is empty. A removal drops the depth.
    for (int f = 1; f <= frame; ++f) {
        for (const FrameTag& tag : def->frames[static_cast<std::size_t>(f - 1)].tags) {
            if (const auto* place = std::get_if<PlaceTag>(&tag)) {
                if (place->character) {
                    wanted[place->depth] = Wanted{*place, f};
                    continue;
                }
                auto found = wanted.find(place->depth);
                if (found == wanted.end()) {
                    continue;
                }
                // Example: frame 1 places X at depth 2 and frame 3 sets its alpha to 0.5, giving
                // wanted[2] = X, placedOnFrame 1, alpha 0.5.
                PlaceTag& merged = found->second.place;
                if (place->matrix)
                    merged.matrix = place->matrix;
                if (place->alpha)
                    merged.alpha = place->alpha;
                if (place->clipDepth)
                    merged.clipDepth = place->clipDepth;
                if (place->name)
                    merged.name = place->name;
            } else if (const auto* remove = std::get_if<RemoveTag>(&tag)) {
                wanted.erase(remove->depth);
            }
        }
    }
    // Only the target frame's links are made, before any placement below.
    for (const FrameTag& tag : def->frames[static_cast<std::size_t>(frame - 1)].tags) {
        if (const auto* link = std::get_if<LinkTag>(&tag)) {
            player().link(link->character, link->className);
        }
    }

    // Whatever the timeline placed differently goes; a script's own children stay.
    std::vector<int> kept;
    std::vector<int> stale;
    for (const auto& [depth, child] : children()) {
        const auto& origin = child->timelineOrigin();
        // A child with no timeline origin was added by a script, and it stays where it is.
        if (!origin) {
            continue;
        }
        auto found = wanted.find(depth);
        // A child is kept only when it came from the very same placement, with the same frame and
        // character. The same character placed again on a later frame counts as different.
        if (found != wanted.end() && found->second.placedOnFrame == origin->placedOnFrame &&
            found->second.place.character == origin->character) {
            kept.push_back(depth);
        } else {
            stale.push_back(depth);
        }
    }
    // Stale children go first, which clears their instance fields before anything new takes their
    // depths.
    for (const int depth : stale) {
        removeFromTimeline(depth);
    }
    for (const int depth : kept) {
        // Looked up again and skipped if the depth was emptied in the meantime.
        const auto found = children().find(depth);
        if (found == children().end()) {
            continue;
        }
        const DisplayObjectPtr object = found->second;
        const PlaceTag& place = wanted[depth].place;
        // A kept object is reset to the merged placement, which undoes a script's changes to its
        // matrix or alpha.
        setStandingFields(*object, place);
        if (place.name && *place.name != object->name()) {
            if (!object->name().empty()) {
                setInstanceField(object->name(), nullptr);
            }
            object->setName(*place.name);
        }
        if (!object->name().empty()) {
            setInstanceField(object->name(), object);
        }
    }
    // Wanted depths that are empty or held a stale object get a new instance. It is stamped with
    // the frame of its original placement, so a later rebuild can keep it.
    for (const auto& [depth, want] : wanted) {
        if (std::find(kept.begin(), kept.end(), depth) == kept.end()) {
            placeNew(want.place, want.placedOnFrame);
        }
    }
    // Only the target frame's sounds start, not those of the replayed frames.
    startSoundsOf(frame);
}

// ---- display-list changes made by the timeline -----------------------------------------

void MovieClip::setStandingFields(DisplayObject& object, const PlaceTag& tag) {
    // Absent fields fall back to identity and alpha 1, whereas modifyAt leaves absent fields
    // unchanged.
    object.setMatrix(tag.matrix.value_or(Matrix::identity()));
    object.setAlpha(tag.alpha.value_or(1.0));
    object.setClipDepth(tag.clipDepth);
}

void MovieClip::placeNew(const PlaceTag& tag, int frame) {
    if (!tag.character) {
        return;
    }
    const DisplayObjectPtr object = player().instantiate(*tag.character);
    if (!object) {
        return;  // an unknown character, or one that shows nothing (a sound)
    }
    setStandingFields(*object, tag);
    if (tag.name) {
        object->setName(*tag.name);
    }
    // rebuildTo compares this origin to decide whether the object survives a backward move.
    object->setTimelineOrigin({frame, *tag.character});
    // Empties the depth, and clears the old occupant's instance field, before the new object goes
    // in.
    removeFromTimeline(tag.depth);
    placeChild(tag.depth, object);
    if (!object->name().empty()) {
        setInstanceField(object->name(), object);
    }
    if (object->kind() == DisplayKind::MovieClip) {
        // A child clip enters frame 1 at once, placing its own children in turn; its constructor
        // waits for the player's pass.
        static_cast<MovieClip&>(*object).enterFirstFrame();
    }
}

void MovieClip::modifyAt(const PlaceTag& tag) {
    const auto found = children().find(tag.depth);
    if (found == children().end()) {
        return;
    }
    const DisplayObjectPtr object = found->second;
    // Only the fields the tag carries change; the rest keep their current values.
    if (tag.matrix) {
        object->setMatrix(*tag.matrix);
    }
    if (tag.alpha) {
        object->setAlpha(*tag.alpha);
    }
    if (tag.clipDepth) {
        object->setClipDepth(tag.clipDepth);
    }
    // On a rename the old name's field is cleared before the new one is set.
    if (tag.name && *tag.name != object->name()) {
        if (!object->name().empty()) {
            setInstanceField(object->name(), nullptr);
        }
        object->setName(*tag.name);
        setInstanceField(object->name(), object);
    }
}

void MovieClip::removeFromTimeline(int depth) {
    const DisplayObjectPtr removed = removeChildAt(depth);
    // An empty depth gives null here and nothing changes.
    if (removed && !removed->name().empty()) {
        setInstanceField(removed->name(), nullptr);
    }
}

}  // namespace player
