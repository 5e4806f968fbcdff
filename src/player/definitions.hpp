#pragma once
// The movie as the player plays it: character definitions and timelines. The content
// loader builds these from the movie file; tests build small movies by hand. They are
// plain data and never change while a movie plays.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "geometry.hpp"

namespace player {

using CharacterId = int;

struct FlattenedShape;  // shape.hpp

struct Rgba {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 255;  // 0 to 255
    friend bool operator==(const Rgba&, const Rgba&) = default;
};

// ---- shapes -------------------------------------------------------------------

struct PathSegment {
    enum class Kind : std::uint8_t { MoveTo, LineTo, CurveTo };  // CurveTo: quadratic, through `control`
    Kind kind = Kind::MoveTo;
    Point to;
    Point control;
};

struct GradientStop {
    double ratio = 0.0;  // 0 to 1
    Rgba color;

    friend bool operator==(const GradientStop&, const GradientStop&) = default;
};

struct FillStyle {
    enum class Kind : std::uint8_t { Solid, LinearGradient, RadialGradient, Bitmap };
    Kind kind = Kind::Solid;
    Rgba color;                       // Solid
    std::vector<GradientStop> stops;  // gradients
    Point from;                       // linear gradient: ratio 0 at `from`, 1 at `to`
    Point to;
    Point center;  // radial gradient: ratio 0 at `center`, 1 at `radius`
    double radius = 0.0;
    CharacterId bitmap = 0;  // Bitmap: the bitmap character, drawn through `bitmapMatrix`
    Matrix bitmapMatrix;
};

struct LineStyle {
    double width = 1.0;  // pixels
    Rgba color;
};

// One path: its closed contours are filled with the even-odd rule (so a contour
// inside another cuts a hole), and its segments are stroked when `line` is set.
struct ShapePath {
    std::vector<PathSegment> segments;
    std::optional<FillStyle> fill;
    std::optional<LineStyle> line;
};

struct ShapeDef {
    std::vector<ShapePath> paths;
};

struct BitmapDef {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> premultipliedArgb;  // width × height, row by row
};

// ---- texts ----------------------------------------------------------------------

// A run of static text: glyphs of one font, size and colour on one baseline, starting at x.
struct TextRun {
    std::string font;  // the movie's font name, e.g. "Balloon XBd BT"
    double size = 12.0;
    Rgba color;
    double x = 0.0;
    double baseline = 0.0;
    std::string text;  // UTF-8
};

struct StaticTextDef {
    std::vector<TextRun> runs;
    Rectangle bounds;  // in the text's own coordinates
};

enum class TextAlign : std::uint8_t { Left, Center, Right };

// One paragraph of an edit text; a paragraph with a url is a link.
struct Paragraph {
    std::string text;
    std::string url;
    std::string target;
};

struct EditTextDef {
    std::string font;
    double size = 12.0;
    Rgba color;
    TextAlign align = TextAlign::Left;
    Rectangle box;  // in the field's own coordinates
    double leading = 0.0;
    bool multiline = false;
    bool wordWrap = false;
    bool selectable = true;
    bool readOnly = true;
    std::vector<Paragraph> initialText;
};

struct FontDef {
    std::string name;     // the name the texts use
    std::string glyphs;   // the characters the movie embeds (UTF-8)
    std::string standIn;  // the installed font family that draws them
    std::string style;    // its style, e.g. "Bold"
};

// ---- buttons ----------------------------------------------------------------------

struct ButtonRecord {
    CharacterId character = 0;
    int depth = 1;
    Matrix matrix;
    double alpha = 1.0;
    bool up = false;
    bool over = false;
    bool down = false;
    bool hit = false;
};

struct ButtonDef {
    std::vector<ButtonRecord> records;
};

// ---- sounds ------------------------------------------------------------------------

struct SoundDef {
    std::string name;  // e.g. "crash_sound"
    std::string file;  // path of the encoded sound, as the front end opens it
    int sampleRate = 44100;
    int channels = 2;
    std::uint32_t sampleCount = 0;  // samples per channel
};

// ---- timelines -----------------------------------------------------------------------

// Places a character at a depth (replacing what stood there), or, without a
// character, changes the object already at that depth.
struct PlaceTag {
    int depth = 1;
    std::optional<CharacterId> character;
    std::optional<std::string> name;
    std::optional<Matrix> matrix;
    std::optional<double> alpha;   // multiplier, 0 to 1
    std::optional<int> clipDepth;  // the object masks the depths above it up to this one
};

struct RemoveTag {
    int depth = 1;
};

struct StartSoundTag {
    CharacterId sound = 0;
};

// Links a character to a script class; takes effect when the frame plays.
struct LinkTag {
    CharacterId character = 0;
    std::string className;  // qualified, e.g. "torvenil_fla.S_42"
};

using FrameTag = std::variant<PlaceTag, RemoveTag, StartSoundTag, LinkTag>;

struct FrameDef {
    std::optional<std::string> label;
    std::vector<FrameTag> tags;  // applied in this order
};

struct ClipDef {
    std::vector<FrameDef> frames;  // frames[0] is frame 1; at least one frame
    int frameCount() const { return static_cast<int>(frames.size()); }
};

using CharacterDef =
    std::variant<ShapeDef, BitmapDef, StaticTextDef, EditTextDef, ButtonDef, ClipDef, SoundDef>;

struct MovieDef {
    double width = 320.0;  // stage, pixels
    double height = 480.0;
    double frameRate = 24.0;
    Rgba background{255, 255, 255, 255};
    std::uint32_t bytesTotal = 0;  // the movie's length, as the loader reports it
    std::vector<FontDef> fonts;
    std::map<CharacterId, CharacterDef> characters;  // every character but the main timeline
    ClipDef mainTimeline;                            // character 0
    // Hit-test outlines of the shapes, built ahead by buildOutlines() (shape.hpp; the
    // loader does), so that the first placement of a shape does not build one inside a
    // loop. A shape without one here gets it built when first placed.
    std::map<CharacterId, std::shared_ptr<const FlattenedShape>> outlines;

    const CharacterDef* find(CharacterId id) const {
        auto it = characters.find(id);
        return it == characters.end() ? nullptr : &it->second;
    }
};

}  // namespace player
