// The three event sounds as the movie needs them: format, exact decoded length,
// and audible but unclipped content. The files are made by tools/make_sounds.

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

enum class MpegVersion { mpeg1, mpeg2, mpeg25 };
enum class ChannelMode { stereo, joint_stereo, dual_channel, mono };

struct FrameHeader {
    MpegVersion version = MpegVersion::mpeg1;
    int layer = 0;
    int bitrate_kbps = 0;
    int sample_rate = 0;
    bool padded = false;
    ChannelMode mode = ChannelMode::stereo;
};

// Layer III only: the files hold nothing else, and any other layer is a failure to report.
std::optional<FrameHeader> parse_frame_header(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 4 || bytes[0] != 0xFF || (bytes[1] & 0xE0) != 0xE0) {
        return std::nullopt;
    }
    constexpr std::array<int, 16> mpeg1_kbps = {0,   32,  40,  48,  56,  64,  80,  96,
                                                112, 128, 160, 192, 224, 256, 320, -1};
    constexpr std::array<int, 16> mpeg2_kbps = {0,  8,  16, 24,  32,  40,  48,  56,
                                                64, 80, 96, 112, 128, 144, 160, -1};
    constexpr std::array<int, 4> mpeg1_rates = {44100, 48000, 32000, -1};
    FrameHeader header;
    switch ((bytes[1] >> 3) & 3) {
        case 3:
            header.version = MpegVersion::mpeg1;
            break;
        case 2:
            header.version = MpegVersion::mpeg2;
            break;
        case 0:
            header.version = MpegVersion::mpeg25;
            break;
        default:
            return std::nullopt;
    }
    header.layer = 4 - ((bytes[1] >> 1) & 3);
    const int bitrate_index = bytes[2] >> 4;
    header.bitrate_kbps =
        header.version == MpegVersion::mpeg1 ? mpeg1_kbps[bitrate_index] : mpeg2_kbps[bitrate_index];
    const int base_rate = mpeg1_rates[(bytes[2] >> 2) & 3];
    const int rate_divisor = header.version == MpegVersion::mpeg1   ? 1
                             : header.version == MpegVersion::mpeg2 ? 2
                                                                    : 4;
    header.sample_rate = base_rate < 0 ? -1 : base_rate / rate_divisor;
    header.padded = ((bytes[2] >> 1) & 1) != 0;
    header.mode = static_cast<ChannelMode>(bytes[3] >> 6);
    if (header.layer != 3 || header.bitrate_kbps <= 0 || header.sample_rate <= 0) {
        return std::nullopt;
    }
    return header;
}

int frame_length_bytes(const FrameHeader& header) {
    const int coefficient = header.version == MpegVersion::mpeg1 ? 144 : 72;
    return coefficient * header.bitrate_kbps * 1000 / header.sample_rate + (header.padded ? 1 : 0);
}

int samples_per_frame(const FrameHeader& header) {
    return header.version == MpegVersion::mpeg1 ? 1152 : 576;
}

struct Frame {
    std::size_t offset = 0;
    FrameHeader header;
};

// Walks the frames from the start of the file. Stops at the first place that
// is not a whole layer III frame, so `consumed` below the file size shows junk.
struct FrameWalk {
    std::vector<Frame> frames;
    std::size_t consumed = 0;
};

FrameWalk walk_frames(std::span<const std::uint8_t> file) {
    FrameWalk walk;
    while (walk.consumed < file.size()) {
        const auto header = parse_frame_header(file.subspan(walk.consumed));
        if (!header || walk.consumed + frame_length_bytes(*header) > file.size()) {
            break;
        }
        walk.frames.push_back({walk.consumed, *header});
        walk.consumed += frame_length_bytes(*header);
    }
    return walk;
}

// The Xing ("Xing" or "Info") frame that lame writes ahead of the audio, with
// its LAME extension: how many samples a gapless decoder drops at each end.
struct GaplessTag {
    int encoder_delay = 0;
    int padding = 0;
};

