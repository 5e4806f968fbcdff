/*
 * Builds one trace line as a single JSON object by driving a JsonWriter through key and value
 * calls in a fixed order. The helpers in the anonymous namespace each write one value for the key
 * just written, and write null where the state holds nothing. The writer is used strictly in
 * sequence: each key is followed by one value, and every beginObject or beginArray is closed
 * before the text is taken.
 */
#include "app/trace_format.hpp"

#include <cmath>

#include "app/json_writer.hpp"

namespace app {

namespace {

// Writes the player value, or null when the field is absent, so the key appears in every line
// either way.
void optionalValue(JsonWriter& json, const std::optional<player::Value>& value) {
    if (value) {
        json.value(*value);
    } else {
        json.null();
    }
}

void optionalInteger(JsonWriter& json, const std::optional<int>& value) {
    if (value) {
        json.integer(*value);
    } else {
        json.null();
    }
}

// The car as a nested object holding x, y, rotation and a bounds object; null when there is no
// car, so the key still appears.
void car(JsonWriter& json, const std::optional<CarState>& coche) {
    if (!coche) {
        json.null();
        return;
    }
    json.beginObject();
    json.key("x");
    json.number(coche->x);
    json.key("y");
    json.number(coche->y);
    json.key("rotation");
    json.number(coche->rotation);
    json.key("bounds");
    json.beginObject();
    json.key("x");
    json.number(coche->bounds.x);
    json.key("y");
    json.number(coche->bounds.y);
    json.key("width");
    json.number(coche->bounds.width);
    json.key("height");
    json.number(coche->bounds.height);
    json.endObject();
    json.endObject();
}

// An array of the strings in their given order; an empty vector gives [].
void strings(JsonWriter& json, const std::vector<std::string>& texts) {
    json.beginArray();
    for (const std::string& text : texts) {
        json.string(text);
    }
    json.endArray();
}

}  // namespace

std::string formatTraceLine(const LoopState& state) {
    JsonWriter json;
    json.beginObject();
    json.key("loop");
    json.integer(state.loop);
    json.key("time_ms");
    json.number(state.timeMs);
    json.key("main_frame");
    optionalInteger(json, state.mainFrame);
    json.key("playing");
    json.boolean(state.playing);

    // The player's variables as name and pointer pairs, walked in array order so their keys come
    // out in exactly that order.
    const std::pair<const char*, const std::optional<player::Value>*> fields[] = {
        {"xx", &state.xx},
        {"yy", &state.yy},
        {"velocidad", &state.velocidad},
        {"controlpaso", &state.controlpaso},
        {"evento", &state.evento},
        {"contador", &state.contador},
        {"a", &state.a},
    };
    for (const auto& [name, value] : fields) {
        json.key(name);
        optionalValue(json, *value);
    }

    json.key("coche");
    car(json, state.coche);
    json.key("reloj_frame");
    optionalInteger(json, state.relojFrame);
    json.key("sonidos_frame");
    optionalInteger(json, state.sonidosFrame);
    json.key("slogan_frame");
    optionalInteger(json, state.sloganFrame);
    json.key("caja_contador");
    // The counter box's text is a plain string, not a player value, so it is written with string
    // rather than through optionalValue.
    if (state.cajaContador) {
        json.string(*state.cajaContador);
    } else {
        json.null();
    }
    json.key("enter_frame");
    strings(json, state.enterFrame);
    json.key("timers");
    json.beginArray();
    // Timer ids are written as integers, in the order the state holds them.
    for (std::uint32_t id : state.timers) {
        json.integer(id);
    }
    json.endArray();
    json.key("bound");
    strings(json, state.bound);
    json.key("sounds");
    strings(json, state.sounds);
    // Tenths of a microsecond are below what the clock tells apart from noise.
    const auto tenths = [](double microseconds) { return std::round(microseconds * 10.0) / 10.0; };
    // The timings are written only when present, so a line without them lacks these keys instead
    // of holding null, unlike every key before them; tenths turns 123.456 into round(1234.56) / 10
    // = 123.5.
    if (state.drawMicroseconds) {
        json.key("draw_us");
        json.number(tenths(*state.drawMicroseconds));
    }
    if (state.copyMicroseconds) {
        json.key("copy_us");
        json.number(tenths(*state.copyMicroseconds));
    }
    json.endObject();
    // The outer object opened at the top was closed just above, so the text is one complete JSON
    // object.
    return json.text();
}

}  // namespace app
