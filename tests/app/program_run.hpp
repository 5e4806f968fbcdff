#pragma once
// Runs the built tambelorina program in a scratch folder and collects what it says.

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace app_test {

struct ProgramRun {
    int exitStatus = -1;  // -1 when the program did not exit normally
    std::string out;
    std::string err;
    bool timedOut = false;           // killed after the run's time limit
    long peakResidentKilobytes = 0;  // the program's largest resident set
};

struct RunOptions {
    // The program's standard input: this file (the default reads nothing) ...
    std::filesystem::path standardInput = "/dev/null";
    // ... or, when set, a pipe that this writes to (on its own thread) until it returns
    // false or the program stops reading; the pipe is closed after it.
    std::function<bool(int pipeFd)> feed;
    // A program still running after this is killed (and the run marked timed out).
    std::chrono::seconds timeLimit{120};
};

ProgramRun runTambelorina(const std::vector<std::string>& args, const std::filesystem::path& scratch,
                          const RunOptions& options = {});

// A fresh, empty folder under the system's temporary folder, removed by the destructor.
class ScratchFolder {
  public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Writes a file in the folder and returns its path.
    std::filesystem::path write(const std::string& name, const std::string& text) const;

  private:
    std::filesystem::path path_;
};

std::string readFile(const std::filesystem::path& file);
std::vector<std::string> lines(const std::string& text);

std::filesystem::path realMovie();

// Writes the real movie into the scratch folder with its first `from` replaced by `to`,
// and its sounds beside it; returns the new movie file. Throws when `from` is not there.
std::filesystem::path writeEditedMovie(const ScratchFolder& scratch, const std::string& from,
                                       const std::string& to);

}  // namespace app_test
