// Times whole runs of short commands, round after round, each round starting with the
// next of them so that all meet the same state of the machine, and prints each one's
// median and the median of its per-round ratio to the first. Every run gets IN as its
// standard input and OUT, emptied first, as its standard output; the time is from the
// spawn to the end of the wait, with no shell in between.
//
//   startup_bench ROUNDS IN OUT -- NAME PROGRAM ARGS... [-- NAME PROGRAM ARGS...]...

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

struct Command {
    std::string name;
    std::vector<char*> argv; // ends in nullptr
    std::vector<double> seconds;
};

double Now() {
    timespec at{};
    clock_gettime(CLOCK_MONOTONIC, &at);
    return static_cast<double>(at.tv_sec) + static_cast<double>(at.tv_nsec) / 1e9;
}

// Seconds one run takes, or a negative number when it could not run or failed.
double RunOnce(const Command& command, const char* in, const char* out) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, in, O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out, O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    const double start = Now();
    pid_t child = 0;
    const int error =
        posix_spawnp(&child, command.argv[0], &actions, nullptr, command.argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        std::fprintf(stderr, "startup_bench: %s: %s\n", command.argv[0], std::strerror(error));
        return -1;
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    const double end = Now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "startup_bench: %s failed\n", command.name.c_str());
        return -1;
    }
    return end - start;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 != 0 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 7 || std::string(argv[4]) != "--") {
        std::fputs("usage: startup_bench ROUNDS IN OUT -- NAME PROGRAM ARGS... [-- ...]\n", stderr);
        return 2;
    }
    const int rounds = std::atoi(argv[1]);
    const char* in = argv[2];
    const char* out = argv[3];
    std::vector<Command> commands;
    for (int i = 4; i < argc; ++i) {
        if (std::string(argv[i]) != "--") {
            commands.back().argv.push_back(argv[i]);
        } else if (i + 2 < argc) {
            commands.push_back({argv[++i], {}, {}}); // its name; the program follows
        } else {
            std::fputs("startup_bench: a command needs a name and a program\n", stderr);
            return 2;
        }
    }
    for (Command& command : commands) {
        command.argv.push_back(nullptr);
    }
    // Round 0 warms the caches and is not counted.
    for (int round = 0; round <= rounds; ++round) {
        for (std::size_t j = 0; j < commands.size(); ++j) {
            Command& command = commands[(static_cast<std::size_t>(round) + j) % commands.size()];
            const double seconds = RunOnce(command, in, out);
            if (seconds < 0) {
                return 1;
            }
            if (round > 0) {
                command.seconds.push_back(seconds);
            }
        }
    }
    const std::vector<double>& first = commands.front().seconds;
    for (const Command& command : commands) {
        std::vector<double> ratios;
        for (std::size_t r = 0; r < first.size(); ++r) {
            ratios.push_back(command.seconds[r] / first[r]);
        }
        std::printf("  %-28s %7.3f ms  %5.2fx %s\n", command.name.c_str(),
                    Median(command.seconds) * 1e3, Median(ratios), commands.front().name.c_str());
    }
    return 0;
}
