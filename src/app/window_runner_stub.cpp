// Stands in for the window front end in builds that have none yet.

#include <iostream>

#include "app/window_runner.hpp"

namespace app {

int runWindow(const WindowOptions& /*options*/) {
    std::cerr << "tambelorina: the window front end is not built yet; use --headless\n";
    return 1;
}

}  // namespace app
