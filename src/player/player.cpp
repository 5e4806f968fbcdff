/*
 * Runs a movie. It builds the stage and root clip, then drives each frame loop in a fixed order:
 * playheads, ENTER_FRAME, timers, constructors, then queued scripts. It also turns character
 * definitions into display objects. Clips call back in from jumps, which construct and script
 * their own subtree under a nesting limit. Characters that contain themselves through first frames
 * or button states are found once, at construction, and never instantiated. Constructors, frame
 * scripts and timer callbacks run through runGuarded, which counts script errors.
 */
#include "player.hpp"

#include "display_tree.hpp"
#include "errors.hpp"
#include "simple_button.hpp"
#include "text_field.hpp"

namespace player {

namespace {

// Frame scripts that jump to frames whose scripts jump again nest one call inside the
// other; past this depth the innermost jump fails as a script error, as a stack
// overflow would, instead of exhausting the real stack.
constexpr int kMaxJumpNesting = 64;

const std::string kEnterFrame = Event::ENTER_FRAME;

// The characters a character builds at once when made: what its first frame places,
// or what its button states hold.
std::vector<CharacterId> builtAtOnce(const CharacterDef& def) {
    // A clip counts only its first frame, because placeNew enters only frame 1 at once. A button
    // counts every record whatever its states, and other kinds give none.
    std::vector<CharacterId> parts;
    if (const auto* clip = std::get_if<ClipDef>(&def); clip != nullptr && !clip->frames.empty()) {
        for (const FrameTag& tag : clip->frames.front().tags) {
            if (const auto* place = std::get_if<PlaceTag>(&tag); place != nullptr && place->character) {
                parts.push_back(*place->character);
            }
        }
    } else if (const auto* button = std::get_if<ButtonDef>(&def)) {
        for (const ButtonRecord& record : button->records) {
            parts.push_back(record.character);
        }
    }
    return parts;
}

// Characters that reach themselves through builtAtOnce: making one would never end.
std::set<CharacterId> charactersHoldingThemselves(const MovieDef& movie) {
    // Three-colour depth-first search: OnPath marks the characters on the current path, so meeting
    // one of them again closes a cycle.
    enum class Mark : std::uint8_t { Unvisited, OnPath, Done };
    std::map<CharacterId, Mark> marks;
    std::set<CharacterId> cyclic;
    // Depth-first, with an explicit stack so that a long chain cannot exhaust the real one.
    struct Step {
        CharacterId character;
        std::vector<CharacterId> parts;
        std::size_t next = 0;
    };
    for (const auto& [start, startDef] : movie.characters) {
        // operator[] value-initialises a missing entry to Unvisited, the enum's first value.
        if (marks[start] != Mark::Unvisited) {
            continue;
        }
        std::vector<Step> path;
        marks[start] = Mark::OnPath;
        path.push_back({start, builtAtOnce(startDef)});
        while (!path.empty()) {
            Step& step = path.back();
            if (step.next == step.parts.size()) {
                marks[step.character] = Mark::Done;
                path.pop_back();
                continue;
            }
            const CharacterId part = step.parts[step.next++];
            const CharacterDef* partDef = movie.find(part);
            // Parts with no definition are skipped, as instantiate gives null for them anyway.
            if (partDef == nullptr) {
                continue;
            }
            const Mark mark = marks[part];
            // Example: A places B and B places A. Reaching A again from B finds the path A, B, and
            // both go into cyclic.
            if (mark == Mark::OnPath) {
                // Everything on the path from `part` down to here holds itself.
                for (auto it = path.rbegin(); it != path.rend(); ++it) {
                    cyclic.insert(it->character);
                    if (it->character == part) {
                        break;
                    }
                }
            } else if (mark == Mark::Unvisited) {
                marks[part] = Mark::OnPath;
                path.push_back({part, builtAtOnce(*partDef)});
            }
        }
    }
    return cyclic;
}

}  // namespace

Player::Player(std::shared_ptr<const MovieDef> movie, ClassRegistry classes, const Clock& clock)
    : movie_(std::move(movie)), classes_(std::move(classes)), clock_(&clock) {
    // A missing movie becomes an empty one, so later code never checks movie_ for null.
    if (!movie_) {
        movie_ = std::make_shared<const MovieDef>();
    }
    stage_ = std::make_shared<Stage>(*this, movie_->width, movie_->height);
    // A movie carried with the application is whole from the start.
    stage_->loaderInfo() = {movie_->bytesTotal, movie_->bytesTotal};
    pointer_ = std::make_unique<PointerInput>(*stage_);
    // instantiate refuses every character in this set, so a clip placing itself on frame 1 leaves
    // that depth empty instead of recursing without end.
    selfContaining_ = charactersHoldingThemselves(*movie_);
}

Player::~Player() = default;

void Player::setLinkOpener(LinkOpener* opener) {
    pointer_->setLinkOpener(opener);
}

// ---- the frame loop ----------------------------------------------------------------------

void Player::start() {
    // A second start does nothing.
    if (root_) {
        return;
    }
    const ClipDef& main = movie_->mainTimeline;
    if (!main.frames.empty()) {
        // The main timeline's frame-1 links come before makeClip, so the root, character 0, can
        // get its linked class.
        for (const FrameTag& tag : main.frames.front().tags) {
            if (const auto* link = std::get_if<LinkTag>(&tag)) {
                this->link(link->character, link->className);
            }
        }
    }
    // The aliasing pointer shares ownership of the whole movie while pointing at its main
    // timeline.
    root_ = makeClip(0, std::shared_ptr<const ClipDef>(movie_, &movie_->mainTimeline));
    stage_->placeChild(0, root_);
    root_->enterFirstFrame();
    // Both flags are cleared because the two passes below cover the whole stage anyway.
    newClips_ = false;
    queuedScripts_ = false;
    constructAll(*stage_);
    runQueuedScripts(*stage_);
}

void Player::runLoop() {
    if (!root_) {
        return;
    }
    // 1. Playheads: every clip that was there when the loop began, parents first. Only
    //    playing clips with somewhere to go can move, and nothing in this step starts one.
    std::vector<MovieClipPtr> moving;
    visitDescendants(*stage_, [&](DisplayObject& object) {
        if (object.kind() == DisplayKind::MovieClip) {
            auto& clip = static_cast<MovieClip&>(object);
            if (clip.isPlaying() && clip.totalFrames() > 1) {
                moving.push_back(std::static_pointer_cast<MovieClip>(clip.shared_from_this()));
            }
        }
    });
    for (const MovieClipPtr& clip : moving) {
        // A clip taken off the stage by an earlier clip's step, such as its parent moving past its
        // placement, is skipped.
        if (isWithin(*clip, *stage_)) {
            clip->advancePlayhead();
        }
    }

    // 2. ENTER_FRAME to everything that listens for it now.
    std::vector<DisplayObjectPtr> listening;
    // The stage is checked on its own because visitDescendants visits only what lies below it,
    // just as clipsFrom takes the subtree itself separately.
    if (stage_->hasEventListener(kEnterFrame)) {
        listening.push_back(stage_);
    }
    visitDescendants(*stage_, [&](DisplayObject& object) {
        if (object.hasEventListener(kEnterFrame)) {
            listening.push_back(object.shared_from_this());
        }
    });
    // Listeners are gathered before any dispatch, so an object that starts listening during this
    // step first hears ENTER_FRAME in the next loop. Each dispatch gets a fresh event.
    for (const DisplayObjectPtr& object : listening) {
        Event event(kEnterFrame);
        object->dispatchEvent(event);
    }

    // 3. Interval timers.
    timers_.runDue(now());

    // 4. Constructors of the clips placed in this loop, then the queued frame scripts.
    if (newClips_) {
        // Cleared before the pass rather than after it.
        newClips_ = false;
        constructAll(*stage_);
    }
    if (queuedScripts_) {
        queuedScripts_ = false;
        runQueuedScripts(*stage_);
    }
}

void Player::runConstructorsAndScripts(DisplayObject& subtree) {
    // Example: with 64 jumps already running, the 65th throws ScriptError, which the enclosing
    // script's runGuarded catches and counts.
    if (jumpNesting_ >= kMaxJumpNesting) {
        throw ScriptError("Frame scripts jump inside each other too deeply");
    }
    // The counter goes down again when this call ends, whether it returns or throws.
    struct Nesting {
        int& depth;
        explicit Nesting(int& d) : depth(d) { ++depth; }
        ~Nesting() { --depth; }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;
    } nesting(jumpNesting_);
    // Constructors come before scripts, so a clip's construct() runs before any of its frame
    // scripts.
    constructAll(subtree);
    runQueuedScripts(subtree);
}

namespace {

// The clip itself (when it is one) and the clips below it, in pre-order.
std::vector<MovieClipPtr> clipsFrom(DisplayObject& subtree, bool (*wanted)(const MovieClip&)) {
    // Gathered as owning pointers before anything runs, so a clip removed by an earlier call stays
    // alive until the pass ends.
    std::vector<MovieClipPtr> clips;
    const auto take = [&](DisplayObject& object) {
        if (object.kind() == DisplayKind::MovieClip && wanted(static_cast<MovieClip&>(object))) {
            clips.push_back(std::static_pointer_cast<MovieClip>(object.shared_from_this()));
        }
    };
    take(subtree);
    visitDescendants(subtree, take);
    return clips;
}

}  // namespace

void Player::constructAll(DisplayObject& subtree) {
    const auto clips = clipsFrom(subtree, [](const MovieClip& clip) { return !clip.constructed(); });
    for (const MovieClipPtr& clip : clips) {
        // Clips that an earlier constructor removed from the subtree are skipped.
        if (isWithin(*clip, subtree)) {
            clip->runConstructor();
        }
    }
}

void Player::runQueuedScripts(DisplayObject& subtree) {
    // Every clip, not only those queued now: a script may queue one that comes later.
    const auto clips = clipsFrom(subtree, [](const MovieClip&) { return true; });
    for (const MovieClipPtr& clip : clips) {
        if (isWithin(*clip, subtree)) {
            clip->runQueuedScript();
        }
    }
}

void Player::runGuarded(const std::function<void()>& call) {
    // Only ScriptError is caught and counted; any other exception leaves runGuarded.
    try {
        call();
    } catch (const ScriptError&) {
        ++scriptErrors_;
    }
}

// ---- timers --------------------------------------------------------------------------------

std::uint32_t Player::setInterval(std::function<void()> callback, double delayMs) {
    // Wrapping the callback in runGuarded counts a script error in a timer instead of letting it
    // leave runDue.
    return timers_.setInterval([this, callback = std::move(callback)] { runGuarded(callback); }, delayMs,
                               now());
}

void Player::clearInterval(std::uint32_t id) {
    timers_.clearInterval(id);
}

// ---- characters ------------------------------------------------------------------------------

void Player::link(CharacterId character, const std::string& className) {
    // A later link for the same character replaces the earlier class name.
    links_[character] = className;
    classes_.lookUp(className);
}

void Player::startSound(CharacterId sound) {
    const CharacterDef* def = movie_->find(sound);
    // Nothing starts without a sink or for a character that is not a SoundDef.
    if (def == nullptr || soundSink_ == nullptr) {
        return;
    }
    if (const auto* soundDef = std::get_if<SoundDef>(def)) {
        soundSink_->startSound(*soundDef);
    }
}

MovieClipPtr Player::makeClip(CharacterId character, std::shared_ptr<const ClipDef> def) {
    if (auto found = links_.find(character); found != links_.end()) {
        // Falls back to a plain MovieClip when the character has no link or its class is unknown.
        // The same happens when the factory is empty or returns null.
        if (const ClassFactory* factory = classes_.lookUp(found->second); factory != nullptr && *factory) {
            if (MovieClipPtr clip = (*factory)(*this, def, character)) {
                return clip;
            }
        }
    }
    return std::make_shared<MovieClip>(*this, std::move(def), character);
}

DisplayObjectPtr Player::instantiate(CharacterId character) {
    const CharacterDef* def = movie_->find(character);
    // A self-containing character gives null just like an unknown one, and placeNew and makeButton
    // then place nothing.
    if (def == nullptr || selfContaining_.contains(character)) {
        return nullptr;
    }
    if (const auto* clipDef = std::get_if<ClipDef>(def)) {
        return makeClip(character, std::shared_ptr<const ClipDef>(movie_, clipDef));
    }
    if (const auto* shapeDef = std::get_if<ShapeDef>(def)) {
        // Each shape character is flattened at most once and later instances share the cached
        // outline. A non-null outline in movie_->outlines is preferred to flattening.
        auto& flat = flattened_[character];
        if (!flat) {
            const auto built = movie_->outlines.find(character);
            flat = built != movie_->outlines.end() && built->second
                       ? built->second
                       : std::make_shared<const FlattenedShape>(flatten(*shapeDef));
        }
        return std::make_shared<Shape>(*this, std::shared_ptr<const ShapeDef>(movie_, shapeDef), flat);
    }
    if (const auto* bitmapDef = std::get_if<BitmapDef>(def)) {
        return std::make_shared<Bitmap>(*this, std::shared_ptr<const BitmapDef>(movie_, bitmapDef));
    }
    if (const auto* textDef = std::get_if<StaticTextDef>(def)) {
        return std::make_shared<StaticText>(*this, std::shared_ptr<const StaticTextDef>(movie_, textDef));
    }
    if (const auto* editDef = std::get_if<EditTextDef>(def)) {
        return std::make_shared<TextField>(*this, std::shared_ptr<const EditTextDef>(movie_, editDef));
    }
    if (const auto* buttonDef = std::get_if<ButtonDef>(def)) {
        return makeButton(std::shared_ptr<const ButtonDef>(movie_, buttonDef));
    }
    return nullptr;  // sounds are heard, not shown
}

DisplayObjectPtr Player::makeButton(const std::shared_ptr<const ButtonDef>& def) {
    // The index order is up, over, down, hit, matching the record flags and the SimpleButton
    // arguments.
    std::array<std::shared_ptr<Sprite>, 4> states;
    for (auto& state : states) {
        state = std::make_shared<Sprite>(*this);
    }
    for (const ButtonRecord& record : def->records) {
        // A record shown in several states gets a separate instance in each of them.
        const std::array<bool, 4> inState{record.up, record.over, record.down, record.hit};
        for (std::size_t i = 0; i < states.size(); ++i) {
            if (!inState[i]) {
                continue;
            }
            DisplayObjectPtr object = instantiate(record.character);
            if (!object) {
                continue;
            }
            object->setMatrix(record.matrix);
            object->setAlpha(record.alpha);
            states[i]->placeChild(record.depth, object);
            if (object->kind() == DisplayKind::MovieClip) {
                // A clip in a state enters frame 1 at once, as placeNew does for timeline
                // children.
                static_cast<MovieClip&>(*object).enterFirstFrame();
            }
        }
    }
    return std::make_shared<SimpleButton>(*this, def, states[0], states[1], states[2], states[3]);
}

}  // namespace player
