#pragma once
// What went wrong while loading the movie file, and where.

#include <string>

namespace content {

struct LoadError {
    std::string file;    // as the caller named it
    int line = 0;        // 1-based line of the offending value; 0 when the fault is the file as a whole
    std::string path;    // the place in the document, e.g. characters[12].paths[0].d; empty for the document
    std::string reason;  // what is wrong there

    // "FILE:LINE: PATH: reason"; the line is left out when it is 0 and the path when it is empty
    // ("FILE: reason" for a file that cannot be read).
    std::string message() const;
};

}  // namespace content
