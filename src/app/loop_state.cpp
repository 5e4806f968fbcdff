/*
 * Turns the player's present state into a LoopState record. captureLoopState fills in the loop
 * number, its time, the running timers and the sounds passed in. When a root timeline exists, it
 * adds that timeline's frame, its playing state, the slogan frame and the ENTER_FRAME listeners.
 * Only when the root is a torvenil_fla::MainTimeline does captureGameState copy the game's fields,
 * the car, the clock and sound clip frames, the counter text and the bound instance names;
 * otherwise those stay empty.
 */
#include "app/loop_state.hpp"

#include "game/main_timeline.hpp"
#include "player/event.hpp"
#include "player/movie_clip.hpp"
#include "player/text_field.hpp"

namespace app {

namespace {

std::optional<int> frameOf(const std::shared_ptr<player::MovieClip>& clip) {
    return clip ? std::optional<int>(clip->currentFrame()) : std::nullopt;
}

// The slogan counts only when the child at kSloganDepth is a movie clip of character
// kSloganCharacter; any other object at that depth gives nothing.
std::optional<int> sloganFrame(const player::MovieClip& root) {
    const player::DisplayObject* child = root.childAtDepth(kSloganDepth);
    if (child == nullptr || child->kind() != player::DisplayKind::MovieClip) {
        return std::nullopt;
    }
    const auto& clip = static_cast<const player::MovieClip&>(*child);
    if (clip.character() != kSloganCharacter) {
        return std::nullopt;
    }
    return clip.currentFrame();
}

void captureGameState(const torvenil_fla::MainTimeline& game, const player::Player& player,
                      LoopState& state) {
    state.xx = game.xx;
    state.yy = game.yy;
    state.velocidad = game.velocidad;
    state.controlpaso = game.controlpaso;
    state.evento = game.evento;
    state.contador = game.contador;
    state.a = game.a;
    // The car's bounds come from getRect against the stage, so they are in stage coordinates.
    if (game.coche) {
        state.coche = CarState{game.coche->x(), game.coche->y(), game.coche->rotation(),
                               game.coche->getRect(&player.stage())};
    }
    state.relojFrame = frameOf(game.reloj);
    state.sonidosFrame = frameOf(game.sonidos);
    if (game.caja_contador) {
        state.cajaContador = game.caja_contador->text();
    }
    // Only non-null fields are listed, in the order instanceFields gives them.
    for (const auto& [name, field] : game.instanceFields()) {
        if (field != nullptr) {
            state.bound.emplace_back(name);
        }
    }
}

}  // namespace

// Loop 30 at 24 frames per second is 30 * 1000 / 24 = 1250 ms.
double loopTimeMs(std::int64_t loop, double frameRate) {
    return static_cast<double>(loop) * 1000.0 / frameRate;
}

LoopState captureLoopState(const player::Player& player, std::int64_t loop, std::vector<std::string> sounds) {
    LoopState state;
    state.loop = loop;
    state.timeMs = loopTimeMs(loop, player.movie().frameRate);
    state.timers = player.timers().running();
    state.sounds = std::move(sounds);

    const player::MovieClip* root = player.root();
    // Before the movie has started there is no root, so the record keeps only the loop, time,
    // timers and sounds.
    if (root == nullptr) {
        return state;
    }
    state.mainFrame = root->currentFrame();
    state.playing = root->isPlaying();
    state.sloganFrame = sloganFrame(*root);
    state.enterFrame = root->listenerNames(player::Event::ENTER_FRAME);
    if (const auto* game = dynamic_cast<const torvenil_fla::MainTimeline*>(root)) {
        captureGameState(*game, player, state);
    }
    return state;
}

}  // namespace app
