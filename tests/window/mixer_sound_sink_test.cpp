#include "app/window/mixer_sound_sink.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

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

// The device closes after a silence and opens again, in the same format, at the next
// start; the sounds started then play and overlap as before.
TEST(MixerSoundSink, TheDeviceIsClosedAfterASilenceAndOpenedAgainByTheNextStart) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    player::MovieDef movie;
    const player::SoundDef crash{
        "crash_sound",
        (std::filesystem::path(TAMBELORINA_CONTENT_DIR) / "sounds" / "crash_sound.mp3").string()};
    movie.characters.emplace(1, crash);
    std::ostringstream errors;
    std::unique_ptr<MixerSoundSink> sink = MixerSoundSink::open(movie, errors);
    ASSERT_NE(sink, nullptr) << errors.str();
    int rate = 0;
    Uint16 format = 0;
    int channels = 0;
    ASSERT_NE(Mix_QuerySpec(&rate, &format, &channels), 0);

    // Nothing has played since the sink opened: the silence counts from the first loop.
    const player::Microseconds first = 5'000'000;
    for (const player::Microseconds at : {first, first + kSilenceBeforeClosing - 1}) {
        sink->closeDeviceWhileSilent(at);
        EXPECT_TRUE(sink->deviceOpen()) << at;
    }
    sink->closeDeviceWhileSilent(first + kSilenceBeforeClosing);
    EXPECT_FALSE(sink->deviceOpen());
    EXPECT_EQ(Mix_QuerySpec(nullptr, nullptr, nullptr), 0);
    sink->closeDeviceWhileSilent(first + 2 * kSilenceBeforeClosing);  // closed stays closed
    EXPECT_FALSE(sink->deviceOpen());

    sink->startSound(crash);
    sink->startSound(crash);
    ASSERT_TRUE(sink->deviceOpen());
    EXPECT_EQ(Mix_Playing(-1), 2);
    int reopenedRate = 0;
    Uint16 reopenedFormat = 0;
    int reopenedChannels = 0;
    ASSERT_NE(Mix_QuerySpec(&reopenedRate, &reopenedFormat, &reopenedChannels), 0);
    EXPECT_EQ(reopenedRate, rate);
    EXPECT_EQ(reopenedFormat, format);
    EXPECT_EQ(reopenedChannels, channels);
    EXPECT_EQ(Mix_AllocateChannels(-1), kSoundChannels);

    // While the sounds play, however long since the last silence, the device stays open;
    // the silence that closes it counts from the first loop that finds them ended.
    const player::Microseconds later = first + 10 * kSilenceBeforeClosing;
    sink->closeDeviceWhileSilent(later);
    EXPECT_TRUE(sink->deviceOpen());
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (Mix_Playing(-1) > 0 && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_EQ(Mix_Playing(-1), 0) << "the crash sound still plays after 10 s";
    const player::Microseconds ended = later + 1'000'000;
    sink->closeDeviceWhileSilent(ended);
    sink->closeDeviceWhileSilent(ended + kSilenceBeforeClosing - 1);
    EXPECT_TRUE(sink->deviceOpen());
    sink->closeDeviceWhileSilent(ended + kSilenceBeforeClosing);
    EXPECT_FALSE(sink->deviceOpen());

    // Freed with the device closed.
    sink.reset();
    EXPECT_EQ(errors.str(), "");
}

}  // namespace
}  // namespace app::window
