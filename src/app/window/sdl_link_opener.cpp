/*
 * Checks that a link is an http or https address before handing it to SDL_OpenURL, and on Linux
 * first searches PATH for xdg-open. Each refusal or failure becomes one line on the error stream,
 * with the address escaped and cut short by shownAddress.
 */
#include "app/window/sdl_link_opener.hpp"

#include <SDL.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>

namespace app::window {

namespace {

// Lowers only the text's characters before comparing, so the prefix must be given in lower case.
bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char wanted, char given) {
               return std::tolower(static_cast<unsigned char>(given)) == wanted;
           });
}

// Printable ASCII without the space: bytes 0x21 through 0x7e.
bool printableWithoutSpaces(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte > 0x20 && byte < 0x7f;
}

// The address as it may be shown on a terminal: control characters and bytes outside
// ASCII written as \xNN, and no more than a line's worth.
std::string shownAddress(std::string_view url) {
    // Longer addresses are cut at this many bytes and marked with "..." after the loop.
    constexpr std::size_t kLongest = 200;
    constexpr std::array<char, 16> kHex{'0', '1', '2', '3', '4', '5', '6', '7',
                                        '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};
    std::string shown;
    for (const char c : url.substr(0, kLongest)) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7f) {
            shown += c;
        } else {
            shown += "\\x";
            // A byte is written as two lowercase hex digits, high nibble first: a newline (0x0a)
            // shows as \x0a.
            shown += kHex[byte >> 4];
            shown += kHex[byte & 0xf];
        }
    }
    if (url.size() > kLongest) {
        shown += "...";
    }
    return shown;
}

}  // namespace

bool isWebAddress(std::string_view url) {
    // Any space, control byte or non-ASCII byte rejects the address before the scheme is even
    // looked at.
    if (!std::all_of(url.begin(), url.end(), printableWithoutSpaces)) {
        return false;
    }
    std::string_view rest;
    if (startsWithIgnoringCase(url, "http://")) {
        rest = url.substr(7);
    } else if (startsWithIgnoringCase(url, "https://")) {
        rest = url.substr(8);
    } else {
        return false;
    }
    const std::string_view host = rest.substr(0, rest.find_first_of("/?#"));
    return !host.empty();
}

std::string findProgram(std::string_view program, std::string_view searchPath) {
    for (;;) {
        // Walks the colon-separated folders in order; an empty one, as from a leading, trailing or
        // doubled colon, searches the current folder.
        const std::size_t colon = searchPath.find(':');
        const std::string_view folder = searchPath.substr(0, colon);
        const std::string candidate =
            (folder.empty() ? std::string(".") : std::string(folder)) + "/" + std::string(program);
        struct stat status {};
        // Must be a regular file the process may execute; a directory of that name is skipped.
        if (stat(candidate.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
            access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        // No colon left means the last folder was just tried, so nothing was found.
        if (colon == std::string_view::npos) {
            return {};
        }
        searchPath.remove_prefix(colon + 1);
    }
}

void SdlLinkOpener::openLink(const std::string& url, const std::string& /*target*/) {
    if (!isWebAddress(url)) {
        *errors_ << "tambelorina: link not followed, not a web address: \"" << shownAddress(url) << "\"\n";
        return;
    }
#if defined(__linux__)
    const char* searchPath = std::getenv("PATH");
    // An unset PATH is searched as an empty string, which looks only in the current folder.
    if (findProgram("xdg-open", searchPath != nullptr ? searchPath : "").empty()) {
        *errors_ << "tambelorina: could not open " << shownAddress(url)
                 << ": no opener found (xdg-open, from the xdg-utils package, is not installed)\n";
        return;
    }
#endif
    // SDL_OpenURL returns nonzero on failure, and SDL_GetError then holds SDL's reason.
    if (SDL_OpenURL(url.c_str()) != 0) {
        *errors_ << "tambelorina: could not open " << shownAddress(url) << ": " << SDL_GetError() << "\n";
    }
}

}  // namespace app::window
