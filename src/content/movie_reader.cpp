// parseMovie: the movie file's schema, read from the JSON tree into the player's definitions.

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>

#include "content/containment.hpp"
#include "content/json_document.hpp"
#include "content/json_place.hpp"
#include "content/json_reading.hpp"
#include "content/movie_loader.hpp"
#include "content/path_data.hpp"
#include "content/sound_file.hpp"
#include "player/shape.hpp"
#include "player/utf8.hpp"

namespace content {
namespace {

namespace fs = std::filesystem;
using Kind = JsonValue::Kind;
using player::CharacterId;

// Character ids run from 1 to this. Id 0 stands for the main timeline, and only a link tag may
// name it (see readTag and checkReferences).
constexpr long long maxCharacterId = 65535;
constexpr long long maxDepth = 65535;
constexpr long long maxFrameCount = 16000;
// Each frame of each timeline costs memory whether it holds anything or not.
constexpr long long maxFramesInAll = 100000;
// Stage width and height must be above 0 and at most this.
constexpr double maxStageSide = 8192.0;
constexpr double maxFrameRate = 255.0;
constexpr long long maxBitmapSide = 8192;
constexpr double maxFontSize = 1000.0;
constexpr double maxLineWidth = 1000.0;
// The largest 32-bit unsigned value, so that bytesTotal and sample counts fit the uint32 fields
// they are cast to.
constexpr long long maxUint32 = 4294967295LL;

// checkReferences indexes this by the variant index of a definition to name its type in messages,
// so the order must follow player::CharacterDef's alternatives. The static_assert checks only the
// count, not the order.
constexpr std::array<std::string_view, 7> characterTypeNames = {"shape",  "bitmap", "text", "edittext",
                                                                "button", "clip",   "sound"};
static_assert(std::variant_size_v<player::CharacterDef> == characterTypeNames.size(),
              "one type name for each kind of character, in the variant's order");

// What a reference needs the character it names to be.
enum class Wants : std::uint8_t { Shown, Sound, Linkable, Bitmap };

// A character id met while reading. It is kept until every character is known, so that an id may
// name a character listed later in the array; checkReferences resolves each one.
struct Reference {
    CharacterId id = 0;
    Wants wants = Wants::Shown;
    const JsonValue* idValue = nullptr;  // where the reference stands, for faults
};

// Builds one MovieDef from one document. read fills movie_ and the bookkeeping members as it goes,
// so parseMovie makes a fresh reader for each call.
class MovieReader {
  public:
    MovieReader(fs::path movieFolder, SoundFileCheck soundFiles)
        : movieFolder_(std::move(movieFolder)), soundFiles_(soundFiles) {}

    // Fonts are read before characters because texts look up glyphsByFont_. Characters are read
    // before the main timeline, and references and containment are checked only after everything
    // has been read. Any fault throws a JsonFault out of read, and parseMovie turns it into a
    // LoadError.
    std::shared_ptr<player::MovieDef> read(const JsonValue& document) {
        expectKind(document, Kind::Object);
        // Format and version come first, so that some other JSON file is told apart as such rather
        // than by its first unknown key.
        checkFormat(document);
        // Unknown top-level keys are rejected only here, after checkFormat has accepted the format
        // and version.
        const JsonFields fields(document,
                                {"format", "version", "stage", "bytesTotal", "fonts", "characters", "main"});
        readStage(fields.get("stage"));
        movie_->bytesTotal =
            static_cast<std::uint32_t>(readWholeNumber(fields.get("bytesTotal"), 0, maxUint32));
        readFonts(fields.get("fonts"));
        readCharacters(fields.get("characters"));
        // The main timeline is read with owner 0, the id that link tags use for it.
        const JsonFields mainFields(fields.get("main"), {"frameCount", "frames"});
        movie_->mainTimeline = readTimeline(mainFields, 0);
        // Runs after every character has been read, so a forward reference such as a clip placing
        // character 40 before 40 is listed is accepted.
        checkReferences();
        // shown_ holds every placement and button record collected during the read.
        checkContainment(*movie_, shown_);
        // Built here, once, rather than when a shape is first placed, inside a frame.
        player::buildOutlines(*movie_);
        return movie_;
    }

  private:
    // Reads the two members with requireMember, so any other keys are not judged yet. The version
    // must equal 1 exactly, and "1.0" passes as well. A version of 1.5 fails with "unsupported
    // version 1.5 (this program reads 1)".
    static void checkFormat(const JsonValue& document) {
        const JsonValue& format = requireMember(document, "format");
        if (readString(format) != "tambelorina-movie") {
            failAt(format, "expected \"tambelorina-movie\", found " + quoteForMessage(format.text));
        }
        const JsonValue& version = requireMember(document, "version");
        if (readNumber(version) != 1.0) {
            failAt(version,
                   "unsupported version " + formatNumber(version.number) + " (this program reads 1)");
        }
    }

