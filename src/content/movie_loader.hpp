#pragma once
// Reads the movie file (content/movie.json; its format is described in content/README.md) into the
// player's movie definitions, and checks all of it before anything plays.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "content/load_error.hpp"
#include "player/definitions.hpp"

namespace content {

enum class SoundFileCheck : std::uint8_t {
    Required,  // each sound file must be a readable regular file inside the movie file's folder
    Skipped,   // only the names are checked (for tests and fuzzing without the files)
};

using MovieOrError = std::variant<std::shared_ptr<player::MovieDef>, LoadError>;

// Reads and checks the whole file. Fails with the first fault found, naming its line and place:
// a missing or unreadable file, malformed JSON, a wrong format or version, a missing, mistyped or
// unknown field, a number out of range, a bad colour or path, a reference to a character that is
// missing or of the wrong type, a clip or button that contains itself, display objects nested or
// held in numbers beyond the limits of containment.hpp, a text using a glyph its font
// lacks, a duplicate id, font name or label, or a sound file that is not where it should be.
// SoundDef::file is the absolute path of the sound file.
MovieOrError loadMovie(const std::filesystem::path& file,
                       SoundFileCheck soundFiles = SoundFileCheck::Required);

// The same for a text already in memory: `fileName` is only used in errors, and sound file names
// are resolved against `baseDir`.
MovieOrError parseMovie(std::string_view text, const std::string& fileName,
                        const std::filesystem::path& baseDir,
                        SoundFileCheck soundFiles = SoundFileCheck::Required);

}  // namespace content
