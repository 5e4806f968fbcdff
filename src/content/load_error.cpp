/*
 * Formats a load error as one line of text, leaving out the line number or path when absent.
 */
#include "content/load_error.hpp"

namespace content {

std::string LoadError::message() const {
    std::string text = file;
    if (line > 0) {
        text += ':';
        text += std::to_string(line);
    }
    text += ": ";
    if (!path.empty()) {
        text += path;
        text += ": ";
    }
    text += reason;
    return text;
}

}  // namespace content