    // Width and height must each be above 0 and at most 8192, and the frame rate above 0 and at
    // most 255.
    void readStage(const JsonValue& node) {
        const JsonFields fields(node, {"width", "height", "frameRate", "background"});
        movie_->width = readPositiveNumber(fields.get("width"), maxStageSide);
        movie_->height = readPositiveNumber(fields.get("height"), maxStageSide);
        movie_->frameRate = readPositiveNumber(fields.get("frameRate"), maxFrameRate);
        movie_->background = readColour(fields.get("background"));
    }

    // Each font's glyph string is decoded and stored sorted in glyphsByFont_, which texts use
    // later to check their characters.
    void readFonts(const JsonValue& node) {
        const std::size_t count = readArray(node).size();
        for (std::size_t i = 0; i < count; ++i) {
            const JsonFields fields(node.items[i], {"name", "standIn", "style", "glyphs"});
            player::FontDef font;
            const JsonValue& name = fields.get("name");
            font.name = readNonEmptyString(name);
            // Duplicate names are found through glyphsByFont_, which by this point holds every
            // earlier font.
            if (glyphsByFont_.contains(font.name)) {
                failAt(name, "duplicate font name " + quoteForMessage(font.name));
            }
            font.standIn = readNonEmptyString(fields.get("standIn"));
            // style is optional; when it is given, it must be a string, and it may be empty.
            if (const auto style = fields.find("style")) {
                font.style = readString(*style);
            }
            const JsonValue& glyphs = fields.get("glyphs");
            font.glyphs = readString(glyphs);
            bool wellFormed = false;
            std::u32string codePoints = player::decodeUtf8(font.glyphs, &wellFormed);
            if (!wellFormed) {
                failAt(glyphs, "not valid UTF-8");
            }
            // Sorted so that checkGlyphs can use binary_search. A glyph repeated in the string is
            // harmless.
            std::sort(codePoints.begin(), codePoints.end());
            glyphsByFont_.emplace(font.name, std::move(codePoints));
            movie_->fonts.push_back(std::move(font));
        }
    }

    // Each character's id and type are read first. The type then picks the reader, and that reader
    // checks the object's other keys.
    void readCharacters(const JsonValue& node) {
        const std::size_t count = readArray(node).size();
        for (std::size_t i = 0; i < count; ++i) {
            const JsonValue& character = node.items[i];
            expectKind(character, Kind::Object);
            // requireMember is used instead of JsonFields because the allowed keys depend on the
            // type. Every reader's own key list repeats "id" and "type".
            const JsonValue& idNode = requireMember(character, "id");
            const auto id = static_cast<CharacterId>(readWholeNumber(idNode, 1, maxCharacterId));
            // Checked before the definition is read, so a second id 5 is reported at its id even
            // if the rest of it is also wrong.
            if (movie_->characters.contains(id)) {
                failAt(idNode, "duplicate id " + std::to_string(id));
            }
            const JsonValue& typeNode = requireMember(character, "type");
            const std::string& type = readString(typeNode);
            player::CharacterDef definition;
            if (type == "shape") {
                definition = readShape(character);
            } else if (type == "bitmap") {
                definition = readBitmap(character);
            } else if (type == "text") {
                definition = readStaticText(character);
            } else if (type == "edittext") {
                definition = readEditText(character);
            } else if (type == "button") {
                // The button's own id is passed so that its records can be entered in shown_ with
                // the button as owner.
                definition = readButton(character, id);
            } else if (type == "clip") {
                // A clip is a timeline plus the common keys, so its fields are checked here and
                // the clip id becomes the owner of its placements.
                const JsonFields fields(character, {"id", "type", "name", "frameCount", "frames"});
                checkCharacterName(fields);
                definition = readTimeline(fields, id);
            } else if (type == "sound") {
                definition = readSound(character);
            } else {
                failAt(typeNode, "unknown type " + quoteForMessage(type) +
                                     " (known: shape, bitmap, text, edittext, button, clip, sound)");
            }
            // Added only after the definition is read; references to it are checked later, in
            // checkReferences.
            movie_->characters.emplace(id, std::move(definition));
        }
    }

    // name is optional. If present it must be a string, but its value is not kept.
    static void checkCharacterName(const JsonFields& fields) {
        if (const auto name = fields.find("name")) {
            readString(*name);
        }
    }

    // Every caller has already passed idNode through readWholeNumber, so the number is a whole
    // number within the CharacterId range.
    void addReference(const JsonValue& idNode, Wants wants) {
        references_.push_back({static_cast<CharacterId>(idNode.number), wants, &idNode});
    }

    // ---- shapes ----

