/*
 * Checks how JSON movie documents become a MovieDef, and how each fault becomes a LoadError naming
 * the file, line, JSON path and reason. One good document uses every character and tag kind. Each
 * broken variant is that document with a unique substring replaced, so expected line numbers are
 * those of goodMovie. movieOf and errorOf unwrap the result variant and add a failure when the
 * other alternative comes back. The MovieFolder fixture writes real files so that loadMovie's file
 * and sound checks run, and the last test loads the movie from the content folder given by
 * TAMBELORINA_TEST_CONTENT_DIR.
 */
#include "content/movie_loader.hpp"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

#include "player/shape.hpp"

namespace {

namespace fs = std::filesystem;
using content::LoadError;
using content::loadMovie;
using content::MovieOrError;
using content::parseMovie;
using content::SoundFileCheck;

// A small movie that uses every kind of character and tag. The broken documents below are this
// one with one piece replaced, so their expected lines are the lines here.
constexpr std::string_view goodMovie = R"({
  "format": "tambelorina-movie",
  "version": 1,
  "stage": {"width": 320, "height": 480, "frameRate": 24, "background": "#FFFFFF"},
  "bytesTotal": 743843,
  "fonts": [
    {"name": "Balloon XBd BT", "standIn": "Comic Neue", "style": "Bold", "glyphs": "JUGAR0123456789 "},
    {"name": "Bauhaus 93", "standIn": "Eurofurence", "glyphs": "dinos"}
  ],
  "characters": [
    {"id": 1, "type": "shape", "name": "wall",
     "paths": [{"d": "M 0 0 L 10 0 L 10 10 Z", "fill": "#63894E80",
                "line": {"width": 1, "color": "#000000"}},
               {"d": "M0,0 Q5,5 10,0", "fill": {"linear": {"from": [0, 0], "to": [10, 0], "stops": [[0, "#FF0000"], [1, "#0000FF80"]]}}},
               {"d": "M 0 0 L 4 0 L 4 4", "fill": {"bitmap": {"id": 2, "matrix": [0.5, 0, 0, 0.5, 1, 2]}}}]},
    {"id": 2, "type": "bitmap", "width": 2, "height": 2, "rows": ["FFFF0000 80FFFFFF", "00000000 FF00FF00"]},
    {"id": 3, "type": "text", "bounds": [0, 0, 60, 20],
     "runs": [{"font": "Balloon XBd BT", "size": 20, "color": "#9C2D2B", "x": 9, "baseline": 19, "text": "JUGAR"}]},
    {"id": 4, "type": "edittext", "font": "Balloon XBd BT", "size": 48, "color": "#333333", "box": [-2, -2, 92, 61.75],
     "align": "center", "leading": 2, "multiline": true, "selectable": false,
     "paragraphs": [{"text": "0", "url": "https://example.org/", "target": "_blank"}]},
    {"id": 5, "type": "button", "records": [
      {"character": 3, "depth": 1, "states": ["up", "over", "down"]},
      {"character": 1, "depth": 2, "states": ["hit"], "matrix": [2, 0, 0, 2, 0, 0], "alpha": 0.5}]},
    {"id": 6, "type": "sound", "soundName": "crash_sound", "file": "sounds/crash.mp3", "rate": 22050, "channels": 1, "samples": 28224},
    {"id": 7, "type": "clip", "name": "sound clip", "frameCount": 2, "frames": [
      {"frame": 1, "tags": [{"place": 1, "depth": 1}]},
      {"frame": 2, "label": "colision", "tags": [{"remove": 1}, {"sound": 6}]}]}
  ],
  "main": {"frameCount": 3, "frames": [
    {"frame": 1, "tags": [{"link": 0, "class": "game.Main"}, {"place": 7, "depth": 1, "name": "sonidos", "at": [-266, 162.05]}]},
    {"frame": 2, "label": "transicion", "tags": [{"link": 7, "class": "game.Sounds"},
      {"place": 1, "depth": 3, "matrix": [1, 0.5, -0.5, 1, 5, 6], "alpha": 0.25, "clipDepth": 5},
      {"place": 5, "depth": 4}]},
    {"frame": 3, "tags": [{"modify": 3, "at": [7, 8], "alpha": 1}, {"remove": 4}]}]}
}
)";

// A folder that never has to exist: with SoundFileCheck::Skipped a sound's file is only joined to
// it, which gives "/movie-folder/sounds/crash.mp3" for "sounds/crash.mp3".
const fs::path someFolder = "/movie-folder";

// `from` must occur exactly once, so an edit cannot silently land on the wrong spot. A second
// search starting one byte after the first match also catches overlapping repeats. When `from` is
// absent the text comes back unchanged, and the case then fails on its own expectations too.
std::string replaced(std::string_view text, std::string_view from, std::string_view to) {
    std::string result(text);
    const auto at = result.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    EXPECT_EQ(result.find(from, at + 1), std::string::npos) << from << " is not unique";
    if (at != std::string::npos) {
        result.replace(at, from.size(), to);
    }
    return result;
}

// The failure is non-fatal and nullptr comes back, so callers check with ASSERT_NE before using
// the movie.
std::shared_ptr<player::MovieDef> movieOf(const MovieOrError& result) {
    if (const auto* error = std::get_if<LoadError>(&result)) {
        ADD_FAILURE() << error->message();
        return nullptr;
    }
    return std::get<std::shared_ptr<player::MovieDef>>(result);
}

