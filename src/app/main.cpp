// tambelorina: the game in a window, or headless for tests and tools (see --help).

#include <exception>
#include <iostream>
#include <string_view>
#include <vector>

#include "app/command_line.hpp"
#include "app/headless_runner.hpp"
#include "app/probe.hpp"
#include "app/session.hpp"
#include "app/window_runner.hpp"

namespace {

// Lets one std::visit take a set of lambdas, each handling one command type through its own
// operator().
template <class... Handlers>
struct Overloaded : Handlers... {
    using Handlers::operator()...;
};

int run(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    // Skips argv[0], the program name, when it is present; with argc 0 the list is empty.
    const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    auto parsed = app::parseCommandLine(args);
    if (auto* error = std::get_if<app::CommandLineError>(&parsed)) {
        std::cerr << "tambelorina: " << error->message << "\n";
        // A command line that cannot be parsed exits with status 2, after the parser's message on
        // stderr.
        return 2;
    }
    // Each handler returns the process exit status; the parse result must hold a Command here,
    // since the error case has already returned.
    return std::visit(
        Overloaded{
            [](const app::HelpCommand&) {
                std::cout << app::usageText();
                return 0;
            },
            [](const app::WindowCommand& window) {
                return app::runWindow({app::contentFileFor(window.content), window.scale, window.mute});
            },
            [](const app::HeadlessCommand& headless) {
                return app::runHeadless(headless, std::cin, std::cout, std::cerr);
            },
            [](const app::ProbeCommand& probe) { return app::runProbe(probe, std::cout, std::cerr); },
        },
        std::get<app::Command>(parsed));
}

}  // namespace

// Any std::exception that escapes run becomes one line on stderr and exit status 1.
int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::exception& failure) {
        // Nothing from outside should get here; say what happened rather than abort.
        std::cerr << "tambelorina: internal error: " << failure.what() << "\n";
        return 1;
    }
}
