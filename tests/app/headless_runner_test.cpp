// Runs of the built program with the real movie and with broken ones.

#include "app/headless_runner.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <nlohmann/json.hpp>

#include "program_run.hpp"

namespace {

using app_test::ProgramRun;
using app_test::runTambelorina;
using app_test::ScratchFolder;
using nlohmann::ordered_json;

// ordered_json keeps keys in file order, which the key-order test relies on; a line that is not
// JSON throws and fails the test.
std::vector<ordered_json> parseTrace(const std::string& text) {
    std::vector<ordered_json> records;
    for (const std::string& line : app_test::lines(text)) {
        records.push_back(ordered_json::parse(line));
    }
    return records;
}

// Width and height from a PNG file's header; (0, 0) when it is not a PNG.
std::pair<std::uint32_t, std::uint32_t> pngSize(const std::filesystem::path& file) {
    const std::string bytes = app_test::readFile(file);
    // The header needs 24 bytes: the 8-byte PNG signature, the chunk length, the chunk type IHDR,
    // then width at offset 16 and height at 20.
    if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 ||
        bytes.compare(12, 4, "IHDR") != 0) {
        return {0, 0};
    }
    const auto bigEndian = [&](std::size_t at) {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            // Example: bytes 00 00 01 40 read as 320.
            value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
        }
        return value;
    };
    return {bigEndian(16), bigEndian(20)};
}

// One run of the real movie from start-up to the first loop of the game screen,
// started with a click on JUGAR at loop 300, shared by the tests that read its trace.
class IntroToGameScreen : public ::testing::Test {
  protected:
    // Runs the program once for the whole suite; the tests only read its results.
    static void SetUpTestSuite() {
        scratch_ = new ScratchFolder;
        // Both the press and the release happen at loop 300.
        const auto script = scratch_->write("click_play.txt",
                                            "# press and release JUGAR on the title screen\n"
                                            "300 down 109 364\n"
                                            "300 up 109 364\n");
        const auto trace = scratch_->path() / "trace.jsonl";
        // 302 frames give 303 trace records, for loops 0 to 302.
        run_ = new ProgramRun(runTambelorina(
            {"--headless", "--frames", "302", "--input", script.string(), "--trace", trace.string()},
            scratch_->path()));
        rawTrace_ = new std::string(app_test::readFile(trace));
        trace_ = new std::vector<ordered_json>(parseTrace(*rawTrace_));
    }
    // Deleted in reverse order of creation, the folder last.
    static void TearDownTestSuite() {
        delete trace_;
        delete rawTrace_;
        delete run_;
        delete scratch_;
    }

    // at() throws for a loop past the end rather than reading out of range.
    static const ordered_json& record(std::size_t loop) { return trace_->at(loop); }

    static ScratchFolder* scratch_;
    static ProgramRun* run_;
    static std::string* rawTrace_;
    static std::vector<ordered_json>* trace_;
};

ScratchFolder* IntroToGameScreen::scratch_ = nullptr;
ProgramRun* IntroToGameScreen::run_ = nullptr;
std::string* IntroToGameScreen::rawTrace_ = nullptr;
std::vector<ordered_json>* IntroToGameScreen::trace_ = nullptr;

TEST_F(IntroToGameScreen, EndsWithStatusZeroAndWritesOneRecordPerLoop) {
    EXPECT_EQ(run_->exitStatus, 0) << run_->err;
    EXPECT_EQ(run_->err, "");
    ASSERT_EQ(trace_->size(), 303u);
    // The exact key order of every record is part of the format.
    const std::vector<std::string> keys = {
        "loop",         "time_ms",       "main_frame",  "playing", "xx",    "yy",          "velocidad",
        "controlpaso",  "evento",        "contador",    "a",       "coche", "reloj_frame", "sonidos_frame",
        "slogan_frame", "caja_contador", "enter_frame", "timers",  "bound", "sounds"};
    for (std::size_t loop = 0; loop < trace_->size(); ++loop) {
        const ordered_json& line = record(loop);
        std::vector<std::string> lineKeys;
        for (const auto& item : line.items()) {
            lineKeys.push_back(item.key());
        }
        ASSERT_EQ(lineKeys, keys) << "loop " << loop;
        EXPECT_EQ(line["loop"].get<std::int64_t>(), static_cast<std::int64_t>(loop));
        // Each loop is 1000/24 ms later than the one before, so loop 24 is at 1000 ms.
        EXPECT_EQ(line["time_ms"].get<double>(), static_cast<double>(loop) * 1000.0 / 24.0);
    }
    // The raw text must contain 1000 written as a whole number, not 1000.0.
    EXPECT_NE(rawTrace_->find(R"("time_ms":1000,)"), std::string::npos) << "loop 24 is exactly 1000 ms";
}