// When the load succeeded, a default LoadError comes back after the failure, so the caller's field
// checks fail as well rather than crash.
LoadError errorOf(const MovieOrError& result) {
    if (const auto* error = std::get_if<LoadError>(&result)) {
        return *error;
    }
    ADD_FAILURE() << "loaded without an error";
    return {};
}

template <typename T>
const T& characterOf(const player::MovieDef& movie, player::CharacterId id) {
    // A missing id only adds a failure here. std::get throws std::bad_variant_access when the
    // character is of another kind than T.
    const player::CharacterDef* def = movie.find(id);
    EXPECT_NE(def, nullptr) << id;
    return std::get<T>(*def);
}

// All six fields are compared as one array, so a failure prints the whole matrix. The order a, b,
// c, d, tx, ty is the order of the six-number matrix arrays in the JSON, e.g. [0.5, 0, 0, 0.5, 1,
// 2] for the bitmap fill.
void expectMatrix(const player::Matrix& m, std::array<double, 6> expected) {
    EXPECT_EQ((std::array<double, 6>{m.a, m.b, m.c, m.d, m.tx, m.ty}), expected);
}

TEST(ParseMovie, ReadsEveryPartOfAGoodMovie) {
    const auto movie = movieOf(parseMovie(goodMovie, "movie.json", someFolder, SoundFileCheck::Skipped));
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(movie->width, 320.0);
    EXPECT_EQ(movie->height, 480.0);
    EXPECT_EQ(movie->frameRate, 24.0);
    // A six-digit colour with no alpha pair reads as fully opaque, alpha 255.
    EXPECT_EQ(movie->background, (player::Rgba{255, 255, 255, 255}));
    EXPECT_EQ(movie->bytesTotal, 743843u);
    ASSERT_EQ(movie->fonts.size(), 2u);
    EXPECT_EQ(movie->fonts[0].name, "Balloon XBd BT");
    EXPECT_EQ(movie->fonts[0].standIn, "Comic Neue");
    EXPECT_EQ(movie->fonts[0].style, "Bold");
    EXPECT_EQ(movie->fonts[1].glyphs, "dinos");
    EXPECT_EQ(movie->fonts[1].style, "");
    // Seven entries for ids 1 to 7; the main timeline is kept apart and is not among them.
    EXPECT_EQ(movie->characters.size(), 7u);

    const auto& shape = characterOf<player::ShapeDef>(*movie, 1);
    ASSERT_EQ(shape.paths.size(), 3u);
    EXPECT_EQ(shape.paths[0].segments.size(), 4u);  // Z closes with a line back to the start
    // In an eight-digit colour the last pair is the alpha: "#63894E80" gives 0x80.
    EXPECT_EQ(shape.paths[0].fill->color, (player::Rgba{0x63, 0x89, 0x4E, 0x80}));
    EXPECT_EQ(shape.paths[0].line->width, 1.0);
    EXPECT_EQ(shape.paths[0].line->color, (player::Rgba{0, 0, 0, 255}));
    const player::FillStyle& linear = *shape.paths[1].fill;
    EXPECT_EQ(linear.kind, player::FillStyle::Kind::LinearGradient);
    EXPECT_EQ(linear.to.x, 10.0);
    ASSERT_EQ(linear.stops.size(), 2u);
    EXPECT_EQ(linear.stops[1].ratio, 1.0);
    EXPECT_EQ(linear.stops[1].color, (player::Rgba{0, 0, 255, 0x80}));
    // The path has no "line" key, so it has no stroke at all rather than a default one.
    EXPECT_FALSE(shape.paths[1].line.has_value());
    const player::FillStyle& bitmapFill = *shape.paths[2].fill;
    EXPECT_EQ(bitmapFill.kind, player::FillStyle::Kind::Bitmap);
    EXPECT_EQ(bitmapFill.bitmap, 2);
    expectMatrix(bitmapFill.bitmapMatrix, {0.5, 0, 0, 0.5, 1, 2});

    // The shapes' hit-test outlines come built with the movie, one for each shape.
    std::vector<player::CharacterId> shapes;
    // The ids are taken in the order the characters container yields them. The comparison at the
    // end passes only if outlines holds exactly these ids, in that same order, each with a
    // non-null outline.
    for (const auto& [id, def] : movie->characters) {
        if (std::holds_alternative<player::ShapeDef>(def)) {
            shapes.push_back(id);
        }
    }
    std::vector<player::CharacterId> outlined;
    for (const auto& [id, outline] : movie->outlines) {
        ASSERT_NE(outline, nullptr);
        outlined.push_back(id);
    }
    EXPECT_EQ(outlined, shapes);
    // Shape 1 has three drawn paths and its outline keeps all three.
    EXPECT_EQ(movie->outlines.at(1)->paths.size(), 3u);

    // Rows are read top to bottom, each a space-separated list of eight-digit ARGB pixels, giving
    // width × height = 4 values.
    const auto& bitmap = characterOf<player::BitmapDef>(*movie, 2);
    EXPECT_EQ(bitmap.width, 2);
    EXPECT_EQ(bitmap.height, 2);
    // Premultiplied: half-transparent white keeps 0x80 in each channel.
    EXPECT_EQ(bitmap.premultipliedArgb,
              (std::vector<std::uint32_t>{0xFFFF0000, 0x80808080, 0x00000000, 0xFF00FF00}));

    const auto& text = characterOf<player::StaticTextDef>(*movie, 3);
    EXPECT_EQ(text.bounds.width, 60.0);
    ASSERT_EQ(text.runs.size(), 1u);
    EXPECT_EQ(text.runs[0].font, "Balloon XBd BT");
    EXPECT_EQ(text.runs[0].size, 20.0);
    EXPECT_EQ(text.runs[0].x, 9.0);
    EXPECT_EQ(text.runs[0].baseline, 19.0);
    EXPECT_EQ(text.runs[0].text, "JUGAR");

    // The keys the JSON leaves out take defaults: wordWrap reads as false and readOnly as true.
    const auto& field = characterOf<player::EditTextDef>(*movie, 4);
    EXPECT_EQ(field.align, player::TextAlign::Center);
    EXPECT_EQ(field.box.height, 61.75);
    EXPECT_EQ(field.leading, 2.0);
    EXPECT_TRUE(field.multiline);
    EXPECT_FALSE(field.wordWrap);
    EXPECT_FALSE(field.selectable);
    EXPECT_TRUE(field.readOnly);
    ASSERT_EQ(field.initialText.size(), 1u);
    EXPECT_EQ(field.initialText[0].url, "https://example.org/");
    EXPECT_EQ(field.initialText[0].target, "_blank");

    const auto& button = characterOf<player::ButtonDef>(*movie, 5);
    ASSERT_EQ(button.records.size(), 2u);
    // The states list sets one flag per state named; an unnamed state such as hit stays false.
    EXPECT_TRUE(button.records[0].up && button.records[0].over && button.records[0].down);
    EXPECT_FALSE(button.records[0].hit);
    // No alpha key gives 1.0, while the second record's 0.5 is kept.
    EXPECT_EQ(button.records[0].alpha, 1.0);
    EXPECT_TRUE(button.records[1].hit && !button.records[1].up);
    EXPECT_EQ(button.records[1].depth, 2);
    EXPECT_EQ(button.records[1].alpha, 0.5);
    expectMatrix(button.records[1].matrix, {2, 0, 0, 2, 0, 0});

    const auto& sound = characterOf<player::SoundDef>(*movie, 6);
    EXPECT_EQ(sound.name, "crash_sound");
    // The relative file is joined to the folder passed to parseMovie.
    EXPECT_EQ(sound.file, "/movie-folder/sounds/crash.mp3");
    EXPECT_EQ(sound.sampleRate, 22050);
    EXPECT_EQ(sound.channels, 1);
    EXPECT_EQ(sound.sampleCount, 28224u);

    // frames is indexed from 0 while the JSON's frame numbers start at 1, so frames[1] is frame 2.
    const auto& clip = characterOf<player::ClipDef>(*movie, 7);
    ASSERT_EQ(clip.frameCount(), 2);
    EXPECT_EQ(clip.frames[1].label, "colision");
    ASSERT_EQ(clip.frames[1].tags.size(), 2u);
    EXPECT_EQ(std::get<player::RemoveTag>(clip.frames[1].tags[0]).depth, 1);
    EXPECT_EQ(std::get<player::StartSoundTag>(clip.frames[1].tags[1]).sound, 6);

    const player::ClipDef& main = movie->mainTimeline;
    ASSERT_EQ(main.frameCount(), 3);
    ASSERT_EQ(main.frames[0].tags.size(), 2u);
    const auto& link = std::get<player::LinkTag>(main.frames[0].tags[0]);
    // Character 0 in a link stands for the main timeline itself.
    EXPECT_EQ(link.character, 0);
    EXPECT_EQ(link.className, "game.Main");
    const auto& placedAt = std::get<player::PlaceTag>(main.frames[0].tags[1]);
    EXPECT_EQ(placedAt.character, 7);
    EXPECT_EQ(placedAt.name, "sonidos");
    // "at" becomes the identity matrix with that translation, so it keeps both coordinates exactly
    // as written.
    expectMatrix(*placedAt.matrix, {1, 0, 0, 1, -266, 162.05});
    EXPECT_FALSE(placedAt.alpha.has_value());
    EXPECT_FALSE(placedAt.clipDepth.has_value());

    EXPECT_EQ(main.frames[1].label, "transicion");
    EXPECT_EQ(std::get<player::LinkTag>(main.frames[1].tags[0]).character, 7);
    const auto& mask = std::get<player::PlaceTag>(main.frames[1].tags[1]);
    expectMatrix(*mask.matrix, {1, 0.5, -0.5, 1, 5, 6});
    // alpha and clipDepth are optionals here; comparing them to plain values also fails when they
    // are empty.
    EXPECT_EQ(mask.alpha, 0.25);
    EXPECT_EQ(mask.clipDepth, 5);
    EXPECT_FALSE(mask.name.has_value());
    // A place without matrix or at stands at the identity.
    expectMatrix(*std::get<player::PlaceTag>(main.frames[1].tags[2]).matrix, {1, 0, 0, 1, 0, 0});

    // A modify has no character of its own. Its depth comes from the "modify" value 3, and "at"
    // fills the matrix as it does for a place.
    const auto& modify = std::get<player::PlaceTag>(main.frames[2].tags[0]);
    EXPECT_FALSE(modify.character.has_value());
    EXPECT_EQ(modify.depth, 3);
    expectMatrix(*modify.matrix, {1, 0, 0, 1, 7, 8});
    EXPECT_EQ(modify.alpha, 1.0);
    EXPECT_EQ(std::get<player::RemoveTag>(main.frames[2].tags[1]).depth, 4);
}

