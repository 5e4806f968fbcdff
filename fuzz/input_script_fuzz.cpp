// Feeds arbitrary bytes to the input-script parser: every input must end in a script or an error
// message, never a crash, a hang or undefined behaviour; and what it returns must hold what the
// header promises.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <variant>

#include "app/input_script.hpp"

namespace {

constexpr std::int64_t kLastLoop = 100000;
constexpr std::string_view kSourceName = "fuzz.txt";

bool holdsItsPromises(const std::vector<app::ScriptedTouch>& touches) {
    const app::ScriptedTouch* previous = nullptr;
    for (const app::ScriptedTouch& touch : touches) {
        if (touch.loop < 0 || touch.loop > kLastLoop || touch.finger < 0 || touch.line < 1 ||
            !std::isfinite(touch.x) || !std::isfinite(touch.y)) {
            return false;
        }
        // In the order of the file, which is the order of the loops.
        if (previous != nullptr &&
            (previous->loop > touch.loop || (previous->loop == touch.loop && previous->line >= touch.line))) {
            return false;
        }
        previous = &touch;
    }
    return true;
}

// "FILE:LINE: reason" on one short line that a terminal shows as text, whatever bytes the
// script held.
bool isOneReadableLine(std::string_view message) {
    constexpr std::size_t kLongestMessage = 400;
    if (message.size() > kLongestMessage) {
        return false;
    }
    if (!message.starts_with(kSourceName) || message.size() <= kSourceName.size() ||
        message[kSourceName.size()] != ':') {
        return false;
    }
    for (const char c : message) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7F) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto result = app::parseInputScript(text, kSourceName, kLastLoop);
    if (const auto* script = std::get_if<std::vector<app::ScriptedTouch>>(&result)) {
        if (!holdsItsPromises(*script)) {
            __builtin_trap();
        }
    } else if (!isOneReadableLine(std::get<app::InputScriptError>(result).message)) {
        __builtin_trap();
    }
    return 0;
}