std::optional<GaplessTag> read_gapless_tag(std::span<const std::uint8_t> file, const Frame& frame) {
    const bool mono = frame.header.mode == ChannelMode::mono;
    const std::size_t side_info =
        frame.header.version == MpegVersion::mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
    const auto body = file.subspan(frame.offset, frame_length_bytes(frame.header));
    std::size_t at = 4 + side_info;
    const auto matches = [&](std::string_view text) {
        return at + text.size() <= body.size() && std::equal(text.begin(), text.end(), body.begin() + at);
    };
    if (!matches("Xing") && !matches("Info")) {
        return std::nullopt;
    }
    if (at + 8 > body.size()) {
        return std::nullopt;
    }
    const unsigned flags = body[at + 7];
    at += 8;
    at += (flags & 1) != 0 ? 4 : 0;    // frame count
    at += (flags & 2) != 0 ? 4 : 0;    // byte count
    at += (flags & 4) != 0 ? 100 : 0;  // seek table
    at += (flags & 8) != 0 ? 4 : 0;    // quality
    if (!matches("LAME") || at + 24 > body.size()) {
        return std::nullopt;
    }
    const unsigned packed = (unsigned{body[at + 21]} << 16) | (unsigned{body[at + 22]} << 8) | body[at + 23];
    return GaplessTag{static_cast<int>(packed >> 12), static_cast<int>(packed & 0xFFF)};
}

