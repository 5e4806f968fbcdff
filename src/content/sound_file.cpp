/*
 * Resolves a sound file name from the movie against the movie's folder, returning either a path or
 * a reason for failure. Checks on the name alone come first and need no disk access. Only when
 * mustExist is set does it consult the file system: existence and type, then the real paths of
 * folder and file, then a test open for reading.
 */
#include "content/sound_file.hpp"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "content/json_place.hpp"

namespace content {

namespace fs = std::filesystem;

std::variant<fs::path, std::string> resolveSoundFile(const fs::path& movieFolder, std::string_view name,
                                                     bool mustExist) {
    if (name.empty()) {
        return std::string("the file name is empty");
    }
    if (name.find('\0') != std::string_view::npos) {
        return std::string("the file name holds a NUL character");
    }
    const fs::path relative{std::string(name)};
    if (relative.has_root_name() || relative.has_root_directory()) {
        return std::string("the file name is absolute; it must be relative to the movie file's folder");
    }
    // Every part of the path is checked, so "a/../b" is rejected even though it would stay inside
    // the folder.
    for (const fs::path& part : relative) {
        if (part == "..") {
            return std::string(
                "the file name has a \"..\" part; the file must lie in the movie file's folder");
        }
    }
    // Normalising removes "." parts and repeated separators.
    const fs::path full = (movieFolder / relative).lexically_normal();
    // The name comes from the movie file: shown escaped and cut short.
    constexpr std::size_t longestShown = 400;
    const std::string shown = quoteForMessage(full.string(), longestShown);
    if (!mustExist) {
        return full;
    }

    std::error_code error;
    const fs::file_status status = fs::status(full, error);
    // A missing file also sets error, so not_found is tested first to give the plainer message.
    if (status.type() == fs::file_type::not_found) {
        return "no such file: " + shown;
    }
    if (error) {
        return "cannot reach " + shown + ": " + error.message();
    }
    if (!fs::is_regular_file(status)) {
        return "not a regular file: " + shown;
    }
    // canonical resolves symbolic links, so the comparison below sees where the file really lies.
    const fs::path realFolder = fs::canonical(movieFolder, error);
    if (error) {
        return "cannot resolve the movie file's folder: " + error.message();
    }
    const fs::path realFile = fs::canonical(full, error);
    if (error) {
        return "cannot resolve " + shown + ": " + error.message();
    }
    const fs::path inside = realFile.lexically_relative(realFolder);
    // With folder /m and a file linked to /x/s.wav, inside is "../x/s.wav" and the name is
    // refused; an empty result means the two paths could not be related.
    if (inside.empty() || *inside.begin() == "..") {
        return shown + " leads out of the movie file's folder";
    }
    // Cleared so that an earlier errno is not reported; EACCES is used when opening leaves errno
    // at 0.
    errno = 0;
    if (!std::ifstream(full, std::ios::binary).is_open()) {
        return "cannot read " + shown + ": " + std::strerror(errno != 0 ? errno : EACCES);
    }
    return full;
}

}  // namespace content
