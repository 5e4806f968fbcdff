#pragma once
// Small movies built by hand for the player's tests: a movie, a class registry with
// logging script classes, a virtual clock, a sound sink that records, and the player.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "player/player.hpp"
#include "player/shape.hpp"
#include "player/sinks.hpp"

namespace player::testing {

inline ShapeDef rectangleShape(double x, double y, double width, double height, Rgba color = {0, 0, 0, 255}) {
    ShapePath path;
    path.fill = FillStyle{};
    path.fill->color = color;
    path.segments = {
        {PathSegment::Kind::MoveTo, {x, y}, {}},
        {PathSegment::Kind::LineTo, {x + width, y}, {}},
        {PathSegment::Kind::LineTo, {x + width, y + height}, {}},
        {PathSegment::Kind::LineTo, {x, y + height}, {}},
        {PathSegment::Kind::LineTo, {x, y}, {}},
    };
    return ShapeDef{{path}};
}

inline PlaceTag place(int depth, CharacterId character, std::string name = {},
                      Matrix matrix = Matrix::identity()) {
    PlaceTag tag;
    tag.depth = depth;
    tag.character = character;
    if (!name.empty()) {
        tag.name = std::move(name);
    }
    tag.matrix = matrix;
    return tag;
}

inline PlaceTag moveAt(int depth, Matrix matrix) {
    PlaceTag tag;
    tag.depth = depth;
    tag.matrix = matrix;
    return tag;
}

class RecordingSounds : public SoundSink {
  public:
    void startSound(const SoundDef& sound) override { started.push_back(sound.name); }
    std::vector<std::string> started;
};

class RecordingLinks : public LinkOpener {
  public:
    void openLink(const std::string& url, const std::string& target) override {
        opened.push_back(url + " " + target);
    }
    std::vector<std::string> opened;
};

// A listener whose body a test supplies.
struct Hook {
    std::function<void()> body;
    void run(Event&) { body(); }
};

class TestClip;

// What a test script class does: its constructor body and its frame scripts, by
// 0-based frame index.
struct Behaviour {
    std::function<void(TestClip&)> onConstruct;
    std::map<int, std::function<void(TestClip&)>> scripts;
};

// A script class whose constructor and scripts write to a shared log.
class TestClip : public MovieClip {
  public:
    TestClip(Player& player, std::shared_ptr<const ClipDef> def, CharacterId character, std::string className,
             const Behaviour& behaviour, std::vector<std::string>& log)
        : MovieClip(player, std::move(def), character),
          className_(std::move(className)),
          behaviour_(&behaviour),
          log_(&log) {}

    void construct() override {
        log_->push_back("construct " + className_);
        if (behaviour_->onConstruct) {
            behaviour_->onConstruct(*this);
        }
        if (behaviour_->scripts.empty()) {
            return;
        }
        std::vector<FrameScriptArg> args;
        for (const auto& [index, script] : behaviour_->scripts) {
            const std::string name = className_ + ".frame" + std::to_string(index + 1);
            args.emplace_back(index);
            args.emplace_back(FrameScript{name, [this, name, script] {
                                              log_->push_back(name);
                                              script(*this);
                                          }});
        }
        addFrameScript(args);
    }

    void setInstanceField(std::string_view name, const DisplayObjectPtr& instance) override {
        fields[std::string(name)] = instance;
    }

    void log(std::string entry) { log_->push_back(std::move(entry)); }

    std::map<std::string, DisplayObjectPtr> fields;

  private:
    std::string className_;
    const Behaviour* behaviour_;
    std::vector<std::string>* log_;
};

struct TestMovie {
    TestMovie() { movie->mainTimeline.frames.resize(1); }

    ClipDef& main() { return movie->mainTimeline; }
    // Frame `number` (1-based) of a timeline, making the timeline that long.
    static FrameDef& frame(ClipDef& clip, int number) {
        if (static_cast<int>(clip.frames.size()) < number) {
            clip.frames.resize(static_cast<std::size_t>(number));
        }
        return clip.frames[static_cast<std::size_t>(number - 1)];
    }
    FrameDef& mainFrame(int number) { return frame(main(), number); }
    ClipDef& clip(CharacterId id, int frames = 1) {
        movie->characters[id] = ClipDef{};
        auto& def = std::get<ClipDef>(movie->characters[id]);
        def.frames.resize(static_cast<std::size_t>(frames));
        return def;
    }

    // Declares a script class; link it with a LinkTag.
    Behaviour& scriptClass(const std::string& name) {
        Behaviour& behaviour = behaviours[name];
        classes.declare(name, [this, name, &behaviour] {
            ++definitionRuns[name];
            return ClassFactory([this, name, &behaviour](Player& p, std::shared_ptr<const ClipDef> def,
                                                         CharacterId character) -> MovieClipPtr {
                return std::make_shared<TestClip>(p, std::move(def), character, name, behaviour, log);
            });
        });
        return behaviour;
    }

    Player& start() {
        player = std::make_unique<Player>(movie, std::move(classes), clock);
        player->setSoundSink(&sounds);
        player->start();
        return *player;
    }

    // One more pass of the frame loop, at the next loop's time.
    void loop(int count = 1) {
        for (int i = 0; i < count; ++i) {
            clock.setLoop(clock.loop() + 1);
            player->runLoop();
        }
    }

    TestClip& root() { return static_cast<TestClip&>(*player->root()); }

    std::shared_ptr<MovieDef> movie = std::make_shared<MovieDef>();
    std::map<std::string, Behaviour> behaviours;
    std::map<std::string, int> definitionRuns;
    ClassRegistry classes;
    VirtualClock clock;
    RecordingSounds sounds;
    std::vector<std::string> log;
    std::unique_ptr<Player> player;  // last: goes first, before what it points at
};

}  // namespace player::testing