std::vector<std::uint8_t> read_file(const std::string& path) {
    std::ifstream stream(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

struct ExpectedSound {
    const char* name;
    MpegVersion version;
    int sample_rate;
    ChannelMode mode;
    int channels;
    int min_kbps;  // bounds for every audio frame; equal for a constant rate
    int max_kbps;
    int samples_per_channel;
};

// Names the case in test output in place of a dump of the struct's bytes.
void PrintTo(const ExpectedSound& sound, std::ostream* out) {
    *out << sound.name;
}

std::string path_of(const ExpectedSound& sound) {
    return std::string(TAMBELORINA_SOUNDS_DIR) + "/" + sound.name + ".mp3";
}

constexpr std::array expected_sounds = {
    ExpectedSound{"intro_sound_1", MpegVersion::mpeg1, 44100, ChannelMode::joint_stereo, 2, 32, 160, 144000},
    ExpectedSound{"intro_sound_2", MpegVersion::mpeg1, 44100, ChannelMode::joint_stereo, 2, 128, 128, 258048},
    ExpectedSound{"crash_sound", MpegVersion::mpeg2, 22050, ChannelMode::mono, 1, 40, 40, 28224},
};

class SoundFile : public testing::TestWithParam<ExpectedSound> {
  protected:
    void SetUp() override {
        bytes = read_file(path_of(GetParam()));
        ASSERT_FALSE(bytes.empty()) << "cannot read " << path_of(GetParam());
        walk = walk_frames(bytes);
        ASSERT_GE(walk.frames.size(), 2U) << path_of(GetParam()) << " holds no MPEG layer III frames";
    }
    std::vector<std::uint8_t> bytes;
    FrameWalk walk;
};

TEST_P(SoundFile, EveryFrameHasTheMoviesFormat) {
    const ExpectedSound& expected = GetParam();
    // Nothing but frames: no ID3 tag or stray bytes that a decoder might play as noise.
    EXPECT_EQ(walk.consumed, bytes.size());
    const FrameHeader& first = walk.frames.front().header;
    EXPECT_EQ(first.version, expected.version);
    EXPECT_EQ(first.layer, 3);
    EXPECT_EQ(first.sample_rate, expected.sample_rate);
    EXPECT_EQ(first.mode, expected.mode);
    // The first frame carries lame's tag; its bit rate is whatever fits the tag.
    for (std::size_t index = 1; index < walk.frames.size(); ++index) {
        const FrameHeader& header = walk.frames[index].header;
        SCOPED_TRACE("frame " + std::to_string(index));
        EXPECT_EQ(header.version, expected.version);
        EXPECT_EQ(header.sample_rate, expected.sample_rate);
        EXPECT_EQ(header.mode, expected.mode);
        EXPECT_GE(header.bitrate_kbps, expected.min_kbps);
        EXPECT_LE(header.bitrate_kbps, expected.max_kbps);
    }
}

TEST_P(SoundFile, GaplessTagTrimsToTheExactLength) {
    const auto tag = read_gapless_tag(bytes, walk.frames.front());
    ASSERT_TRUE(tag.has_value()) << "no LAME gapless tag: decoders would play whole frames";
    const int audio_frames = static_cast<int>(walk.frames.size()) - 1;
    EXPECT_EQ(
        audio_frames * samples_per_frame(walk.frames.front().header) - tag->encoder_delay - tag->padding,
        GetParam().samples_per_channel);
}

// Opens SDL2_mixer on the dummy driver at the file's own rate and channel
// count, so the chunk it decodes is converted in sample format only and keeps
// the decoder's sample count.
class MixerAtRate {
  public:
    MixerAtRate(int rate, int channels) {
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
        if (SDL_Init(SDL_INIT_AUDIO) != 0) {
            error_ = SDL_GetError();
            return;
        }
        sdl_started_ = true;
        if ((Mix_Init(MIX_INIT_MP3) & MIX_INIT_MP3) == 0) {
            error_ = Mix_GetError();
            return;
        }
        if (Mix_OpenAudio(rate, AUDIO_S16SYS, channels, 1024) != 0) {
            error_ = Mix_GetError();
            return;
        }
        open_ = true;
    }
    ~MixerAtRate() {
        if (open_) {
            Mix_CloseAudio();
        }
        Mix_Quit();
        if (sdl_started_) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
    }
    MixerAtRate(const MixerAtRate&) = delete;
    MixerAtRate& operator=(const MixerAtRate&) = delete;

    bool open() const { return open_; }
    const std::string& error() const { return error_; }

  private:
    bool sdl_started_ = false;
    bool open_ = false;
    std::string error_;
};

TEST_P(SoundFile, SdlMixerDecodesTheExactLengthAudibleAndUnclipped) {
    const ExpectedSound& expected = GetParam();
    MixerAtRate mixer(expected.sample_rate, expected.channels);
    ASSERT_TRUE(mixer.open()) << mixer.error();
    int device_rate = 0;
    Uint16 device_format = 0;
    int device_channels = 0;
    ASSERT_EQ(Mix_QuerySpec(&device_rate, &device_format, &device_channels), 1);
    ASSERT_EQ(device_rate, expected.sample_rate);
    ASSERT_EQ(device_channels, expected.channels);
    ASSERT_EQ(device_format, AUDIO_S16SYS);

    Mix_Chunk* chunk = Mix_LoadWAV(path_of(expected).c_str());
    ASSERT_NE(chunk, nullptr) << Mix_GetError();
    const std::span<const Sint16> samples(reinterpret_cast<const Sint16*>(chunk->abuf),
                                          chunk->alen / sizeof(Sint16));
    EXPECT_EQ(samples.size() % expected.channels, 0U);
    EXPECT_EQ(samples.size() / expected.channels, static_cast<std::size_t>(expected.samples_per_channel));

    int peak = 0;
    double sum_of_squares = 0.0;
    for (const Sint16 sample : samples) {
        peak = std::max(peak, std::abs(int{sample}));
        const double value = sample;
        sum_of_squares += value * value;
    }
    Mix_FreeChunk(chunk);
    const double rms_dbfs =
        10.0 * std::log10(sum_of_squares / static_cast<double>(samples.size())) - 20.0 * std::log10(32768.0);
    // Well above silence, and with headroom below full scale so nothing clipped on decoding.
    EXPECT_GT(rms_dbfs, -30.0);
    EXPECT_LT(peak, 32000);
    EXPECT_GT(peak, 8000);
}

std::string sound_name(const testing::TestParamInfo<ExpectedSound>& param_info) {
    return param_info.param.name;
}

INSTANTIATE_TEST_SUITE_P(EventSounds, SoundFile, testing::ValuesIn(expected_sounds), sound_name);

}  // namespace
