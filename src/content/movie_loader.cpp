#include "content/movie_loader.hpp"

#include <cerrno>
#include <fstream>
#include <system_error>

namespace content {

namespace fs = std::filesystem;

namespace {
// Far beyond any real movie; keeps a wrong path (a disk image, say) from exhausting memory.
constexpr std::uintmax_t maxMovieFileBytes = 256u * 1024u * 1024u;
}  // namespace

MovieOrError loadMovie(const fs::path& file, SoundFileCheck soundFiles) {
    const std::string name = file.string();
    auto fileError = [&name](std::string reason) { return LoadError{name, 0, {}, std::move(reason)}; };

    std::error_code error;
    const fs::file_status status = fs::status(file, error);
    // A missing file is told apart first, whatever `error` holds, so that it gets the plain "no
    // such file" message.
    if (status.type() == fs::file_type::not_found) {
        return fileError("no such file");
    }
    if (error) {
        return fileError("cannot open: " + error.message());
    }
    if (!fs::is_regular_file(status)) {
        return fileError("not a regular file");
    }
    const std::uintmax_t size = fs::file_size(file, error);
    if (error) {
        return fileError("cannot read: " + error.message());
    }
    // The size is checked before the buffer below is allocated for all of it.
    if (size > maxMovieFileBytes) {
        return fileError("larger than 256 MiB; not a movie file");
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return fileError("cannot open: " + std::generic_category().message(errno));
    }
    std::string text(static_cast<std::size_t>(size), '\0');
    in.read(text.data(), static_cast<std::streamsize>(size));
    // A file that shrinks between the size check and the read yields a short gcount and fails
    // here.
    if (static_cast<std::uintmax_t>(in.gcount()) != size || in.bad()) {
        return fileError("cannot read the whole file");
    }
    return parseMovie(text, name, file.parent_path(), soundFiles);
}

}  // namespace content