TEST_F(IntroToGameScreen, ReachesMainFrameFInLoopFUpToTheTitleScreen) {
    EXPECT_EQ(record(0)["main_frame"], 1);
    // From loop 2 on, the main frame equals the loop number; loop 1 is not checked.
    for (int frame = 2; frame <= 300; ++frame) {
        ASSERT_EQ(record(frame)["main_frame"], frame) << "loop " << frame;
    }
    EXPECT_EQ(record(299)["playing"], true);
    EXPECT_EQ(record(300)["playing"], false);
}

TEST_F(IntroToGameScreen, StateIsUnsetBeforeTheGameScreen) {
    for (std::size_t loop = 0; loop <= 300; ++loop) {
        const ordered_json& line = record(loop);
        // Unset numbers are written as the string "NaN" and unset variables as "undefined", not as
        // JSON null.
        ASSERT_EQ(line["xx"], "NaN") << "loop " << loop;
        ASSERT_EQ(line["velocidad"], "NaN");
        ASSERT_EQ(line["evento"], "NaN");
        ASSERT_EQ(line["contador"], "undefined");
        ASSERT_EQ(line["a"], "undefined");
        ASSERT_TRUE(line["coche"].is_null());
        ASSERT_TRUE(line["reloj_frame"].is_null());
        ASSERT_TRUE(line["caja_contador"].is_null());
        ASSERT_EQ(line["timers"], ordered_json::array());
    }
    EXPECT_EQ(record(299)["bound"], ordered_json::array());
    EXPECT_EQ(record(300)["bound"], ordered_json::array({"empezarjuego"}));
    EXPECT_TRUE(record(137)["slogan_frame"].is_null());
    EXPECT_EQ(record(138)["slogan_frame"], 1);
}

TEST_F(IntroToGameScreen, RecordsTheIntroSoundsInTheLoopsThatStartThem) {
    for (std::size_t loop = 0; loop < trace_->size(); ++loop) {
        const ordered_json& sounds = record(loop)["sounds"];
        // Each intro sound appears only in the loop that starts it; every other loop records an
        // empty list.
        if (loop == 6) {
            EXPECT_EQ(sounds, ordered_json::array({"intro_sound_1"}));
        } else if (loop == 77) {
            EXPECT_EQ(sounds, ordered_json::array({"intro_sound_2"}));
        } else {
            EXPECT_EQ(sounds, ordered_json::array()) << "loop " << loop;
        }
    }
}

TEST_F(IntroToGameScreen, AClickOnJugarAtLoop300SetsUpTheGameScreenForLoop301) {
    const ordered_json& line = record(301);
    EXPECT_EQ(line["main_frame"], 301);
    EXPECT_EQ(line["playing"], false);
    EXPECT_EQ(line["enter_frame"], ordered_json::array({"mi_funcion", "moviendo"}));
    EXPECT_EQ(line["velocidad"], 0);
    EXPECT_EQ(line["controlpaso"], 0);
    EXPECT_EQ(line["evento"], 0);
    EXPECT_EQ(line["contador"], 0);
    EXPECT_EQ(line["a"], 1);
    EXPECT_EQ(line["timers"], ordered_json::array({1}));
    EXPECT_EQ(line["caja_contador"], "");
    EXPECT_EQ(line["sonidos_frame"], 1);
    EXPECT_TRUE(line["slogan_frame"].is_null());
    const ordered_json& car = line["coche"];
    EXPECT_EQ(car["x"], 260.95);
    EXPECT_EQ(car["y"], 295.55);
    EXPECT_EQ(car["rotation"], 180);
    // Bounds are compared within 0.05 pixels.
    EXPECT_NEAR(car["bounds"]["x"].get<double>(), 252.93, 0.05);
    EXPECT_NEAR(car["bounds"]["y"].get<double>(), 281.12, 0.05);
    EXPECT_NEAR(car["bounds"]["width"].get<double>(), 265.33 - 252.93, 0.05);
    EXPECT_NEAR(car["bounds"]["height"].get<double>(), 310.35 - 281.12, 0.05);
    EXPECT_EQ(line["bound"], ordered_json::array({"colision", "caja_contador", "coche", "tierra", "reloj",
                                                  "bArriba", "control2", "bDerecha", "control1", "asfalto",
                                                  "bAbajo", "meta", "sonidos", "bIzquierda"}));
}