// Unlike a place, which falls back to the identity, a modify with neither matrix nor at keeps an
// empty matrix, so the object's current transform is kept.
TEST(ParseMovie, AModifyWithoutTransformLeavesItAlone) {
    const auto movie = movieOf(parseMovie(
        replaced(goodMovie, R"({"modify": 3, "at": [7, 8], "alpha": 1})", R"({"modify": 3, "alpha": 1})"),
        "movie.json", someFolder, SoundFileCheck::Skipped));
    ASSERT_NE(movie, nullptr);
    EXPECT_FALSE(std::get<player::PlaceTag>(movie->mainTimeline.frames[2].tags[0]).matrix.has_value());
}

// One broken document. The reason is matched as a substring, while the line and path must match
// exactly.
struct BrokenMovie {
    const char* name;
    std::string_view from;  // replaced in goodMovie...
    std::string_view to;    // ...by this
    int line;
    const char* path;
    const char* reason;              // a fragment of the reason
    // Used by ButtonAndClipContainEachOther, whose cycle 5 -> 7 -> 5 needs one edit in the button
    // and one in the clip.
    std::string_view alsoFrom = {};  // a second replacement, for faults that take two
    std::string_view alsoTo = {};
};

// Google Test prints parameters through this function, so a failure shows the case name instead of
// the struct's long string views.
void PrintTo(const BrokenMovie& c, std::ostream* out) {
    *out << c.name;
}

