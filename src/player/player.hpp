#pragma once
// The player: owns the stage and everything on it, the timers, the clock and the
// pointer, and plays a movie.
//
// One loop of the frame loop, in this order:
//   1. every playing clip's playhead advances (display-list changes of the new frames,
//      their sounds); clips placed during this step do not advance in it;
//   2. Event.ENTER_FRAME goes to every object on the display list that listens for it;
//   3. the due interval timers are called;
//   4. the constructors of newly placed clips run, then the queued frame scripts;
// and then the front end draws. Pointer input arrives between loops.

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "class_registry.hpp"
#include "clock.hpp"
#include "definitions.hpp"
#include "interval_timers.hpp"
#include "movie_clip.hpp"
#include "pointer_input.hpp"
#include "shape.hpp"
#include "sinks.hpp"
#include "stage.hpp"

namespace player {

class Player {
  public:
    // The player shares the movie; the clock belongs to the front end and outlives the player.
    Player(std::shared_ptr<const MovieDef> movie, ClassRegistry classes, const Clock& clock);
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;
    ~Player();

    const MovieDef& movie() const { return *movie_; }
    Stage& stage() { return *stage_; }
    const Stage& stage() const { return *stage_; }
    // The main timeline (character 0), once started.
    MovieClip* root() const { return root_.get(); }
    ClassRegistry& classes() { return classes_; }
    Microseconds now() const { return clock_->now(); }

    void setSoundSink(SoundSink* sink) { soundSink_ = sink; }
    void setLinkOpener(LinkOpener* opener);

    // Loop 0: links the classes of frame 1, makes the main timeline and enters its frame 1
    // (placements, constructors, queued scripts). Call once.
    void start();
    // One pass of the frame loop at the clock's time.
    void runLoop();

    // ---- pointer input, in stage pixels --------------------------------------------------
    void pointerDown(int finger, double x, double y) { pointer_->down(finger, x, y); }
    void pointerMove(int finger, double x, double y) { pointer_->move(finger, x, y); }
    void pointerUp(int finger, double x, double y) { pointer_->up(finger, x, y); }

    // ---- what scripts call ------------------------------------------------------------------
    std::uint32_t setInterval(std::function<void()> callback, double delayMs);
    void clearInterval(std::uint32_t id);
    const IntervalTimers& timers() const { return timers_; }

    // ---- used by the display objects ------------------------------------------------------
    // Told by every new clip and every clip that queues a frame script, so that a loop
    // with neither skips its constructor or script walk over the display list.
    void noteNewClip() { newClips_ = true; }
    void noteQueuedScript() { queuedScripts_ = true; }
    // Makes a new display object for a character, its class's when a link names one
    // (the C++ object only: construct() runs later). Null for an unknown character, a
    // sound, the main timeline (character 0, which only start() makes) and a character
    // that would hold itself without end.
    DisplayObjectPtr instantiate(CharacterId character);
    // Records a link made by a playing frame; defines the class on its first look-up.
    void link(CharacterId character, const std::string& className);
    void startSound(CharacterId sound);
    // The constructor step and then the script step over one subtree, as a jump needs them.
    // Throws ScriptError, before doing anything, when frame scripts have jumped inside
    // each other more than 64 deep (scripts that send each other round in a circle).
    void runConstructorsAndScripts(DisplayObject& subtree);
    // Runs a script, listener or timer call, ending it quietly on a ScriptError.
    void runGuarded(const std::function<void()>& call);
    // How many script calls ended on an error (for tests and traces).
    int scriptErrors() const { return scriptErrors_; }

  private:
    std::shared_ptr<const MovieDef> movie_;
    ClassRegistry classes_;
    const Clock* clock_;
    std::shared_ptr<Stage> stage_;
    MovieClipPtr root_;
    IntervalTimers timers_;
    std::unique_ptr<PointerInput> pointer_;
    SoundSink* soundSink_ = nullptr;
    std::map<CharacterId, std::string> links_;
    // Hit-test outlines shared by every instance of a shape: the movie's own
    // (MovieDef::outlines), or made on first use for a shape without one.
    std::map<CharacterId, std::shared_ptr<const FlattenedShape>> flattened_;
    int scriptErrors_ = 0;
    // How deep jumps made by frame scripts nest inside each other right now.
    int jumpNesting_ = 0;
    bool newClips_ = false;
    bool queuedScripts_ = false;
    // Characters that hold themselves, on their first frame or in a button state, and
    // would be built without end; the player never makes them.
    std::set<CharacterId> selfContaining_;

    MovieClipPtr makeClip(CharacterId character, std::shared_ptr<const ClipDef> def);
    DisplayObjectPtr makeButton(const std::shared_ptr<const ButtonDef>& def);
    void constructAll(DisplayObject& subtree);
    void runQueuedScripts(DisplayObject& subtree);
};

}  // namespace player