    player::ShapeDef readShape(const JsonValue& character) {
        // Each path needs path data in "d" and may add a fill and a line.
        const JsonFields fields(character, {"id", "type", "name", "paths"});
        checkCharacterName(fields);
        const JsonValue& paths = fields.get("paths");
        const std::size_t count = readArray(paths).size();
        player::ShapeDef shape;
        shape.paths.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            const JsonFields pathFields(paths.items[i], {"d", "fill", "line"});
            player::ShapePath& path = shape.paths.emplace_back();
            const JsonValue& d = pathFields.get("d");
            // parsePathData returns either the segments or an error, and the error's reason is
            // reported at the "d" string.
            auto segments = parsePathData(readString(d));
            if (const auto* error = std::get_if<PathDataError>(&segments)) {
                failAt(d, "bad path: " + error->reason());
            }
            path.segments = std::move(std::get<std::vector<player::PathSegment>>(segments));
            if (const auto fill = pathFields.find("fill")) {
                path.fill = readFill(*fill);
            }
            if (const auto line = pathFields.find("line")) {
                const JsonFields lineFields(*line, {"width", "color"});
                // A line width may be 0 and at most 1000.
                path.line = player::LineStyle{readNumberFrom(lineFields.get("width"), 0.0, maxLineWidth),
                                              readColour(lineFields.get("color"))};
            }
        }
        return shape;
    }

    // A fill is either a colour string for a solid fill or an object holding exactly one of
    // linear, radial or bitmap.
    player::FillStyle readFill(const JsonValue& node) {
        player::FillStyle fill;
        if (node.kind == Kind::String) {
            fill.color = readColour(node);
            return fill;
        }
        if (node.kind != Kind::Object) {
            failAt(node, "expected a colour or a fill object, found " + std::string(describeKind(node.kind)));
        }
        const JsonFields fields(node, {"linear", "radial", "bitmap"});
        const auto linear = fields.find("linear");
        const auto radial = fields.find("radial");
        const auto bitmap = fields.find("bitmap");
        // For example, {"linear": …, "radial": …} gives 2 and fails, and {} gives 0 and fails.
        const int given = int{linear != nullptr} + int{radial != nullptr} + int{bitmap != nullptr};
        if (given != 1) {
            failAt(node, "a fill object needs exactly one of linear, radial and bitmap");
        }
        if (linear) {
            const JsonFields gradient(*linear, {"from", "to", "stops"});
            fill.kind = player::FillStyle::Kind::LinearGradient;
            fill.from = readPoint(gradient.get("from"));
            fill.to = readPoint(gradient.get("to"));
            fill.stops = readStops(gradient.get("stops"));
        } else if (radial) {
            const JsonFields gradient(*radial, {"center", "radius", "stops"});
            fill.kind = player::FillStyle::Kind::RadialGradient;
            fill.center = readPoint(gradient.get("center"));
            const JsonValue& radius = gradient.get("radius");
            // The radius may be any finite number, so a negative one is rejected separately below.
            // A radius of 0 passes.
            fill.radius = readNumber(radius);
            if (fill.radius < 0.0) {
                failAt(radius, "a radius must not be negative");
            }
            fill.stops = readStops(gradient.get("stops"));
        } else {
            const JsonFields bitmapFields(*bitmap, {"id", "matrix"});
            fill.kind = player::FillStyle::Kind::Bitmap;
            const JsonValue& id = bitmapFields.get("id");
            fill.bitmap = static_cast<CharacterId>(readWholeNumber(id, 1, maxCharacterId));
            // The bitmap id is only recorded here; checkReferences later requires it to name a
            // bitmap character.
            addReference(id, Wants::Bitmap);
            if (const auto matrix = bitmapFields.find("matrix")) {
                fill.bitmapMatrix = readMatrix(*matrix);
            }
        }
        return fill;
    }

    // Each stop is a two-item array [ratio, colour] with a ratio from 0 to 1. Ratios may repeat
    // but must not fall: 0, 0.5, 0.5 passes, while 0.6 followed by 0.4 fails at 0.4 with "0.4
    // after 0.6".
    static std::vector<player::GradientStop> readStops(const JsonValue& node) {
        const std::size_t count = readArray(node).size();
        if (count == 0) {
            failAt(node, "a gradient needs at least one stop");
        }
        std::vector<player::GradientStop> stops;
        stops.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            const JsonValue& stop = node.items[i];
            if (readArray(stop).size() != 2) {
                failAt(stop, "expected a stop [ratio, \"#RRGGBB\"]");
            }
            const JsonValue& ratio = stop.items[0];
            player::GradientStop& added = stops.emplace_back();
            added.ratio = readNumberFrom(ratio, 0.0, 1.0);
            added.color = readColour(stop.items[1]);
            // stops and the items of node share indices, so stops[i - 1] is the stop just before
            // this one.
            if (i > 0 && added.ratio < stops[i - 1].ratio) {
                failAt(ratio, "stop ratios must not decrease: " + formatNumber(added.ratio) + " after " +
                                  formatNumber(stops[i - 1].ratio));
            }
        }
        return stops;
    }

    // ---- bitmaps ----