class BrokenMovies : public testing::TestWithParam<BrokenMovie> {};

// The error must name the file name as passed to parseMovie, not a path built from the folder.
TEST_P(BrokenMovies, NameLinePathAndReason) {
    const BrokenMovie& c = GetParam();
    std::string text = replaced(goodMovie, c.from, c.to);
    // The second edit is made on the already edited text, so its `from` must be unique there.
    if (!c.alsoFrom.empty()) {
        text = replaced(text, c.alsoFrom, c.alsoTo);
    }
    const LoadError error = errorOf(parseMovie(text, "movie.json", someFolder, SoundFileCheck::Skipped));
    EXPECT_EQ(error.file, "movie.json");
    EXPECT_EQ(error.line, c.line) << error.message();
    EXPECT_EQ(error.path, c.path) << error.message();
    EXPECT_NE(error.reason.find(c.reason), std::string::npos) << error.message();
}

const BrokenMovie brokenMovies[] = {
    {"SyntaxError", R"("version": 1,)", R"("version": 1,,)", 3, "version", "malformed JSON"},
    {"SyntaxErrorInsideAnArray", R"({"remove": 1}, {"sound": 6})", R"({"remove": 1} {"sound": 6})", 28,
     "characters[6].frames[1].tags[1]", "malformed JSON"},
    {"TruncatedDocument", R"({"remove": 4}]}]}
})",
     R"({"remove": 4}]}]
)",
     36, "main.frames", "unexpected end of input"},
    {"NumberTooLarge", R"("leading": 2)", R"("leading": 1e999)", 20, "characters[3].leading", "1e999"},
    {"WrongFormat", R"("tambelorina-movie")", R"("some-other-movie")", 2, "format",
     "expected \"tambelorina-movie\""},
    // Values and keys from the file are quoted escaped and cut short.
    {"FormatWithAByteOrderMark", R"("tambelorina-movie")", "\"\xEF\xBB\xBFtambelorina-movie\"", 2, "format",
     "found \"\\ufefftambelorina-movie\""},
    {"FormatWithADelete", R"("tambelorina-movie")", "\"tambelorina\x7f\"", 2, "format",
     "found \"tambelorina\\u007f\""},
    {"LongUnknownKey", R"("version": 1,)",
     R"("version": 1, "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa": 3,)", 3,
     R"(["aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa..."])", "unknown key"},
    {"WrongVersion", R"("version": 1)", R"("version": 2)", 3, "version", "unsupported version 2"},
    {"MissingTopLevelField", "  \"bytesTotal\": 743843,\n", "", 1, "bytesTotal", "missing field"},
    {"UnknownTopLevelKey", R"("version": 1,)", R"("version": 1, "colour": 3,)", 3, "colour", "unknown key"},
    {"DuplicateKey", R"("height": 480)", R"("height": 480, "height": 480)", 4, "stage.height",
     "duplicate key"},
    {"MistypedField", R"("width": 320)", R"("width": "320")", 4, "stage.width",
     "expected a number, found a string"},
    {"StageWithoutSize", R"("width": 320)", R"("width": 0)", 4, "stage.width", "above 0"},
    {"NegativeBytesTotal", "743843", "-1", 5, "bytesTotal", "from 0 to 4294967295"},
    {"DuplicateFontName", R"("Bauhaus 93")", R"("Balloon XBd BT")", 8, "fonts[1].name",
     "duplicate font name"},
    {"MissingPathData", R"({"d": "M 0 0 L 4 0 L 4 4", )", "{", 15, "characters[0].paths[2].d",
     "missing field"},
    {"BadPathCommand", "M0,0 Q5,5 10,0", "M0,0 C5,5 10,0", 14, "characters[0].paths[1].d",
     "bad path: column 6, \"C\": unknown command"},
    {"BadColour", R"("#9C2D2B")", R"("#9C2D2")", 18, "characters[2].runs[0].color", "expected a colour"},
    {"BadColourDigit", R"("#63894E80")", R"("#63894G80")", 12, "characters[0].paths[0].fill",
     "expected a colour"},
    {"FillWithTwoKinds", R"({"linear": {)", R"({"radial": {}, "linear": {)", 14,
     "characters[0].paths[1].fill", "exactly one of linear, radial and bitmap"},
    {"FallingGradientStops", R"([[0, "#FF0000"], [1, "#0000FF80"]])",
     R"([[0.6, "#FF0000"], [0.5, "#0000FF80"]])", 14, "characters[0].paths[1].fill.linear.stops[1][0]",
     "0.5 after 0.6"},
    {"BitmapFillOfAText", R"("bitmap": {"id": 2)", R"("bitmap": {"id": 3)", 15,
     "characters[0].paths[2].fill.bitmap.id", "character 3 is a text, not a bitmap"},
    {"BadPixel", R"("00000000 FF00FF00")", R"("00000000 FF00FG00")", 16, "characters[1].rows[1]",
     "pixel 2 (column 10) is not 8 hexadecimal digits"},
    {"RowTooShort", R"("FFFF0000 80FFFFFF")", R"("FFFF0000")", 16, "characters[1].rows[0]",
     "expected 2 pixels"},
    {"MissingRow", R"(, "00000000 FF00FF00"])", R"(])", 16, "characters[1].rows", "expected 2 rows"},
    {"UnknownFont", R"("font": "Balloon XBd BT", "size": 20)", R"("font": "Balloon", "size": 20)", 18,
     "characters[2].runs[0].font", "unknown font \"Balloon\""},
    {"GlyphMissingFromFont", R"("text": "JUGAR")", R"("text": "JUGAr")", 18, "characters[2].runs[0].text",
     "font \"Balloon XBd BT\" has no glyph for \"r\" (U+0072), character 5"},
    {"ParagraphGlyphMissing", R"("text": "0")", R"("text": "0\n")", 21, "characters[3].paragraphs[0].text",
     "no glyph for \"\\n\""},
    {"UnknownAlignment", R"("align": "center")", R"("align": "middle")", 20, "characters[3].align",
     "\"left\""},
    {"DuplicateId", R"({"id": 4,)", R"({"id": 3,)", 19, "characters[3].id", "duplicate id 3"},
    {"IdNotWhole", R"({"id": 6,)", R"({"id": 6.5,)", 25, "characters[5].id", "expected a whole number"},
    {"IdZero", R"({"id": 6,)", R"({"id": 0,)", 25, "characters[5].id", "from 1 to 65535"},
    {"UnknownType", R"("type": "sound")", R"("type": "noise")", 25, "characters[5].type",
     "unknown type \"noise\""},
    {"UnknownCharacterKey", R"("type": "sound",)", R"("type": "sound", "loop": true,)", 25,
     "characters[5].loop", "unknown key"},
    {"AbsoluteSoundFile", R"("sounds/crash.mp3")", R"("/etc/passwd")", 25, "characters[5].file", "absolute"},
    {"SoundFileLeavingTheFolder", R"("sounds/crash.mp3")", R"("sounds/../../crash.mp3")", 25,
     "characters[5].file", "\"..\""},
    {"ThreeChannels", R"("channels": 1)", R"("channels": 3)", 25, "characters[5].channels", "from 1 to 2"},
    {"UnknownButtonState", R"(["hit"])", R"(["press"])", 24, "characters[4].records[1].states[0]",
     "unknown state \"press\""},
    {"ButtonShowsUnknownCharacter", R"({"character": 3,)", R"({"character": 8,)", 23,
     "characters[4].records[0].character", "unknown character 8"},
    {"FrameCountZero", R"("main": {"frameCount": 3)", R"("main": {"frameCount": 0)", 30, "main.frameCount",
     "from 1 to 16000"},
    {"FrameCountAbsurd", R"("main": {"frameCount": 3)", R"("main": {"frameCount": 16001)", 30,
     "main.frameCount", "from 1 to 16000"},
    {"FrameBeyondFrameCount", R"({"frame": 3,)", R"({"frame": 4,)", 35, "main.frames[2].frame",
     "beyond the timeline's 3 frames"},
    {"FramesOutOfOrder", R"({"frame": 2, "label": "transicion")", R"({"frame": 1, "label": "transicion")", 32,
     "main.frames[1].frame", "rising order"},
    {"DuplicateLabel", R"({"frame": 3, "tags")", R"({"frame": 3, "label": "transicion", "tags")", 35,
     "main.frames[2].label", "already on frame 2"},
    {"TagOfNoKind", R"({"remove": 4})", R"({"erase": 4})", 35, "main.frames[2].tags[1]",
     "one of place, modify, remove, sound or link"},
    {"TagOfTwoKinds", R"({"remove": 4})", R"({"remove": 4, "sound": 6})", 35, "main.frames[2].tags[1].sound",
     "only one of"},
    {"ModifyWithCharacter", R"({"modify": 3,)", R"({"modify": 3, "place": 1,)", 35,
     "main.frames[2].tags[0].place", "a modify has no character"},
    {"ModifyWithName", R"({"modify": 3,)", R"({"modify": 3, "name": "coche",)", 35,
     "main.frames[2].tags[0].name", "unknown key"},
    {"MatrixAndAt", R"({"modify": 3, "at": [7, 8])",
     R"({"modify": 3, "matrix": [1, 0, 0, 1, 0, 0], "at": [7, 8])", 35, "main.frames[2].tags[0].at",
     "matrix or at, not both"},
    {"ShortMatrix", R"("matrix": [1, 0.5, -0.5, 1, 5, 6])", R"("matrix": [1, 0.5, -0.5, 1, 5])", 33,
     "main.frames[1].tags[1].matrix", "an array of 6 numbers, found 5"},
    {"DepthZero", R"({"remove": 4})", R"({"remove": 0})", 35, "main.frames[2].tags[1].remove",
     "from 1 to 65535"},
    {"AlphaAboveOne", R"("alpha": 0.25)", R"("alpha": 1.5)", 33, "main.frames[1].tags[1].alpha",
     "from 0 to 1, found 1.5"},
    {"ClipDepthBelowDepth", R"("clipDepth": 5)", R"("clipDepth": 2)", 33, "main.frames[1].tags[1].clipDepth",
     "not above"},
    {"PlaceOfUnknownCharacter", R"({"place": 5, "depth": 4})", R"({"place": 9, "depth": 4})", 34,
     "main.frames[1].tags[2].place", "unknown character 9"},
    {"PlaceOfASound", R"({"place": 5, "depth": 4})", R"({"place": 6, "depth": 4})", 34,
     "main.frames[1].tags[2].place", "is a sound, which cannot be shown"},
    {"SoundTagOfAShape", R"({"sound": 6})", R"({"sound": 1})", 28, "characters[6].frames[1].tags[1].sound",
     "character 1 is a shape, not a sound"},
    {"LinkToAShape", R"({"link": 7,)", R"({"link": 1,)", 32, "main.frames[1].tags[0].link",
     "only clips and the main timeline (0)"},
    {"LinkWithoutClass", R"(, "class": "game.Sounds")", "", 32, "main.frames[1].tags[0].class",
     "missing field"},
    {"ClipContainsItself", R"([{"place": 1, "depth": 1}])", R"([{"place": 7, "depth": 1}])", 27,
     "characters[6].frames[0].tags[0].place", "character 7 contains itself: 7 -> 7"},
    {"ButtonContainsItself", R"({"character": 3,)", R"({"character": 5,)", 23,
     "characters[4].records[0].character", "character 5 contains itself: 5 -> 5"},
    {"ButtonAndClipContainEachOther", R"({"character": 3,)", R"({"character": 7,)", 27,
     "characters[6].frames[0].tags[0].place", "character 5 contains itself: 5 -> 7 -> 5",
     R"([{"place": 1, "depth": 1}])", R"([{"place": 5, "depth": 1}])"},
};

