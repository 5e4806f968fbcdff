/*
 * Tests JsonWriter, which builds JSON text through calls for keys, values and nesting, with commas
 * placed by the writer. Numbers come out in the shortest text that reads back to the same double,
 * checked with strtod and with nlohmann::json. NaN, the infinities and undefined become strings.
 * Invalid UTF-8 in strings is replaced, so the output still parses.
 */
#include "app/json_writer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>

namespace {

// Writes one number as the whole document, so the text is just that number.
std::string numberText(double value) {
    app::JsonWriter json;
    json.number(value);
    return json.text();
}

TEST(JsonWriter, WritesWholeNumbersWithoutAFraction) {
    EXPECT_EQ(numberText(5.0), "5");
    EXPECT_EQ(numberText(0.0), "0");
    EXPECT_EQ(numberText(-6.0), "-6");
    EXPECT_EQ(numberText(302.0), "302");
}

TEST(JsonWriter, WritesTheShortestTextThatReadsBackToTheSameDouble) {
    EXPECT_EQ(numberText(0.1), "0.1");
    EXPECT_EQ(numberText(260.95), "260.95");
    // 1000/24 needs 17 significant digits to read back to the same double.
    EXPECT_EQ(numberText(1000.0 / 24.0), "41.666666666666664");
    EXPECT_EQ(numberText(0.1 + 0.2), "0.30000000000000004");
    // These values are checked only for reading back exactly, from extremes such as the smallest
    // subnormal, 5e-324, to the largest double.
    for (double value : {1.0 / 3.0, -1e-300, 5e-324, 1.7976931348623157e308, 123456789.125, 1e21}) {
        const std::string text = numberText(value);
        EXPECT_EQ(std::strtod(text.c_str(), nullptr), value) << text;
        EXPECT_EQ(nlohmann::json::parse(text).get<double>(), value) << text;
    }
}

TEST(JsonWriter, WritesNaNInfinitiesAndUndefinedAsStrings) {
    EXPECT_EQ(numberText(std::nan("")), "\"NaN\"");
    EXPECT_EQ(numberText(std::numeric_limits<double>::infinity()), "\"Infinity\"");
    EXPECT_EQ(numberText(-std::numeric_limits<double>::infinity()), "\"-Infinity\"");
    app::JsonWriter json;
    json.beginArray();
    json.value(player::Value::undefined());
    json.value(player::Value(std::nan("")));
    json.value(player::Value(38.0));
    json.endArray();
    // Value's undefined and NaN go through the same string forms as number().
    EXPECT_EQ(json.text(), R"(["undefined","NaN",38])");
}

TEST(JsonWriter, EscapesStringsAndKeepsThemValidUtf8) {
    app::JsonWriter json;
    json.beginArray();
    json.string("say \"hi\"\\");
    json.string("a\rb\nc\td\x01");
    json.string("está ✓");
    // Each bad byte becomes one U+FFFD (EF BF BD): one for the lone C3, two for FF FE, two for the
    // overlong C0 AF and three for the surrogate ED A0 80.
    json.string("bad \xC3 and \xFF\xFE and overlong \xC0\xAF and surrogate \xED\xA0\x80");
    json.endArray();
    EXPECT_EQ(
        json.text(),
        "[\"say \\\"hi\\\"\\\\\",\"a\\rb\\nc\\td\\u0001\",\"está ✓\","
        "\"bad \xEF\xBF\xBD and \xEF\xBF\xBD\xEF\xBF\xBD and overlong \xEF\xBF\xBD\xEF\xBF\xBD and surrogate "
        "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\"]");
    EXPECT_TRUE(nlohmann::json::accept(json.text()));
}

TEST(JsonWriter, PlacesCommasInNestedObjectsAndArrays) {
    app::JsonWriter json;
    json.beginObject();
    json.key("a");
    json.integer(1);
    json.key("b");
    json.beginObject();
    json.key("c");
    json.null();
    json.key("d");
    json.beginArray();
    json.endArray();
    json.endObject();
    json.key("e");
    json.beginArray();
    json.boolean(true);
    json.beginObject();
    json.endObject();
    json.integer(-7);
    json.endArray();
    json.endObject();
    // Empty objects and arrays get no commas, and a nested value is followed by a comma only when
    // a sibling comes after it.
    EXPECT_EQ(json.text(), R"({"a":1,"b":{"c":null,"d":[]},"e":[true,{},-7]})");
}

}  // namespace