    static player::BitmapDef readBitmap(const JsonValue& character) {
        // Width and height are each from 1 to 8192. There must be exactly `height` row strings,
        // and each must hold `width` pixels.
        const JsonFields fields(character, {"id", "type", "name", "width", "height", "rows"});
        checkCharacterName(fields);
        player::BitmapDef bitmap;
        bitmap.width = static_cast<int>(readWholeNumber(fields.get("width"), 1, maxBitmapSide));
        bitmap.height = static_cast<int>(readWholeNumber(fields.get("height"), 1, maxBitmapSide));
        const JsonValue& rows = fields.get("rows");
        const std::size_t rowCount = readArray(rows).size();
        if (rowCount != static_cast<std::size_t>(bitmap.height)) {
            failAt(rows, "expected " + std::to_string(bitmap.height) + " rows (the height), found " +
                             std::to_string(rowCount));
        }
        for (std::size_t r = 0; r < rowCount; ++r) {
            const JsonValue& row = rows.items[r];
            // Rows are appended in order, so premultipliedArgb ends up with height × width
            // entries, row by row.
            readPixelRow(row, readString(row), bitmap);
        }
        return bitmap;
    }

    // Appends one row of "AARRGGBB AARRGGBB ..." to the bitmap, premultiplied.
    static void readPixelRow(const JsonValue& row, std::string_view text, player::BitmapDef& bitmap) {
        // Pixels are separated by runs of spaces or tabs, and leading or trailing blanks are
        // allowed. With width 2, " FF000000\t80FF0000 " gives two pixels.
        const auto width = static_cast<std::size_t>(bitmap.width);
        std::size_t found = 0;
        std::size_t at = 0;
        while (true) {
            while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) {
                ++at;
            }
            if (at == text.size()) {
                break;
            }
            std::size_t end = at;
            while (end < text.size() && text[end] != ' ' && text[end] != '\t') {
                ++end;
            }
            ++found;
            // Counted before the digits are parsed, so an overlong row fails at its first extra
            // pixel.
            if (found > width) {
                failAt(row, "more than " + std::to_string(width) + " pixels (the width)");
            }
            std::uint32_t argb = 0;
            // A pixel must be exactly 8 characters long, and the loop stops at the first character
            // that is not a hexadecimal digit.
            bool wellFormed = end - at == 8;
            for (std::size_t k = at; wellFormed && k < end; ++k) {
                const int digit = hexDigitValue(text[k]);
                wellFormed = digit >= 0;
                argb = (argb << 4) | static_cast<std::uint32_t>(digit);
            }
            if (!wellFormed) {
                failAt(row,
                       "pixel " + std::to_string(found) + " (column " + std::to_string(at + 1) +
                           ") is not 8 hexadecimal digits: " + quoteForMessage(text.substr(at, end - at)));
            }
            bitmap.premultipliedArgb.push_back(premultiplied(argb));
            at = end;
        }
        // Catches rows that are too short, including an empty row.
        if (found != width) {
            failAt(row, "expected " + std::to_string(width) + " pixels (the width), found " +
                            std::to_string(found));
        }
    }

    // Scales each colour channel by alpha/255, rounded to the nearest value by the +127. For
    // example, 0x80FF0000 has alpha 128, so red becomes (255×128+127)/255 = 128 and the result is
    // 0x80800000. Alpha 0xFF leaves the channels unchanged, and alpha 0 zeroes them.
    static std::uint32_t premultiplied(std::uint32_t argb) {
        const std::uint32_t alpha = argb >> 24;
        auto scaled = [alpha](std::uint32_t channel) { return (channel * alpha + 127) / 255; };
        return (alpha << 24) | (scaled((argb >> 16) & 0xFF) << 16) | (scaled((argb >> 8) & 0xFF) << 8) |
               scaled(argb & 0xFF);
    }

    // ---- texts ----

    const std::u32string& glyphsOf(const JsonValue& fontNode) const {
        // The font must be one declared in the fonts array. The returned reference stays valid
        // because glyphsByFont_ is not changed after readFonts.
        const std::string& name = readString(fontNode);
        const auto font = glyphsByFont_.find(name);
        if (font == glyphsByFont_.end()) {
            failAt(fontNode, "unknown font " + quoteForMessage(name) + " (not among the fonts)");
        }
        return font->second;
    }

    // Used only to show a missing glyph in a fault message.
    static std::string utf8Of(char32_t codePoint) {
        std::string bytes;
        player::appendUtf8(bytes, codePoint);
        return bytes;
    }

    // Every code point of the text must be in the font's sorted glyph list. The position in the
    // message counts code points, not bytes, so "é" missing from "café" is character 4.
    static void checkGlyphs(const JsonValue& textNode, const std::string& fontName,
                            const std::u32string& glyphs) {
        bool wellFormed = false;
        const std::u32string codePoints = player::decodeUtf8(textNode.text, &wellFormed);
        if (!wellFormed) {
            failAt(textNode, "not valid UTF-8");
        }
        for (std::size_t k = 0; k < codePoints.size(); ++k) {
            const char32_t codePoint = codePoints[k];
            if (!std::binary_search(glyphs.begin(), glyphs.end(), codePoint)) {
                std::array<char, 16> code{};
                // %04X pads to at least four digits, giving U+00E9 for é. Sixteen bytes also fit a
                // code point of up to eight hexadecimal digits.
                std::snprintf(code.data(), code.size(), "U+%04X", static_cast<unsigned>(codePoint));
                failAt(textNode, "font " + quoteForMessage(fontName) + " has no glyph for " +
                                     quoteForMessage(utf8Of(codePoint)) + " (" + code.data() +
                                     "), character " + std::to_string(k + 1) + " of the text");
            }
        }
    }

    // Each run names its own font and is checked against that font's glyphs.
    player::StaticTextDef readStaticText(const JsonValue& character) const {
        const JsonFields fields(character, {"id", "type", "name", "bounds", "runs"});
        checkCharacterName(fields);
        player::StaticTextDef text;
        text.bounds = readRectangle(fields.get("bounds"));
        const JsonValue& runs = fields.get("runs");
        const std::size_t count = readArray(runs).size();
        for (std::size_t i = 0; i < count; ++i) {
            const JsonFields runFields(runs.items[i], {"font", "size", "color", "x", "baseline", "text"});
            player::TextRun& run = text.runs.emplace_back();
            const JsonValue& font = runFields.get("font");
            // The font is resolved before the other run fields, so an unknown font is reported
            // first.
            const std::u32string& glyphs = glyphsOf(font);
            // font.text is already known to be a string, since glyphsOf read it with readString.
            run.font = font.text;
            run.size = readPositiveNumber(runFields.get("size"), maxFontSize);
            run.color = readColour(runFields.get("color"));
            // x and baseline may be any finite numbers, including negative ones.
            run.x = readNumber(runFields.get("x"));
            run.baseline = readNumber(runFields.get("baseline"));
            const JsonValue& runText = runFields.get("text");
            run.text = readString(runText);
            checkGlyphs(runText, run.font, glyphs);
        }
        return text;
    }

    // An edit text has one font for all of its text. Everything after box is optional and keeps
    // the EditTextDef value when absent.
    player::EditTextDef readEditText(const JsonValue& character) const {
        const JsonFields fields(
            character, {"id", "type", "name", "font", "size", "color", "box", "align", "leading", "multiline",
                        "wordWrap", "selectable", "readOnly", "paragraphs"});
        checkCharacterName(fields);
        player::EditTextDef text;
        const JsonValue& font = fields.get("font");
        const std::u32string& glyphs = glyphsOf(font);
        text.font = font.text;
        text.size = readPositiveNumber(fields.get("size"), maxFontSize);
        text.color = readColour(fields.get("color"));
        text.box = readRectangle(fields.get("box"));
        if (const auto align = fields.find("align")) {
            const std::string& name = readString(*align);
            if (name == "left") {
                text.align = player::TextAlign::Left;
            } else if (name == "center") {
                text.align = player::TextAlign::Center;
            } else if (name == "right") {
                text.align = player::TextAlign::Right;
            } else {
                // Any other alignment name fails, and the comparison is case-sensitive.
                failAt(*align, "expected \"left\", \"center\" or \"right\", found " + quoteForMessage(name));
            }
        }
        if (const auto leading = fields.find("leading")) {
            // leading may be any finite number.
            text.leading = readNumber(*leading);
        }
        // Pairs each optional boolean key with the field it sets, so all four are read the same
        // way.
        const std::pair<std::string_view, bool*> switches[] = {{"multiline", &text.multiline},
                                                               {"wordWrap", &text.wordWrap},
                                                               {"selectable", &text.selectable},
                                                               {"readOnly", &text.readOnly}};
        for (const auto& [key, target] : switches) {
            if (const auto value = fields.find(key)) {
                *target = readBoolean(*value);
            }
        }
        if (const auto paragraphs = fields.find("paragraphs")) {
            const std::size_t count = readArray(*paragraphs).size();
            for (std::size_t i = 0; i < count; ++i) {
                const JsonFields paragraphFields(paragraphs->items[i], {"text", "url", "target"});
                player::Paragraph& paragraph = text.initialText.emplace_back();
                const JsonValue& paragraphText = paragraphFields.get("text");
                paragraph.text = readString(paragraphText);
                // Every paragraph is checked against the edit text's single font.
                checkGlyphs(paragraphText, text.font, glyphs);
                if (const auto url = paragraphFields.find("url")) {
                    paragraph.url = readString(*url);
                }
                if (const auto target = paragraphFields.find("target")) {
                    paragraph.target = readString(*target);
                }
            }
        }
        return text;
    }

    // ---- buttons ----

    player::ButtonDef readButton(const JsonValue& character, CharacterId id) {
        // Each record shows a character at a depth from 1 to 65535 in a set of the four button
        // states.
        const JsonFields fields(character, {"id", "type", "name", "records"});
        checkCharacterName(fields);
        player::ButtonDef button;
        const JsonValue& records = fields.get("records");
        const std::size_t count = readArray(records).size();
        for (std::size_t i = 0; i < count; ++i) {
            const JsonFields recordFields(records.items[i],
                                          {"character", "depth", "states", "matrix", "alpha"});
            player::ButtonRecord& record = button.records.emplace_back();
            const JsonValue& shown = recordFields.get("character");
            record.character = static_cast<CharacterId>(readWholeNumber(shown, 1, maxCharacterId));
            // The character may be anything except a sound; checkReferences enforces this later.
            addReference(shown, Wants::Shown);
            record.depth = static_cast<int>(readWholeNumber(recordFields.get("depth"), 1, maxDepth));
            const JsonValue& states = recordFields.get("states");
            const std::size_t stateCount = readArray(states).size();
            for (std::size_t s = 0; s < stateCount; ++s) {
                const JsonValue& state = states.items[s];
                const std::string& name = readString(state);
                // Maps a state name to its flag. An unknown name gives nullptr, and a flag already
                // set means the name is listed twice. An empty states array is accepted.
                bool* flag = name == "up"     ? &record.up
                             : name == "over" ? &record.over
                             : name == "down" ? &record.down
                             : name == "hit"  ? &record.hit
                                              : nullptr;
                if (flag == nullptr) {
                    failAt(state, "unknown state " + quoteForMessage(name) + " (known: up, over, down, hit)");
                }
                if (*flag) {
                    failAt(state, "state " + quoteForMessage(name) + " listed twice");
                }
                *flag = true;
            }
            // The record is entered with the button as owner, depth 0 and the number of states it
            // lists.
            shown_.push_back({id, record.character, 0, static_cast<int>(stateCount), &shown});
            if (const auto matrix = recordFields.find("matrix")) {
                record.matrix = readMatrix(*matrix);
            }
            if (const auto alpha = recordFields.find("alpha")) {
                record.alpha = readNumberFrom(*alpha, 0.0, 1.0);
            }
        }
        return button;
    }

    // ---- sounds ----

    player::SoundDef readSound(const JsonValue& character) const {
        // The sound file name is resolved against movieFolder_. With SoundFileCheck::Required the
        // file must also exist there, and otherwise only the name is checked.
        const JsonFields fields(character,
                                {"id", "type", "name", "soundName", "file", "rate", "channels", "samples"});
        checkCharacterName(fields);
        player::SoundDef sound;
        sound.name = readNonEmptyString(fields.get("soundName"));
        const JsonValue& file = fields.get("file");
        auto resolved =
            resolveSoundFile(movieFolder_, readString(file), soundFiles_ == SoundFileCheck::Required);
        // resolveSoundFile returns either a reason for failure, which is reported at the "file"
        // string, or the resolved path.
        if (const auto* reason = std::get_if<std::string>(&resolved)) {
            failAt(file, *reason);
        }
        sound.file = std::get<fs::path>(resolved).string();
        // The rate is from 1 to 192000, channels is 1 or 2, and samples is from 0 to the 32-bit
        // maximum.
        sound.sampleRate = static_cast<int>(readWholeNumber(fields.get("rate"), 1, 192000));
        sound.channels = static_cast<int>(readWholeNumber(fields.get("channels"), 1, 2));
        sound.sampleCount = static_cast<std::uint32_t>(readWholeNumber(fields.get("samples"), 0, maxUint32));
        return sound;
    }

    // ---- timelines ----

    player::ClipDef readTimeline(const JsonFields& fields, CharacterId owner) {
        // Shared by clips and the main timeline: fields must already hold frameCount and frames.
        // Only frames that carry a label or tags are listed, and the rest stay empty.
        const JsonValue& frameCountNode = fields.get("frameCount");
        const long long frameCount = readWholeNumber(frameCountNode, 1, maxFrameCount);
        // A running total over every timeline read so far, main timeline included. For example,
        // six clips of 15000 frames reach 90000, and a seventh makes 105000, which fails at that
        // clip's frameCount.
        framesInAll_ += frameCount;
        if (framesInAll_ > maxFramesInAll) {
            failAt(frameCountNode, "the movie's timelines hold more than " + std::to_string(maxFramesInAll) +
                                       " frames in all");
        }
        player::ClipDef clip;
        // All frames exist from the start, so an unlisted frame is simply an empty FrameDef.
        clip.frames.resize(static_cast<std::size_t>(frameCount));
        const JsonValue& frames = fields.get("frames");
        const std::size_t count = readArray(frames).size();
        long long previous = 0;
        std::map<std::string, long long, std::less<>> labels;
        for (std::size_t i = 0; i < count; ++i) {
            const JsonFields frameFields(frames.items[i], {"frame", "label", "tags"});
            const JsonValue& numberNode = frameFields.get("frame");
            const long long number = readWholeNumber(numberNode, 1, maxFrameCount);
            if (number > frameCount) {
                failAt(numberNode, "frame " + std::to_string(number) + " is beyond the timeline's " +
                                       std::to_string(frameCount) + " frames");
            }
            // Frame numbers must rise strictly, which also rules out listing a frame twice. The
            // sequence 1, 3 passes, while 3, 2 or 2, 2 fails at the second number.
            if (number <= previous) {
                failAt(numberNode, "frame " + std::to_string(number) + " after frame " +
                                       std::to_string(previous) +
                                       ": frames are listed once each, in rising order");
            }
            previous = number;
            // Frame numbers are 1-based, and the check above keeps number - 1 inside frames.
            player::FrameDef& frame = clip.frames[static_cast<std::size_t>(number - 1)];
            if (const auto label = frameFields.find("label")) {
                const std::string& text = readNonEmptyString(*label);
                // Labels are unique within one timeline only, because the map is local to this
                // call.
                const auto [existing, added] = labels.emplace(text, number);
                if (!added) {
                    failAt(*label, "label " + quoteForMessage(text) + " is already on frame " +
                                       std::to_string(existing->second));
                }
                frame.label = text;
            }
            if (const auto tags = frameFields.find("tags")) {
                const std::size_t tagCount = readArray(*tags).size();
                frame.tags.reserve(tagCount);
                for (std::size_t t = 0; t < tagCount; ++t) {
                    frame.tags.push_back(readTag(tags->items[t], owner));
                }
            }
        }
        return clip;
    }

    // A tag object must hold exactly one of the five kind keys. The kind decides which other keys
    // are allowed, and those are checked by the JsonFields in each branch.
    player::FrameTag readTag(const JsonValue& node, CharacterId owner) {
        static constexpr std::array<std::string_view, 5> kinds = {"place", "modify", "remove", "sound",
                                                                  "link"};
        expectKind(node, Kind::Object);
        const JsonValue* first = nullptr;
        const JsonValue* second = nullptr;
        // Scans the members for kind keys, stopping at the second one found; members with other
        // keys are skipped here.
        for (const JsonValue& member : node.items) {
            if (std::find(kinds.begin(), kinds.end(), member.key) == kinds.end()) {
                continue;
            }
            (first == nullptr ? first : second) = &member;
            if (second != nullptr) {
                break;
            }
        }
        if (first == nullptr) {
            failAt(node, "a tag needs one of place, modify, remove, sound or link");
        }
        // When both place and modify are present, the fault is reported at the place member. Any
        // other pair is reported at the second kind key in document order.
        if (second != nullptr) {
            const bool placeAndModify = (first->key == "place" && second->key == "modify") ||
                                        (first->key == "modify" && second->key == "place");
            if (placeAndModify) {
                failAt(first->key == "place" ? *first : *second, "a modify has no character");
            }
            failAt(*second,
                   "a tag has only one of place, modify, remove, sound and link (this one "
                   "also has " +
                       quoteForMessage(first->key) + ")");
        }
        const std::string& kind = first->key;
        if (kind == "place" || kind == "modify") {
            return readPlacement(node, owner, kind == "place");
        }
        if (kind == "remove") {
            const JsonFields fields(node, {"remove"});
            // The depth to clear, from 1 to 65535.
            return player::RemoveTag{static_cast<int>(readWholeNumber(fields.get("remove"), 1, maxDepth))};
        }
        if (kind == "sound") {
            const JsonFields fields(node, {"sound"});
            const JsonValue& id = fields.get("sound");
            const auto sound = static_cast<CharacterId>(readWholeNumber(id, 1, maxCharacterId));
            addReference(id, Wants::Sound);
            return player::StartSoundTag{sound};
        }
        // Only link is left at this point. Its id may be 0, for the main timeline, and it must
        // name a clip, which checkReferences checks.
        const JsonFields fields(node, {"link", "class"});
        const JsonValue& id = fields.get("link");
        player::LinkTag link;
        link.character = static_cast<CharacterId>(readWholeNumber(id, 0, maxCharacterId));
        addReference(id, Wants::Linkable);
        link.className = readNonEmptyString(fields.get("class"));
        return link;
    }

    // Both place and modify tags become a PlaceTag. Only place names a character and may carry a
    // name, and modify gives its depth in the "modify" member itself.
    player::PlaceTag readPlacement(const JsonValue& node, CharacterId owner, bool placesCharacter) {
        const JsonFields fields =
            placesCharacter
                ? JsonFields(node, {"place", "depth", "name", "matrix", "at", "alpha", "clipDepth"})
                : JsonFields(node, {"modify", "matrix", "at", "alpha", "clipDepth"});
        player::PlaceTag tag;
        if (placesCharacter) {
            const JsonValue& id = fields.get("place");
            tag.character = static_cast<CharacterId>(readWholeNumber(id, 1, maxCharacterId));
            addReference(id, Wants::Shown);
            tag.depth = static_cast<int>(readWholeNumber(fields.get("depth"), 1, maxDepth));
            // Every placement is entered with the timeline's owner and the depth it uses.
            shown_.push_back({owner, *tag.character, tag.depth, 1, &id});
            if (const auto name = fields.find("name")) {
                tag.name = readNonEmptyString(*name);
            }
        } else {
            tag.depth = static_cast<int>(readWholeNumber(fields.get("modify"), 1, maxDepth));
        }
        const auto matrix = fields.find("matrix");
        const auto at = fields.find("at");
        // matrix and at are two ways of giving the same transform, so only one may appear. at [x,
        // y] becomes a pure translation.
        if (matrix && at) {
            failAt(*at, "give matrix or at, not both");
        }
        if (matrix) {
            tag.matrix = readMatrix(*matrix);
        } else if (at) {
            const player::Point translation = readPoint(*at);
            tag.matrix = player::Matrix::translation(translation.x, translation.y);
        } else if (placesCharacter) {
            tag.matrix = player::Matrix::identity();
        }
        if (const auto alpha = fields.find("alpha")) {
            tag.alpha = readNumberFrom(*alpha, 0.0, 1.0);
        }
        if (const auto clipDepth = fields.find("clipDepth")) {
            const auto masked = static_cast<int>(readWholeNumber(*clipDepth, 1, maxDepth));
            // clipDepth must be strictly above the tag's own depth: depth 3 with clipDepth 3
            // fails, and with clipDepth 5 it passes.
            if (masked <= tag.depth) {
                failAt(*clipDepth, "clipDepth " + std::to_string(masked) +
                                       " is not above the mask's own depth " + std::to_string(tag.depth));
            }
            tag.clipDepth = masked;
        }
        return tag;
    }

    // ---- references ----

    void checkReferences() const {
        // Resolves every recorded reference against the finished character table. Each fault is
        // reported at the id value that made the reference.
        for (const Reference& reference : references_) {
            // Link tag 0 names the main timeline, which has no character entry.
            if (reference.wants == Wants::Linkable && reference.id == 0) {
                continue;  // the main timeline
            }
            const player::CharacterDef* target = movie_->find(reference.id);
            auto fail = [&](const std::string& reason) { failAt(*reference.idValue, reason); };
            const std::string named = "character " + std::to_string(reference.id);
            // failAt throws, so target is not dereferenced when it is null.
            if (target == nullptr) {
                fail("unknown character " + std::to_string(reference.id));
            }
            // For example, "character 7 is a sound", which the cases below extend to "character 7
            // is a sound, which cannot be shown".
            const std::string is = named + " is a " + std::string(characterTypeNames[target->index()]);
            switch (reference.wants) {
                case Wants::Shown:
                    if (std::holds_alternative<player::SoundDef>(*target)) {
                        fail(is + ", which cannot be shown");
                    }
                    break;
                case Wants::Sound:
                    if (!std::holds_alternative<player::SoundDef>(*target)) {
                        fail(is + ", not a sound");
                    }
                    break;
                case Wants::Linkable:
                    if (!std::holds_alternative<player::ClipDef>(*target)) {
                        fail(is + "; only clips and the main timeline (0) are linked to classes");
                    }
                    break;
                case Wants::Bitmap:
                    if (!std::holds_alternative<player::BitmapDef>(*target)) {
                        fail(is + ", not a bitmap");
                    }
                    break;
            }
        }
    }

    // Made absolute and lexically normal by parseMovie when possible.
    fs::path movieFolder_;
    SoundFileCheck soundFiles_;
    std::shared_ptr<player::MovieDef> movie_ = std::make_shared<player::MovieDef>();
    // Font name to its sorted code points. It also serves as the set of font names for the
    // duplicate check.
    std::map<std::string, std::u32string, std::less<>> glyphsByFont_;
    // Filled during the read and checked at the end by checkReferences.
    std::vector<Reference> references_;
    // Every placement and button record, handed to checkContainment once reading is done.
    std::vector<Shown> shown_;
    // Sum of frameCount over every timeline read so far, capped by maxFramesInAll.
    long long framesInAll_ = 0;
};

}  // namespace

// JSON syntax errors and schema faults both come back as a LoadError carrying the line of the
// offending byte. Exceptions other than JsonFault are not caught here.
MovieOrError parseMovie(std::string_view text, const std::string& fileName, const fs::path& baseDir,
                        SoundFileCheck soundFiles) {
    auto parsed = parseJson(text);
    if (const auto* syntax = std::get_if<JsonSyntaxError>(&parsed)) {
        // The syntax error already carries its own offset and path, so only the line number is
        // computed here.
        return LoadError{fileName, lineAt(text, syntax->offset), syntax->path, syntax->reason};
    }
    std::error_code error;
    // An empty baseDir stands for the current directory. If fs::absolute fails, baseDir is used as
    // given.
    fs::path folder = fs::absolute(baseDir.empty() ? fs::path(".") : baseDir, error);
    if (error) {
        folder = baseDir;
    }
    const JsonValue& root = std::get<JsonValue>(parsed);
    try {
        return MovieReader(folder.lexically_normal(), soundFiles).read(root);
    } catch (const JsonFault& fault) {
        return LoadError{fileName, lineAt(text, faultOffset(fault)), faultPath(root, fault), fault.reason};
    }
}

}  // namespace content
