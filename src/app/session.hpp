#pragma once
// What every front end does first: find and load the movie, and make a player for it
// that knows the game's classes. The window and the headless runner share this.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "player/clock.hpp"
#include "player/definitions.hpp"
#include "player/player.hpp"

namespace app {

// The movie that ships with the program: movie.json in the content folder of the build.
std::filesystem::path defaultContentFile();

// A folder stands for the movie.json inside it; anything else is the movie file itself.
// Without a path: the default movie.
std::filesystem::path contentFileFor(const std::optional<std::filesystem::path>& folderOrFile);

// The movie, or the loader's message ("FILE:LINE: PATH: reason") when it cannot be
// read or is not a valid movie.
std::variant<std::shared_ptr<const player::MovieDef>, std::string> loadGameMovie(
    const std::optional<std::filesystem::path>& folderOrFile);

// A player for the movie with the classes of torvenil_fla declared; not started yet.
// The clock must outlive the player.
std::unique_ptr<player::Player> makeGamePlayer(std::shared_ptr<const player::MovieDef> movie,
                                               const player::Clock& clock);

}  // namespace app