// The lambda makes each case's name its test name, so names must stay unique and usable as
// identifiers.
INSTANTIATE_TEST_SUITE_P(ParseMovie, BrokenMovies, testing::ValuesIn(brokenMovies),
                         [](const testing::TestParamInfo<BrokenMovie>& param) { return param.param.name; });

TEST(ParseMovie, FaultsOfTheWholeDocument) {
    // Only the line, path and reason are compared here; the file name is not checked.
    const struct {
        std::string_view text;
        int line;
        const char* path;
        const char* reason;
    } cases[] = {
        {"", 1, "", "unexpected end of input"},
        {"[]", 1, "", "expected an object, found an array"},
        {"{}", 1, "format", "missing field"},
        {"\n\n{\"format\": \"tambelorina-movie\", \"version\": 1} x", 3, "", "malformed JSON"},
        {"{\"format\": \"tambelorina-movie\",\n \"version\": 1\n}", 1, "stage", "missing field"},
        {"{\"format\": \"tambelorina-movie\", \"version\": \"1\"}", 1, "version", "expected a number"},
        {"{\"a\": \"\xff\"}", 1, "a", "malformed JSON"},
    };
    for (const auto& c : cases) {
        // SCOPED_TRACE adds the case's text to any failure inside the loop, so one loop can hold
        // all cases.
        SCOPED_TRACE(c.text);
        const LoadError error = errorOf(parseMovie(c.text, "m.json", someFolder, SoundFileCheck::Skipped));
        EXPECT_EQ(error.line, c.line) << error.message();
        EXPECT_EQ(error.path, c.path) << error.message();
        EXPECT_NE(error.reason.find(c.reason), std::string::npos) << error.message();
    }
}

