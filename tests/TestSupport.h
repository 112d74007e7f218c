#pragma once

// Helpers for tests that work on real files in a temporary folder and run real
// programs.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace morvex::test {

using Bytes = std::string;

// A fresh folder under the system's temporary folder, removed with its contents.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

void WriteFile(const std::string& path, const Bytes& content);

// Every name in a folder with its content ("/" for a folder, "-> " and the target for a
// symbolic link, "special" for anything else): what a folder holds, to compare before
// and after.
std::map<std::string, Bytes> FolderListing(const std::filesystem::path& folder);
Bytes ReadFile(const std::string& path);

struct RunResult {
    int status = -1; // exit status, or -1 when the program did not exit normally
    std::string out;
    std::string err;
};

// Runs a program with these arguments (no shell), feeding `input` to its standard
// input and collecting both outputs.
RunResult RunProgram(const std::vector<std::string>& argv, const Bytes& input = {});

// Converts `text` between encodings with an outside tool: "iconv", "recode" or
// "cstocs", with that tool's names of the encodings.
Bytes Oracle(const std::string& tool, const std::string& from, const std::string& to,
             const Bytes& text);

// Deterministic pseudo-random bytes.
Bytes RandomBytes(std::size_t size, std::uint32_t seed, bool highOnly = false);

} // namespace morvex::test
