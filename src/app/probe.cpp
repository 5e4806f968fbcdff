/*
 * Answers the probe command. It loads the movie, starts a player on a VirtualClock, jumps the main
 * timeline to the game screen, and then writes one JSON line for each requested point. probePoint
 * collects hit tests on the five area clips, which stay empty when the root is not the game's
 * MainTimeline or a field is null, and the name of the button a touch there reaches.
 * formatProbeLine writes these in a fixed key order, with empty values as null.
 */
#include "app/probe.hpp"

#include <optional>
#include <string>

#include "app/json_writer.hpp"
#include "app/session.hpp"
#include "game/main_timeline.hpp"
#include "player/clock.hpp"
#include "player/pointer_input.hpp"
#include "player/simple_button.hpp"

namespace app {

namespace {

struct ProbeResult {
    player::Point point;
    std::optional<bool> colision, tierra, control1, control2, meta;
    std::optional<std::string> button;
};

std::optional<bool> hits(const std::shared_ptr<player::MovieClip>& area, player::Point point) {
    // With the shape flag set to true, hitTestPoint tests the clip's drawn shapes rather than its
    // bounding box; a null clip gives no answer instead of false.
    return area ? std::optional<bool>(area->hitTestPoint(point.x, point.y, true)) : std::nullopt;
}

void optionalBoolean(JsonWriter& json, const std::optional<bool>& value) {
    if (value) {
        json.boolean(*value);
    } else {
        json.null();
    }
}

// The name of the button a touch at the stage point reaches; nothing when the touch
// reaches no button or an unnamed one.
std::optional<std::string> buttonNameAt(const player::Stage& stage, player::Point point) {
    const player::DisplayObject* button = player::buttonAt(stage, point);
    // An unnamed button gives no name, just like no button, so the line shows null in both cases.
    if (button == nullptr || button->name().empty()) {
        return std::nullopt;
    }
    return button->name();
}

ProbeResult probePoint(const player::Player& player, player::Point point) {
    ProbeResult result;
    result.point = point;
    if (const auto* game = dynamic_cast<const torvenil_fla::MainTimeline*>(player.root())) {
        result.colision = hits(game->colision, point);
        result.tierra = hits(game->tierra, point);
        result.control1 = hits(game->control1, point);
        result.control2 = hits(game->control2, point);
        result.meta = hits(game->meta, point);
    }
    result.button = buttonNameAt(player.stage(), point);
    return result;
}

std::string formatProbeLine(const ProbeResult& result) {
    JsonWriter json;
    json.beginObject();
    json.key("x");
    json.number(result.point.x);
    json.key("y");
    json.number(result.point.y);
    // This table fixes the key order colision, tierra, control1, control2, meta in every line.
    const std::pair<const char*, const std::optional<bool>*> areas[] = {
        {"colision", &result.colision}, {"tierra", &result.tierra}, {"control1", &result.control1},
        {"control2", &result.control2}, {"meta", &result.meta},
    };
    for (const auto& [name, value] : areas) {
        json.key(name);
        optionalBoolean(json, *value);
    }
    json.key("button");
    if (result.button) {
        json.string(*result.button);
    } else {
        json.null();
    }
    json.endObject();
    return json.text();
}

}  // namespace

void showGameScreen(player::Player& player) {
    player.start();
    // The jump runs frame 301's placements and set-up as a click on the play button
    // would; the probe only looks at what it placed.
    player.runGuarded([&player] { player.root()->gotoAndStop(kGameScreenFrame); });
}

int runProbe(const ProbeCommand& command, std::ostream& output, std::ostream& errors) {
    auto loaded = loadGameMovie(command.content);
    // When loading fails, the loader's message goes to errors with status 2, before any player
    // exists.
    if (auto* error = std::get_if<std::string>(&loaded)) {
        errors << *error << "\n";
        return 2;
    }
    const auto movie = std::get<std::shared_ptr<const player::MovieDef>>(std::move(loaded));
    // The clock must outlive the player, so it is declared first and is therefore destroyed after
    // the player.
    player::VirtualClock clock(movie->frameRate);
    const std::unique_ptr<player::Player> player = makeGamePlayer(movie, clock);
    showGameScreen(*player);
    for (const player::Point& point : command.points) {
        output << formatProbeLine(probePoint(*player, point)) << '\n';
    }
    // Flushes before checking the stream, so that a failed write in the buffered tail also sets
    // the error state and gives status 1.
    output.flush();
    if (!output) {
        errors << "tambelorina: probe: could not write the answers\n";
        return 1;
    }
    return 0;
}

}  // namespace app