TEST(HeadlessRunner, WritesTheTraceToTheStandardOutputForDash) {
    ScratchFolder scratch;
    // "-" sends the trace to standard output; 2 frames give 3 records.
    const ProgramRun run = runTambelorina({"--headless", "--frames", "2", "--trace", "-"}, scratch.path());
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    const auto records = parseTrace(run.out);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[2]["loop"], 2);
}

TEST(HeadlessRunner, WritesShotsAtTheRequestedScale) {
    ScratchFolder scratch;
    const auto first = scratch.path() / "loop0.png";
    const auto title = scratch.path() / "loop300.png";
    const auto again = scratch.path() / "again300.png";
    // Shots may be given in any order, and the same loop may be shot twice.
    const ProgramRun run =
        runTambelorina({"--headless", "--frames", "300", "--scale", "2", "--shot", "300:" + title.string(),
                        "--shot", "0:" + first.string(), "--shot", "300:" + again.string()},
                       scratch.path());
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    // Scale 2 doubles the 320 × 480 stage to 640 × 960.
    EXPECT_EQ(pngSize(first), std::make_pair(640u, 960u));
    EXPECT_EQ(pngSize(title), std::make_pair(640u, 960u));
    // Two shots of the same loop must be byte for byte the same file.
    EXPECT_EQ(app_test::readFile(title), app_test::readFile(again));
    EXPECT_NE(app_test::readFile(title), app_test::readFile(first));
}

// Drawing every loop as the window does: the loops that change the picture are drawn
// and timed, the still ones skipped, and a shot is the picture the window would show,
// the same as one drawn afresh.
TEST(HeadlessRunner, DrawEveryLoopTimesTheDrawnLoopsAndShowsWhatAFreshDrawShows) {
    ScratchFolder scratch;
    const auto shown = scratch.path() / "shown.png";
    const auto fresh = scratch.path() / "fresh.png";
    const auto direct = scratch.path() / "direct.png";
    // The intro plays from loop 2; the title screen (loop 300) stands still under its
    // playing invisible clips.
    const ProgramRun run = runTambelorina(
        {"--headless", "--frames", "310", "--draw", "--trace", "-", "--shot", "305:" + shown.string()},
        scratch.path());
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const auto records = parseTrace(run.out);
    ASSERT_EQ(records.size(), 311u);
    for (const auto& record : records) {
        // With --draw every record carries both timings: copying always takes time, drawing is 0
        // for a skipped loop.
        ASSERT_TRUE(record.contains("draw_us") && record.contains("copy_us")) << record.dump();
        EXPECT_GT(record["copy_us"].get<double>(), 0.0) << record.dump();
        EXPECT_GE(record["draw_us"].get<double>(), 0.0) << record.dump();
    }
    EXPECT_GT(records[0]["draw_us"].get<double>(), 0.0) << "the first picture is always drawn";
    EXPECT_GT(records[150]["draw_us"].get<double>(), 0.0) << "the intro moves";
    EXPECT_EQ(records[305]["draw_us"].get<double>(), 0.0) << "the title screen stands still";

    // The same loop drawn by a run without --draw, to compare with the shot taken under --draw.
    const ProgramRun single =
        runTambelorina({"--headless", "--frames", "305", "--shot", "305:" + fresh.string()}, scratch.path());
    ASSERT_EQ(single.exitStatus, 0) << single.err;
    // With --no-cache nothing is kept, so even the still loop 305 must be drawn again.
    const ProgramRun nothingKept = runTambelorina({"--headless", "--frames", "305", "--draw", "--no-cache",
                                                   "--trace", "-", "--shot", "305:" + direct.string()},
                                                  scratch.path());
    ASSERT_EQ(nothingKept.exitStatus, 0) << nothingKept.err;
    EXPECT_GT(parseTrace(nothingKept.out).at(305)["draw_us"].get<double>(), 0.0)
        << "keeping nothing, the still title screen is drawn again";
    // All three ways of reaching loop 305 must give identical files.
    EXPECT_EQ(app_test::readFile(shown), app_test::readFile(fresh));
    EXPECT_EQ(app_test::readFile(shown), app_test::readFile(direct));

    const ProgramRun untimed =
        runTambelorina({"--headless", "--frames", "1", "--trace", "-"}, scratch.path());
    // Without --draw the records have no timing keys at all.
    EXPECT_EQ(untimed.out.find("draw_us"), std::string::npos) << "only --draw times the loops";
}

