/*
 * Tests the link opener of the window layer: which addresses pass isWebAddress, how a refused
 * address is reported, how findProgram walks a colon-separated search path for an opener program,
 * and what is reported when no opener is found. SdlLinkOpener takes its error stream in its
 * constructor, so each test reads the messages from an ostringstream instead of the process's
 * error output.
 */
#include "app/window/sdl_link_opener.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace app::window {
namespace {

// One address and whether isWebAddress should accept it; each case runs as its own test.
struct AddressCase {
    std::string url;
    bool followed;
};

class WebAddressTest : public testing::TestWithParam<AddressCase> {};

TEST_P(WebAddressTest, FollowsOnlyWebAddresses) {
    // The address is streamed into the failure message so a failing case names it.
    EXPECT_EQ(isWebAddress(GetParam().url), GetParam().followed) << GetParam().url;
}

// Only http and https in any letter case, followed by "//" and a non-empty host, are accepted, a
// bracketed IPv6 host with a port included; other schemes, bare hosts, paths, option-like text, a
// missing host, and any space, newline, embedded NUL or non-ASCII byte are refused.
INSTANTIATE_TEST_SUITE_P(
    Addresses, WebAddressTest,
    testing::Values(AddressCase{"http://brastolune.example/", true},
                    AddressCase{"https://brastolune.example", true},
                    AddressCase{"HTTPS://Brastolune.example/juegos?x=1#top", true},
                    AddressCase{"http://[::1]:8080/", true},
                    // other schemes
                    AddressCase{"file:///etc/passwd", false}, AddressCase{"javascript:alert(1)", false},
                    AddressCase{"mailto:someone@example.com", false},
                    AddressCase{"ftp://example.com/", false}, AddressCase{"brastolune.example", false},
                    AddressCase{"/usr/bin/xterm", false}, AddressCase{"-e http://example.com", false},
                    AddressCase{"httpx://example.com", false},
                    // no host
                    AddressCase{"", false}, AddressCase{"http:", false}, AddressCase{"http://", false},
                    AddressCase{"https:///path", false}, AddressCase{"http:/example.com", false},
                    // what an address never holds unencoded
                    AddressCase{" http://example.com", false}, AddressCase{"http://example.com/a b", false},
                    AddressCase{"http://example.com/\n--option", false},
                    AddressCase{std::string("http://example.com/\0x", 21), false},
                    AddressCase{"http://ex\xc3\xa1mple.com/", false}));

TEST(SdlLinkOpenerTest, ARefusedAddressIsOneLineWithItsControlCharactersShownSafely) {
    std::ostringstream errors;
    SdlLinkOpener opener(errors);
    // The escape byte and the newline come out as \x1b and \x0a, so the report stays on one line
    // with no raw control bytes in it.
    opener.openLink("file:///tmp/x\x1b[2J\n", "_blank");
    EXPECT_EQ(errors.str(),
              "tambelorina: link not followed, not a web address: \"file:///tmp/x\\x1b[2J\\x0a\"\n");
}

// findProgram returns the full path of the first search-path entry holding a runnable file of that
// name, or an empty string when there is none.
TEST(SdlLinkOpenerTest, FindsTheOpenerOnlyAsAnExecutableFileOnThePath) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tambelorina_opener_" + std::to_string(getpid()));
    // A directory named xdg-open sits in one search entry, so the lookup must tell folders from
    // files.
    std::filesystem::create_directories(folder / "xdg-open-folder" / "xdg-open");
    // The script starts without execute permission, so the first lookup must find nothing.
    std::ofstream(folder / "xdg-open") << "#!/bin/sh\n";
    const std::string plainFile = folder.string();
    EXPECT_EQ(findProgram("xdg-open", plainFile), "") << "a file that may not be run";
    std::filesystem::permissions(folder / "xdg-open", std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);
    EXPECT_EQ(
        findProgram("xdg-open", "/nonexistent::" + (folder / "xdg-open-folder").string() + ":" + plainFile),
        plainFile + "/xdg-open")
        << "a folder of that name is skipped";
    EXPECT_EQ(findProgram("xdg-open", ""), "");
    std::filesystem::remove_all(folder);
}

TEST(SdlLinkOpenerTest, SaysInOneLineWhenThereIsNoOpener) {
    const char* saved = std::getenv("PATH");
    const std::string savedPath = saved != nullptr ? saved : "";
    // With PATH pointing only at a missing folder, no opener can be found; PATH is restored right
    // after the call, as an empty value if it was unset.
    setenv("PATH", "/nonexistent", 1);
    std::ostringstream errors;
    SdlLinkOpener opener(errors);
    opener.openLink("https://brastolune.example/", "_blank");
    setenv("PATH", savedPath.c_str(), 1);
    EXPECT_EQ(errors.str(),
              "tambelorina: could not open https://brastolune.example/: no opener found (xdg-open, from the "
              "xdg-utils package, is not installed)\n");
}

}  // namespace
}  // namespace app::window
