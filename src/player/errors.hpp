#pragma once
// Errors that platform operations raise inside scripts. The player catches them
// around every script, listener and timer call it makes, so a failing script ends
// that call and the movie plays on, as on the original runtime.

#include <stdexcept>
#include <string>

namespace player {

class ScriptError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Raised on bad arguments, such as an odd count given to addFrameScript or an unknown frame label.
class ArgumentError : public ScriptError {
  public:
    using ScriptError::ScriptError;
};

// Raised when a script uses a null object reference.
class TypeError : public ScriptError {
  public:
    using ScriptError::ScriptError;
};

}  // namespace player
