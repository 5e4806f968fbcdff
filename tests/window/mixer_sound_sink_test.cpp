#include "app/window/mixer_sound_sink.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace app::window {
namespace {

std::string readAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs `body` with the process's error stream going to a file; what was written there.
template <class Body>
std::string standardErrorOf(const std::filesystem::path& file, Body body) {
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    std::FILE* sink = std::fopen(file.c_str(), "wb");
    dup2(fileno(sink), STDERR_FILENO);
    body();
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    std::fclose(sink);
    return readAll(file);
}

TEST(MixerSoundSink, ABadSoundFileIsNamedOnceInTheProgramsWordsAndTheDecoderSaysNothing) {
    // No sound is heard: SDL's dummy driver takes the samples.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tambelorina_mixer_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    // The real crash sound with every 97th byte after its first frames overwritten: it
    // decodes, with the decoder's complaints about lost frames.
    std::string damaged =
        readAll(std::filesystem::path(TAMBELORINA_CONTENT_DIR) / "sounds" / "crash_sound.mp3");
    ASSERT_GT(damaged.size(), 1000u);
    for (std::size_t at = 400; at < damaged.size(); at += 97) {
        damaged[at] = static_cast<char>(damaged[at] ^ 0x5A);
    }
    std::ofstream(folder / "damaged.mp3", std::ios::binary) << damaged;
    std::ofstream(folder / "noise.mp3", std::ios::binary) << std::string(3000, '\x17');

    player::MovieDef movie;
    movie.characters.emplace(1, player::SoundDef{"crash_sound", (folder / "damaged.mp3").string()});
    movie.characters.emplace(2, player::SoundDef{"intro_sound_1", (folder / "noise.mp3").string()});
    std::ostringstream errors;
    std::unique_ptr<MixerSoundSink> sink;
    const std::string raw =
        standardErrorOf(folder / "stderr.txt", [&] { sink = MixerSoundSink::open(movie, errors); });
    ASSERT_NE(sink, nullptr) << errors.str();
    sink.reset();
    EXPECT_EQ(raw, "");
    EXPECT_EQ(errors.str(),
              "tambelorina: " + (folder / "damaged.mp3").string() +
                  ": the sound \"crash_sound\" is damaged, playing what could be decoded of it\n"
                  "tambelorina: " +
                  (folder / "noise.mp3").string() +
                  ": cannot decode the sound \"intro_sound_1\", playing without it (Unrecognized "
                  "audio format)\n");
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace app::window