TEST(HeadlessRunner, ShotsDefaultToTheStageSize) {
    ScratchFolder scratch;
    const auto shot = scratch.path() / "shot.png";
    // Zero frames still allow a shot at loop 0; the default scale 1 gives the 320 × 480 stage.
    const ProgramRun run =
        runTambelorina({"--headless", "--frames", "0", "--shot", "0:" + shot.string()}, scratch.path());
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(pngSize(shot), std::make_pair(320u, 480u));
}

TEST(HeadlessRunner, AShotThatCannotBeWrittenFailsTheRunButTheRestIsComplete) {
    ScratchFolder scratch;
    const auto trace = scratch.path() / "trace.jsonl";
    const auto good = scratch.path() / "good.png";
    const std::string bad = (scratch.path() / "missing" / "bad.png").string();
    // The shot at loop 1 goes to a folder that does not exist; the shot at loop 2 does not.
    const ProgramRun run = runTambelorina({"--headless", "--frames", "3", "--trace", trace.string(), "--shot",
                                           "1:" + bad, "--shot", "2:" + good.string()},
                                          scratch.path());
    // The failed shot gives exit status 2 and one error line naming the loop and the file, yet the
    // later shot is written and all 4 trace records are complete.
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_EQ(app_test::lines(run.err).size(), 1u) << run.err;
    EXPECT_TRUE(run.err.starts_with("tambelorina: --shot 1: ")) << run.err;
    EXPECT_NE(run.err.find(bad), std::string::npos) << run.err;
    EXPECT_EQ(pngSize(good), std::make_pair(320u, 480u));
    EXPECT_EQ(parseTrace(app_test::readFile(trace)).size(), 4u);
}

TEST(HeadlessRunner, ATraceFileThatCannotBeCreatedStopsTheRunBeforeItStarts) {
    ScratchFolder scratch;
    const std::string trace = (scratch.path() / "missing" / "trace.jsonl").string();
    const ProgramRun run = runTambelorina({"--headless", "--frames", "3", "--trace", trace}, scratch.path());
    EXPECT_EQ(run.exitStatus, 2);
    // The trace file is opened before any loop runs, and the message ends with the system's
    // reason.
    EXPECT_EQ(run.err, "tambelorina: --trace: cannot write " + trace + ": No such file or directory\n");
}

TEST(HeadlessRunner, ATraceThatCannotBeWrittenFailsTheRun) {
    // Writes to /dev/full fail for lack of space, which shows whether a failed trace write is
    // reported.
    if (!std::filesystem::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full here";
    }
    ScratchFolder scratch;
    const ProgramRun run =
        runTambelorina({"--headless", "--frames", "50", "--trace", "/dev/full"}, scratch.path());
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_EQ(run.err, "tambelorina: --trace: could not write all of /dev/full\n");
}

struct BrokenMovie {
    std::string name;
    // The empty string here means the file is not written at all.
    std::string text;  // written as movie.json; empty: no file at all
    std::string messageStart;
};

class BrokenMovies : public ::testing::TestWithParam<BrokenMovie> {};

TEST_P(BrokenMovies, EndTheRunWithTheLoadersMessage) {
    ScratchFolder scratch;
    const auto movie = scratch.path() / "movie.json";
    if (!GetParam().text.empty()) {
        scratch.write("movie.json", GetParam().text);
    }
    const auto trace = scratch.path() / "trace.jsonl";
    // The folder stands for the movie.json inside it.
    const ProgramRun run = runTambelorina(
        {"--headless", "--frames", "1", "--trace", trace.string(), "--content", scratch.path().string()},
        scratch.path());
    EXPECT_EQ(run.exitStatus, 2);
    // Messages start with the movie's path; parse errors add the line number, as in ":3: ".
    EXPECT_TRUE(run.err.starts_with(movie.string() + GetParam().messageStart)) << run.err;
    EXPECT_EQ(app_test::lines(run.err).size(), 1u) << run.err;
    // A movie that fails to load leaves no trace file, so the movie is loaded before the trace is
    // opened.
    EXPECT_FALSE(std::filesystem::exists(trace));
}

INSTANTIATE_TEST_SUITE_P(
    HeadlessRunner, BrokenMovies,
    ::testing::Values(BrokenMovie{"Missing", "", ": "},
                      BrokenMovie{"MalformedJson", "{\n  \"format\": \"tambelorina-movie\",\n  ]\n", ":3: "},
                      BrokenMovie{"WrongFormat", "{\n  \"format\": \"other\"\n}\n", ":2: "}),
    [](const auto& instance) { return instance.param.name; });

}  // namespace
