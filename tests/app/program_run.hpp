#pragma once
// Runs the built tambelorina program in a scratch folder and collects what it says.

#include <filesystem>
#include <string>
#include <vector>

namespace app_test {

struct ProgramRun {
    int exitStatus = -1;  // -1 when the program did not exit normally
    std::string out;
    std::string err;
};

ProgramRun runTambelorina(const std::vector<std::string>& args, const std::filesystem::path& scratch);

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

}  // namespace app_test
