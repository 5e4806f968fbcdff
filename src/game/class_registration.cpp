// The four script classes of the movie, made known to the player under their
// qualified names. Each is defined on the first look-up of its name, which the player
// makes when it plays the frame that links a character to it.

#include <memory>
#include <string>

#include "game/main_timeline.hpp"
#include "game/s_22.hpp"
#include "game/s_30.hpp"
#include "game/s_42.hpp"

namespace torvenil_fla {

namespace {

template <class ScriptClass>
player::DefinitionRoutine definitionOf() {
    return [] {
        // The class initialiser has nothing to do.
        return player::ClassFactory([](player::Player& player, std::shared_ptr<const player::ClipDef> def,
                                       player::CharacterId character) -> std::shared_ptr<player::MovieClip> {
            return std::make_shared<ScriptClass>(player, std::move(def), character);
        });
    };
}

}  // namespace

void registerClasses(player::ClassRegistry& registry) {
    registry.declare("torvenil_fla.MainTimeline", definitionOf<MainTimeline>());
    registry.declare("torvenil_fla.S_22", definitionOf<S_22>());
    registry.declare("torvenil_fla.S_30", definitionOf<S_30>());
    registry.declare("torvenil_fla.S_42", definitionOf<S_42>());
}

}  // namespace torvenil_fla
