#pragma once
// Runs the movie with no window and no sound on a virtual clock: loop 0 is start-up,
// loop k ≥ 1 one pass of the frame loop at k × 1000 / 24 ms. After each loop it
// writes the requested shots, then the trace line, then delivers the input script's
// touches of that loop. A sound started by one of those touches (through a jump it
// makes) is recorded with the next loop, the first record written after it.
//
// With --draw every loop is drawn as the window draws it (see window_like_drawing.hpp)
// before its shots and its trace line, which then carries the loop's drawing time.
//
// Failures: a bad input script or movie, a trace file that cannot be created, or with
// --draw a stage that cannot be drawn at all (a missing font, a picture cairo cannot
// make), ends the run before anything runs (message on `errors`, status 2). A shot that cannot be
// written is reported at once but the run goes on to its end, so that the trace and
// the other shots are complete; the status is then 2. A trace that could not be fully
// written gives status 2 as well.

#include <ostream>

#include "app/command_line.hpp"

namespace app {

// Returns the exit status. A trace file named "-" goes to `output`.
int runHeadless(const HeadlessCommand& command, std::ostream& output, std::ostream& errors);

}  // namespace app
