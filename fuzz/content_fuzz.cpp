// Feeds arbitrary bytes to the movie loader: every input must end in a movie or a LoadError, never
// a crash, a hang or undefined behaviour.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <variant>

#include "content/movie_loader.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // No files to look at: only the sound files' names are checked.
    const content::MovieOrError result =
        content::parseMovie(text, "fuzz.json", "/fuzz-movie-folder", content::SoundFileCheck::Skipped);
    if (const auto* error = std::get_if<content::LoadError>(&result)) {
        const std::string message = error->message();
        if (message.empty() || error->line < 1) {
            __builtin_trap();  // a fault in the text always has a line
        }
    }
    return 0;
}
