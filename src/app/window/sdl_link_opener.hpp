#pragma once
// Opens the links of the movie's texts in the system's web browser, through SDL (which
// starts the desktop's opener directly, never through a shell). Only web addresses are
// followed: anything else a movie might carry (file:, javascript:, a program's name...)
// is refused with one line on the error stream, and so is an address that the system
// could not open. On Linux SDL hands the address to xdg-open and reports success even
// when that program is missing, so the opener looks for it first and says in one line
// when it is not there.

#include <ostream>
#include <string>
#include <string_view>

#include "player/sinks.hpp"

namespace app::window {

// An http or https address with a host, in printable ASCII without spaces (a web
// address percent-encodes everything else).
bool isWebAddress(std::string_view url);

// The first executable file called `program` in the folders of `searchPath` (a PATH
// value, folders separated by ':'; an empty folder stands for the current one), or an
// empty string when there is none.
std::string findProgram(std::string_view program, std::string_view searchPath);

class SdlLinkOpener final : public player::LinkOpener {
  public:
    explicit SdlLinkOpener(std::ostream& errors) : errors_(&errors) {}
    // The target (a new window or not) is the browser's choice.
    void openLink(const std::string& url, const std::string& target) override;

  private:
    std::ostream* errors_;
};

}  // namespace app::window
