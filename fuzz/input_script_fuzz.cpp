// Feeds arbitrary bytes to the input-script parser: every input must end in a script or an error
// message, never a crash, a hang or undefined behaviour; and what it returns must hold what the
// header promises. The same bytes from a stream that fails to read after them must end in an
// error, never the end of the script, after the touches that a reading that ended well gives.

#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <ios>
#include <istream>
#include <sstream>
#include <streambuf>
#include <string>
#include <string_view>
#include <system_error>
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

// Gives the bytes, then fails as a disk with a bad sector does, the way std::filebuf says
// it: by throwing.
class FailingAtTheEnd : public std::streambuf {
  public:
    explicit FailingAtTheEnd(std::string_view text) : text_(text) {
        setg(text_.data(), text_.data(), text_.data() + text_.size());
    }

  protected:
    int_type underflow() override {
        throw std::ios_base::failure("read", std::error_code(EIO, std::system_category()));
    }

  private:
    std::string text_;
};

bool sameTouch(const app::ScriptedTouch& one, const app::ScriptedTouch& other) {
    return one.loop == other.loop && one.action == other.action && one.x == other.x && one.y == other.y &&
           one.finger == other.finger && one.line == other.line;
}

// Reads the bytes from a stream that ends well and from one that fails after them, side
// by side.
bool failsAfterTheTouchesOfAGoodRead(std::string_view text) {
    std::istringstream endsWell{std::string(text)};
    FailingAtTheEnd failingBuffer(text);
    std::istream fails(&failingBuffer);
    app::InputScriptReader good(endsWell, std::string(kSourceName), kLastLoop);
    app::InputScriptReader failing(fails, std::string(kSourceName), kLastLoop);
    for (;;) {
        const auto expected = good.next();
        const auto got = failing.next();
        if (const auto* error = std::get_if<app::InputScriptError>(&got)) {
            return isOneReadableLine(error->message);
        }
        const auto* touch = std::get_if<app::ScriptedTouch>(&got);
        const auto* expectedTouch = std::get_if<app::ScriptedTouch>(&expected);
        if (touch == nullptr || expectedTouch == nullptr || !sameTouch(*touch, *expectedTouch)) {
            return false;
        }
    }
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
    if (!failsAfterTheTouchesOfAGoodRead(text)) {
        __builtin_trap();
    }
    return 0;
}
