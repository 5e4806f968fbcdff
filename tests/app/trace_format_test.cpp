/*
 * Checks formatTraceLine, which writes one LoopState as a single JSON line with its keys in a
 * fixed order, and loopTimeMs, which gives a loop's time from the frame rate. Absent state becomes
 * null, NaN and undefined values become strings, and draw timings are appended only when set.
 */
#include "app/trace_format.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

namespace {

// Loop 300 at 24 frames a second is 300 × 1000 / 24 = 12500 ms. The car, the frames and the text
// box stay empty, so the line shows them as null.
app::LoopState titleScreenState() {
    app::LoopState state;
    state.loop = 300;
    state.timeMs = app::loopTimeMs(300, 24.0);
    state.mainFrame = 300;
    state.playing = false;
    const double nan = std::nan("");
    // JSON has no NaN, so these come out as the string "NaN", and undefined as "undefined".
    state.xx = state.yy = state.velocidad = state.controlpaso = state.evento = player::Value(nan);
    state.contador = state.a = player::Value::undefined();
    state.sloganFrame = 88;
    state.bound = {"empezarjuego"};
    return state;
}

// The whole line is compared as text, which pins the key order, the nulls and the empty lists.
TEST(TraceFormat, WritesTheKeysInTheirOrderWithNullsForWhatIsAbsent) {
    EXPECT_EQ(
        app::formatTraceLine(titleScreenState()),
        R"({"loop":300,"time_ms":12500,"main_frame":300,"playing":false,)"
        R"("xx":"NaN","yy":"NaN","velocidad":"NaN","controlpaso":"NaN","evento":"NaN",)"
        R"("contador":"undefined","a":"undefined","coche":null,"reloj_frame":null,"sonidos_frame":null,)"
        R"("slogan_frame":88,"caja_contador":null,"enter_frame":[],"timers":[],"bound":["empezarjuego"],)"
        R"("sounds":[]})");
}

// 41.26 rounds to 41.3 and 0.0 prints as 0. 1234.5678 becomes 1234.6 and is followed by a comma,
// since copy_us comes after it.
TEST(TraceFormat, DrawTimesComeLastInTenthsOfAMicrosecond) {
    app::LoopState state = titleScreenState();
    state.drawMicroseconds = 0.0;
    state.copyMicroseconds = 41.26;
    const std::string line = app::formatTraceLine(state);
    EXPECT_TRUE(line.ends_with(R"("sounds":[],"draw_us":0,"copy_us":41.3})")) << line;

    state.drawMicroseconds = 1234.5678;
    EXPECT_NE(app::formatTraceLine(state).find(R"("draw_us":1234.6,)"), std::string::npos);
}

// 301 × 1000 / 24 = 12541.666666666666 is written with all its digits, while whole numbers such as
// 5.0 lose the decimal point. An empty caja_contador is "" and not null, and repeated sounds stay
// repeated.
TEST(TraceFormat, WritesTheGameScreen) {
    app::LoopState state;
    state.loop = 301;
    state.timeMs = app::loopTimeMs(301, 24.0);
    state.mainFrame = 301;
    state.xx = 0.0;
    state.yy = -5.5;
    state.velocidad = 5.0;
    state.controlpaso = 0.0;
    state.evento = 38.0;
    state.contador = 0.0;
    state.a = 1.0;
    state.coche = app::CarState{260.95, 290.05, 180.0, {252.93, 275.62, 12.4, 29.25}};
    state.relojFrame = 2;
    state.sonidosFrame = 1;
    state.cajaContador = "";
    state.enterFrame = {"mi_funcion", "moviendo"};
    state.timers = {1};
    state.bound = {"colision", "caja_contador"};
    state.sounds = {"crash_sound", "crash_sound"};
    EXPECT_EQ(app::formatTraceLine(state),
              R"({"loop":301,"time_ms":12541.666666666666,"main_frame":301,"playing":false,)"
              R"("xx":0,"yy":-5.5,"velocidad":5,"controlpaso":0,"evento":38,"contador":0,"a":1,)"
              R"("coche":{"x":260.95,"y":290.05,"rotation":180,)"
              R"("bounds":{"x":252.93,"y":275.62,"width":12.4,"height":29.25}},)"
              R"("reloj_frame":2,"sonidos_frame":1,"slogan_frame":null,"caja_contador":"",)"
              R"("enter_frame":["mi_funcion","moviendo"],"timers":[1],"bound":["colision","caja_contador"],)"
              R"("sounds":["crash_sound","crash_sound"]})");
}

// With nothing set, the game's variables come out as null; ordered_json lets single keys be
// checked.
TEST(TraceFormat, WritesNullStateWhenTheMainTimelineIsNotTheGame) {
    app::LoopState state;
    state.mainFrame = 1;
    state.playing = true;
    const auto line = nlohmann::ordered_json::parse(app::formatTraceLine(state));
    EXPECT_TRUE(line["xx"].is_null());
    EXPECT_TRUE(line["contador"].is_null());
    EXPECT_EQ(line["main_frame"], 1);
}

// Multiples of 24 loops land exactly on whole seconds, and loop 1 must equal the double 1000.0 /
// 24.0 bit for bit.
TEST(TraceFormat, TimeOfALoopIsExactEveryTwentyFourLoops) {
    EXPECT_EQ(app::loopTimeMs(0, 24.0), 0.0);
    EXPECT_EQ(app::loopTimeMs(24, 24.0), 1000.0);
    EXPECT_EQ(app::loopTimeMs(7200, 24.0), 300000.0);
    EXPECT_EQ(app::loopTimeMs(1, 24.0), 1000.0 / 24.0);
}

}  // namespace
