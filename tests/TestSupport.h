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
// A field of a dBASE table made in a test.
struct DbaseField {
    std::string name;
    char type; // 'C' character, 'N' numeric, 'D' date, 'I' integer, 'Y' currency, ...
    std::size_t length;
};
// A dBASE table: `version` byte (0x03 dBASE III, 0xF5 FoxPro, 0x30 Visual FoxPro,
// 0x04 dBASE 7), the fields, the records (each the fields' bytes after a deletion
// flag of its own: ' ' or '*'), and the end mark 0x1A. Byte 28 (index flag) is 1 and
// byte 29 (language driver) 0x03.
Bytes DbaseTable(std::uint8_t version, const std::vector<DbaseField>& fields,
                 const std::vector<Bytes>& records);

RunResult RunProgram(const std::vector<std::string>& argv, const Bytes& input = {});

// Converts `text` between encodings with an outside tool: "iconv", "recode" or
// "cstocs", with that tool's names of the encodings.
Bytes Oracle(const std::string& tool, const std::string& from, const std::string& to,
             const Bytes& text);

// Deterministic pseudo-random bytes.
Bytes RandomBytes(std::size_t size, std::uint32_t seed, bool highOnly = false);

} // namespace morvex::test
