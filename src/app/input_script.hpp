#pragma once
// Input scripts of the headless runner: the touches to deliver between loops, one per
// line.
//
//   # comment (anywhere on a line)
//   300 down 109 364
//   300 up 109 364 finger=0
//
// A line is LOOP ACTION X Y [finger=F]: LOOP a whole number from 0 to the run's last
// loop, ACTION down, move or up, X and Y finite stage coordinates, F a whole number
// from 0 (default 0). The events of loop K are delivered after loop K is drawn and
// before loop K+1, in the order of the file. The whole script is checked before
// anything runs; the first bad line ends the parse with "FILE:LINE: reason".

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/pointer_action.hpp"

namespace app {

struct ScriptedTouch {
    std::int64_t loop = 0;
    PointerAction action = PointerAction::Down;
    double x = 0.0;
    double y = 0.0;
    int finger = 0;
    std::int64_t line = 0;  // 1-based
};

struct InputScript {
    std::vector<ScriptedTouch> touches;  // by loop, then in file order
};

struct InputScriptError {
    std::string message;  // "FILE:LINE: reason", or "FILE: reason" when the file can't be read
};

// `sourceName` is what messages call the file; `lastLoop` is the run's last loop.
std::variant<InputScript, InputScriptError> parseInputScript(std::string_view text,
                                                             std::string_view sourceName,
                                                             std::int64_t lastLoop);
std::variant<InputScript, InputScriptError> readInputScript(const std::filesystem::path& file,
                                                            std::int64_t lastLoop);

}  // namespace app
