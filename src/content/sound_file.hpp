#pragma once
// Where a sound file named in the movie lives: inside the movie file's folder, never outside it.

#include <filesystem>
#include <string>
#include <string_view>
#include <variant>

namespace content {

// Resolves `name` (relative to `movieFolder`, which must be absolute) to an absolute, normalised
// path. Fails with the reason when the name is empty, holds a NUL character, is absolute or has a
// ".." part; and, when `mustExist`, when the file is missing, not a regular file, unreadable, or
// reached through a symbolic link that leads out of the folder.
std::variant<std::filesystem::path, std::string> resolveSoundFile(const std::filesystem::path& movieFolder,
                                                                  std::string_view name, bool mustExist);

}  // namespace content
