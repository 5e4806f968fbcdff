/*
 * Runs the built program as a child process for the app tests and hands back its exit status,
 * output, errors and peak memory. Standard output and standard error go to files in a scratch
 * folder. Standard input comes either from a file or from a pipe that a thread fills through
 * options.feed. The parent polls for the child's end and kills it once the time limit passes.
 * ScratchFolder gives each test a fresh temporary folder, removed on destruction, and the file
 * helpers read the real movie, edit it and split output into lines.
 */
#include "program_run.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace app_test {

ProgramRun runTambelorina(const std::vector<std::string>& args, const std::filesystem::path& scratch,
                          const RunOptions& options) {
    const std::filesystem::path outFile = scratch / "program.stdout";
    const std::filesystem::path errFile = scratch / "program.stderr";

    // TAMBELORINA_BINARY is both argv[0] and the path given to posix_spawn, so no PATH search
    // takes place.
    std::vector<std::string> words{TAMBELORINA_BINARY};
    words.insert(words.end(), args.begin(), args.end());
    // argv points into the strings in words, which must stay alive until posix_spawn has run.
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);

    // A feeding thread writes into a pipe the program may stop reading: the write fails
    // with EPIPE instead of killing the test.
    std::signal(SIGPIPE, SIG_IGN);
    int pipeFds[2] = {-1, -1};
    // O_CLOEXEC keeps the pipe's write end out of the child, so the child sees end of input once
    // the feeder closes it. The dup2 onto standard input is not close-on-exec.
    if (options.feed && pipe2(pipeFds, O_CLOEXEC) != 0) {
        throw std::runtime_error("cannot make a pipe");
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (options.feed) {
        posix_spawn_file_actions_adddup2(&actions, pipeFds[0], STDIN_FILENO);
    } else {
        // Without a feed, standard input is the file named by options.standardInput, opened
        // read-only in the child.
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, options.standardInput.c_str(), O_RDONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    // The program gets SIGPIPE's default back, as from a shell.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t child = 0;
    const int spawnError = posix_spawn(&child, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    std::thread feeder;
    if (options.feed) {
        // With the parent's read end closed, writes after the child exits fail with EPIPE instead
        // of blocking the feeder.
        close(pipeFds[0]);
        if (spawnError == 0) {
            feeder = std::thread([&options, fd = pipeFds[1]] {
                // feed writes one piece per call and returns false when done, and closing the
                // write end then gives the child end of input.
                while (options.feed(fd)) {
                }
                close(fd);
            });
        } else {
            // No child means no feeder, so the write end is closed here before the throw.
            close(pipeFds[1]);
        }
    }
    if (spawnError != 0) {
        throw std::runtime_error("cannot start " + words[0]);
    }

    ProgramRun run;
    int status = 0;
    rusage usage{};
    const auto deadline = std::chrono::steady_clock::now() + options.timeLimit;
    for (;;) {
        // WNOHANG polling every 5 ms lets the deadline be checked. wait4 also fills in usage for
        // the peak memory.
        const pid_t done = wait4(child, &status, WNOHANG, &usage);
        if (done == child) {
            break;
        }
        if (done < 0 && errno != EINTR) {
            throw std::runtime_error("lost the program's process");
        }
        // The child is killed only once, and the loop keeps waiting until it can be reaped.
        if (!run.timedOut && std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            run.timedOut = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The feeder is joined only after the child is reaped, since its last write may be stuck until
    // the pipe's reader is gone.
    if (feeder.joinable()) {
        feeder.join();
    }

    // A child ended by a signal, including the time-limit kill, reports -1.
    run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // ru_maxrss is given in kilobytes on Linux.
    run.peakResidentKilobytes = usage.ru_maxrss;
    run.out = readFile(outFile);
    run.err = readFile(errFile);
    return run;
}

ScratchFolder::ScratchFolder() {
    static std::atomic<int> counter{0};
    // The pid and a per-process counter keep names apart across parallel test processes and across
    // folders within one process. remove_all clears anything left behind by an earlier process
    // with the same pid.
    path_ = std::filesystem::temp_directory_path() /
            ("tambelorina_app_tests_" + std::to_string(getpid()) + "_" + std::to_string(counter++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    // The error_code form keeps the destructor from throwing.
    std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path ScratchFolder::write(const std::string& name, const std::string& text) const {
    const std::filesystem::path file = path_ / name;
    // Binary mode writes the text byte for byte, and the temporary stream is flushed and closed at
    // the end of the statement.
    std::ofstream(file, std::ios::binary) << text;
    return file;
}

std::string readFile(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    std::ostringstream text;
    // A file that cannot be opened gives an empty string, since nothing is copied.
    text << stream.rdbuf();
    return text.str();
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream stream(text);
    // getline drops each '\n', and a final newline adds no empty last line.
    for (std::string line; std::getline(stream, line);) {
        result.push_back(line);
    }
    return result;
}

std::filesystem::path realMovie() {
    return std::filesystem::path(TAMBELORINA_CONTENT_DIR) / "movie.json";
}

std::filesystem::path writeEditedMovie(const ScratchFolder& scratch, const std::string& from,
                                       const std::string& to) {
    // Only the first match of from is replaced, and an exception is thrown when there is none.
    std::string text = readFile(realMovie());
    const std::size_t at = text.find(from);
    if (at == std::string::npos) {
        throw std::runtime_error("the real movie holds no " + from);
    }
    text.replace(at, from.size(), to);
    // The sounds folder is copied beside the edited movie.json so the scratch folder is laid out
    // like the real content folder.
    std::filesystem::copy(realMovie().parent_path() / "sounds", scratch.path() / "sounds",
                          std::filesystem::copy_options::recursive);
    return scratch.write("movie.json", text);
}

}  // namespace app_test
