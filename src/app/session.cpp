/*
 * Finds the movie file, loads it and builds a player with the game's classes registered. The
 * default content folder is fixed at build time through TAMBELORINA_CONTENT_DIR, and the build
 * stops if it is not defined.
 */
#include "app/session.hpp"

#include "app/quoted_word.hpp"
#include "content/movie_loader.hpp"
#include "game/main_timeline.hpp"

#ifndef TAMBELORINA_CONTENT_DIR
#error "TAMBELORINA_CONTENT_DIR must name the content folder"
#endif

namespace app {

std::filesystem::path defaultContentFile() {
    return std::filesystem::path(TAMBELORINA_CONTENT_DIR) / "movie.json";
}

std::filesystem::path contentFileFor(const std::optional<std::filesystem::path>& folderOrFile) {
    if (!folderOrFile) {
        return defaultContentFile();
    }
    std::error_code error;
    // The error_code overload reports a missing or unreadable path as not a directory and throws
    // nothing, so such a path is passed on as a file and the loader reports the problem.
    if (std::filesystem::is_directory(*folderOrFile, error)) {
        return *folderOrFile / "movie.json";
    }
    return *folderOrFile;
}

std::variant<std::shared_ptr<const player::MovieDef>, std::string> loadGameMovie(
    const std::optional<std::filesystem::path>& folderOrFile) {
    auto loaded = content::loadMovie(contentFileFor(folderOrFile));
    if (auto* error = std::get_if<content::LoadError>(&loaded)) {
        // The path in the loader's message is escaped and cut to kShownPathBytes before the
        // message is built.
        error->file = shownPath(error->file);
        return error->message();
    }
    return std::shared_ptr<const player::MovieDef>(std::get<0>(std::move(loaded)));
}

std::unique_ptr<player::Player> makeGamePlayer(std::shared_ptr<const player::MovieDef> movie,
                                               const player::Clock& clock) {
    // The registry is moved into the player when it is constructed, so the game's classes must be
    // registered beforehand.
    player::ClassRegistry classes;
    torvenil_fla::registerClasses(classes);
    return std::make_unique<player::Player>(std::move(movie), std::move(classes), clock);
}

}  // namespace app