// 100,000 bytes with no closing quote: the reason must still say what is wrong while the whole
// message stays under 200 bytes, so the token is cut.
TEST(ParseMovie, MalformedJsonShowsOnlyTheStartOfALongToken) {
    const std::string unterminated = "{\"format\": \"" + std::string(100000, 'x');
    const LoadError error = errorOf(parseMovie(unterminated, "m.json", someFolder, SoundFileCheck::Skipped));
    EXPECT_NE(error.reason.find("missing closing quote"), std::string::npos) << error.message();
    EXPECT_LT(error.message().size(), 200u) << error.message();
}

// 100,000 nested arrays are refused once they pass 32 levels, rather than recursed through to the
// end.
TEST(ParseMovie, RefusesDeepNestingWithoutExhaustingTheStack) {
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    const LoadError error = errorOf(parseMovie(deep, "deep.json", someFolder, SoundFileCheck::Skipped));
    EXPECT_NE(error.reason.find("nested deeper than 32 levels"), std::string::npos) << error.message();
}

// Clips 2 to `top`, each placing the one below it `copies` times (at depths 1, 2, ...), over a
// shape (character 1); the main timeline places the top clip once.
std::string chainOfClips(int top, int copies) {
    // Character 1 is a one-square shape that every chain ends in.
    std::string characters =
        R"({"id": 1, "type": "shape", "paths": [{"d": "M0 0 L1 0 L1 1 Z", "fill": "#000000"}]})";
    // Clip `id` places clip id - 1 (the shape when id is 2), `copies` times at depths 1 to copies.
    // With top 3 and copies 2, clip 2 holds two shapes, clip 3 holds two of clip 2, and the main
    // timeline holds clip 3.
    for (int id = 2; id <= top; ++id) {
        std::string tags;
        for (int depth = 1; depth <= copies; ++depth) {
            tags += (depth > 1 ? ", " : "") + std::string(R"({"place": )") + std::to_string(id - 1) +
                    R"(, "depth": )" + std::to_string(depth) + "}";
        }
        characters += ",\n" + std::string(R"({"id": )") + std::to_string(id) +
                      R"(, "type": "clip", "frameCount": 1, "frames": [{"frame": 1, "tags": [)" + tags +
                      "]}]}";
    }
    // The stage line, then bytesTotal with the characters' opening bracket, come before the
    // characters; no fonts are declared, which the shape does not need.
    return R"({"format": "tambelorina-movie", "version": 1,
 "stage": {"width": 320, "height": 480, "frameRate": 24, "background": "#FFFFFF"},
 "bytesTotal": 0, "fonts": [], "characters": [
)" + characters +
           R"(],
 "main": {"frameCount": 1, "frames": [{"frame": 1, "tags": [{"place": )" +
           std::to_string(top) + R"(, "depth": 1}]}]}})";
}

TEST(ParseMovie, RefusesClipsNestedTooDeepOrHoldingTooMuchAtOnce) {
    // The main timeline, top - 1 clips and the shape nest top + 1 levels deep; with two copies
    // a level the main timeline holds 2^top display objects.
    EXPECT_NE(movieOf(parseMovie(chainOfClips(63, 1), "m.json", someFolder, SoundFileCheck::Skipped)),
              nullptr);
    LoadError error = errorOf(parseMovie(chainOfClips(64, 1), "m.json", someFolder, SoundFileCheck::Skipped));
    EXPECT_EQ(error.path, "main.frames[0].tags[0].place") << error.message();
    EXPECT_NE(error.reason.find("65 levels deep (at most 64)"), std::string::npos) << error.message();

    EXPECT_NE(movieOf(parseMovie(chainOfClips(16, 2), "m.json", someFolder, SoundFileCheck::Skipped)),
              nullptr);
    error = errorOf(parseMovie(chainOfClips(17, 2), "m.json", someFolder, SoundFileCheck::Skipped));
    EXPECT_EQ(error.line, 20) << error.message();
    EXPECT_EQ(error.path, "characters[16].frames[0].tags[1].place") << error.message();
    EXPECT_NE(error.reason.find("character 17 would hold 131071 display objects at once (at most 100000)"),
              std::string::npos)
        << error.message();
    // Forty levels would be a trillion objects: refused as quickly.
    error = errorOf(parseMovie(chainOfClips(40, 2), "m.json", someFolder, SoundFileCheck::Skipped));
    EXPECT_EQ(error.path, "characters[16].frames[0].tags[1].place") << error.message();
}

TEST(ParseMovie, LinesCountFromTheValueNotTheCharacterAfterIt) {
    // The JSON reader looks one character past a number; the line must still be the number's.
    const std::string text = replaced(goodMovie, "\"bytesTotal\": 743843,\n", "\"bytesTotal\":\n-5\n,\n");
    const LoadError error = errorOf(parseMovie(text, "m.json", someFolder, SoundFileCheck::Skipped));
    EXPECT_EQ(error.line, 6) << error.message();
    EXPECT_EQ(error.path, "bytesTotal");
}

TEST(LoadError, MessageNamesFileLinePathAndReason) {
    EXPECT_EQ((LoadError{"content/movie.json", 12, "characters[3].paths[0].d", "bad path"}).message(),
              "content/movie.json:12: characters[3].paths[0].d: bad path");
    EXPECT_EQ((LoadError{"m.json", 1, "", "malformed JSON"}).message(), "m.json:1: malformed JSON");
    EXPECT_EQ((LoadError{"m.json", 0, "", "no such file"}).message(), "m.json: no such file");
}

// A movie folder of its own under the test's temporary directory.
class MovieFolder : public testing::Test {
  protected:
    // The folder is named after the current test, so each test gets its own. Removing it first
    // clears what an interrupted run left behind, and the sounds subfolder holds the
    // "sounds/crash.mp3" that goodMovie names.
    void SetUp() override {
        folder_ =
            fs::path(testing::TempDir()) /
            ("content_test_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "sounds");
    }
    // Removes the folder with everything in it, including links made by the tests.
    void TearDown() override { fs::remove_all(folder_); }

    void write(const fs::path& relative, std::string_view text) const {
        // The unnamed stream is closed at the end of the statement, so the file is complete before
        // anything loads it.
        std::ofstream(folder_ / relative, std::ios::binary) << text;
    }

    fs::path folder_;
};

// loadMovie checks sound files unless told to skip them. This content is no real mp3, yet the load
// succeeds, so the check covers the file and not its format.
TEST_F(MovieFolder, LoadsTheFileAndResolvesSoundFiles) {
    write("movie.json", goodMovie);
    write("sounds/crash.mp3", "not really an mp3, but a readable file");
    const auto movie = movieOf(loadMovie(folder_ / "movie.json"));
    ASSERT_NE(movie, nullptr);
    const fs::path file = characterOf<player::SoundDef>(*movie, 6).file;
    EXPECT_TRUE(file.is_absolute());
    // equivalent compares the files themselves, so the test does not depend on how the absolute
    // path is spelled.
    EXPECT_TRUE(fs::equivalent(file, folder_ / "sounds" / "crash.mp3"));
}

TEST_F(MovieFolder, SoundFileMustBeAReadableRegularFileInsideTheFolder) {
    write("movie.json", goodMovie);
    const std::string movieFile = (folder_ / "movie.json").string();

    LoadError error = errorOf(loadMovie(movieFile));
    EXPECT_EQ(error.line, 25);
    EXPECT_EQ(error.path, "characters[5].file");
    EXPECT_NE(error.reason.find("no such file"), std::string::npos) << error.message();

    // A directory under the sound's name gets past the existence check but not the regular-file
    // check. It is removed so that the link below can take the name.
    fs::create_directory(folder_ / "sounds" / "crash.mp3");
    error = errorOf(loadMovie(movieFile));
    EXPECT_NE(error.reason.find("not a regular file"), std::string::npos) << error.message();
    fs::remove(folder_ / "sounds" / "crash.mp3");

    // A symbolic link that leads out of the folder is refused even though its name stays inside.
    const fs::path outside = folder_.parent_path() / (folder_.filename().string() + "_outside.mp3");
    std::ofstream(outside) << "sound";
    fs::create_symlink(outside, folder_ / "sounds" / "crash.mp3");
    error = errorOf(loadMovie(movieFile));
    EXPECT_NE(error.reason.find("leads out of the movie file's folder"), std::string::npos)
        << error.message();
    fs::remove(outside);

    // The same names load when the files are not checked.
    EXPECT_NE(movieOf(loadMovie(movieFile, SoundFileCheck::Skipped)), nullptr);
}

// A missing movie file and a folder given as one are faults of the file, not of a line, so their
// line is 0 and their messages carry none.
TEST_F(MovieFolder, FileLevelFaultsHaveNoLine) {
    const LoadError missing = errorOf(loadMovie(folder_ / "absent.json"));
    EXPECT_EQ(missing.line, 0);
    EXPECT_EQ(missing.message(), (folder_ / "absent.json").string() + ": no such file");
    EXPECT_EQ(errorOf(loadMovie(folder_ / "sounds")).reason, "not a regular file");
}

TEST(RealMovie, HasTheGamesFramesLinksAndLabels) {
    const fs::path contentDir = TAMBELORINA_TEST_CONTENT_DIR;
    const auto movie = movieOf(loadMovie(contentDir / "movie.json"));
    ASSERT_NE(movie, nullptr);

    // Frame counts and frame numbers here are those of the movie in the content folder; the loop
    // below walks frames 1 to 302, indexing frames[frame - 1].
    ASSERT_EQ(movie->mainTimeline.frameCount(), 302);
    // Links by main frame, in the order the frames give them.
    std::vector<std::tuple<int, player::CharacterId, std::string>> links;
    for (int frame = 1; frame <= movie->mainTimeline.frameCount(); ++frame) {
        for (const player::FrameTag& tag : movie->mainTimeline.frames[frame - 1].tags) {
            if (const auto* link = std::get_if<player::LinkTag>(&tag)) {
                links.emplace_back(frame, link->character, link->className);
            }
        }
    }
    // Links are expected in the order their tags appear, so in frame 301 character 112 comes
    // before 74 and the list is not sorted by id.
    EXPECT_EQ(links, (std::vector<std::tuple<int, player::CharacterId, std::string>>{
                         {1, 0, "torvenil_fla.MainTimeline"},
                         {138, 54, "torvenil_fla.S_22"},
                         {301, 112, "torvenil_fla.S_42"},
                         {301, 74, "torvenil_fla.S_30"}}));
    // frames[269] is frame 270 in the JSON's numbering.
    EXPECT_EQ(movie->mainTimeline.frames[269].label, "transicion");
    for (const player::CharacterId linked : {54, 74, 112}) {
        const player::CharacterDef* def = movie->find(linked);
        ASSERT_NE(def, nullptr) << linked;
        EXPECT_TRUE(std::holds_alternative<player::ClipDef>(*def)) << linked;
    }
    // Its three sounds resolve to the committed files.
    int sounds = 0;
    for (const auto& [id, def] : movie->characters) {
        if (const auto* sound = std::get_if<player::SoundDef>(&def)) {
            ++sounds;
            // Each sound's file must resolve to a file directly in the content folder's sounds
            // folder, compared as the same directory rather than as text.
            EXPECT_TRUE(fs::equivalent(fs::path(sound->file).parent_path(), contentDir / "sounds"))
                << sound->file;
        }
    }
    EXPECT_EQ(sounds, 3);
}

}  // namespace
