#pragma once
// A sprite with a timeline. The playhead moves one frame per loop while the clip
// plays; jumps move it at once. A script class linked to the clip's character derives
// from MovieClip: its constructor body is construct(), which the player calls in the
// constructor step of the loop (or of the jump) that placed the clip.

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "definitions.hpp"
#include "display_object_container.hpp"

namespace player {

// A frame script: a method bound to its clip, called with no arguments.
struct FrameScript {
    std::string name;
    std::function<void()> call;
};

template <typename Object>
FrameScript bindFrameScript(Object* object, void (Object::*method)(), std::string name) {
    return {std::move(name), [object, method] { (object->*method)(); }};
}

// One argument of addFrameScript: a 0-based frame index or a script.
using FrameScriptArg = std::variant<int, FrameScript>;

class MovieClip : public Sprite {
  public:
    MovieClip(Player& player, std::shared_ptr<const ClipDef> def, CharacterId character);

    const ClipDef& definition() const { return *def_; }
    CharacterId character() const { return character_; }

    // The body of the script class's constructor; the plain MovieClip has none. The
    // player calls it once, after the clip has been placed and before any of its
    // frame scripts runs.
    virtual void construct() {}
    bool constructed() const { return constructed_; }

    // Named instances placed on this clip's timeline are stored in the field of the
    // same name before the frame's script runs, and set to null when removed. A plain
    // clip keeps no such fields.
    virtual void setInstanceField(std::string_view /*name*/, const DisplayObjectPtr& /*instance*/) {}

    // ---- the timeline operations the scripts call ------------------------------------
    // Pairs of a 0-based frame index and a script; throws ArgumentError on an odd count,
    // fewer than two arguments or a pair of the wrong types, keeping none of the pairs.
    // When, after the registration, the frame the playhead stands on has a script, that
    // script is queued to run in the current loop. An empty script removes the frame's.
    void addFrameScript(std::span<const FrameScriptArg> args);
    void addFrameScript(std::initializer_list<FrameScriptArg> args) {
        addFrameScript(std::span<const FrameScriptArg>(args.begin(), args.size()));
    }
    void play() { playing_ = true; }
    void stop() { playing_ = false; }
    // Each jump moves the playhead at once, makes the target frame's display-list
    // changes, starts its sounds, and runs the constructors of the clips it placed and
    // the frame scripts due before returning. nextFrame and prevFrame leave the clip
    // stopped; at the last (first) frame they do nothing but stop.
    void nextFrame();
    void prevFrame();
    // Frame numbers are 1-based and clamped to the timeline; an unknown label throws ArgumentError.
    void gotoAndPlay(int frame);
    void gotoAndPlay(std::string_view label);
    void gotoAndStop(int frame);
    void gotoAndStop(std::string_view label);

    int currentFrame() const { return currentFrame_; }  // 1-based
    int totalFrames() const { return def_->frameCount(); }
    bool isPlaying() const { return playing_; }
    const FrameScript* frameScript(int frame) const;  // 1-based; null when the frame has none

    // ---- driven by the player ------------------------------------------------------------
    // Enters frame 1 of a newly placed clip: its placements and sounds.
    void enterFirstFrame();
    // One playhead step of the frame loop: to the next frame, or from the last back to
    // the first, while the clip plays and has more than one frame.
    void advancePlayhead();
    // Marks the clip constructed and calls construct(), once.
    void runConstructor();
    // Runs the script queued for the frame the clip stands on now, if any.
    void runQueuedScript();

  private:
    void moveTo(int frame);  // the display-list work of a jump or a step
    int frameOfLabel(std::string_view label) const;
    // A jump made by a script: moves, then runs what the move made due.
    void jumpTo(int frame, bool playAfterwards);
    // Plays one frame's tags forward: its links first, then its placements, removals
    // and (when asked) sounds in stored order. The placements in `gone` only clear
    // their depth: what they would place is gone again before the move ends.
    void applyFrame(int frame, bool withSounds, const std::set<const PlaceTag*>& gone = {});
    // The placements of frames `first` to `last` that a later one of them removes or
    // replaces.
    std::set<const PlaceTag*> placementsGoneBy(int first, int last) const;
    void startSoundsOf(int frame);
    void queueScriptOfCurrentFrame();
    // Makes the display list the one `frame` shows, keeping the objects whose placement
    // is still the same.
    void rebuildTo(int frame);
    void placeNew(const PlaceTag& tag, int frame);
    void modifyAt(const PlaceTag& tag);
    void removeFromTimeline(int depth);
    void setStandingFields(DisplayObject& object, const PlaceTag& tag);

    std::shared_ptr<const ClipDef> def_;
    CharacterId character_;
    int currentFrame_ = 1;
    bool playing_ = true;
    bool constructed_ = false;
    bool scriptQueued_ = false;
    std::map<int, FrameScript> scripts_;  // by 1-based frame
};

using MovieClipPtr = std::shared_ptr<MovieClip>;

}  // namespace player
