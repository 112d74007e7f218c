#include "Detect.h"

#include "Messages.h"
#include "jobs/Dbase.h"
#include "jobs/Detection.h"
#include "kernels/Encodings.h"
#include "tools/File.h"
#include "tools/FileFormats.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <vector>

namespace morvex::cli {

namespace {

// What --detect finds out about one file.
struct FileFacts {
    std::optional<std::string> unreadable; // the reason
    Detection detection;
    bool ascii = false; // no byte above 0x7F in the whole file
    bool byteOrderMark = false;
    LineEnds lineEnds = LineEnds::None;
};

FileFacts LookAt(const std::string& name, EncodingSet candidates) {
    FileFacts facts;
    try {
        File file = File::OpenRead(name);
        // Detection, the line ends and the binary check see the same start of the file,
        // read once: all of a small file.
        const auto start = std::make_unique_for_overwrite<std::uint8_t[]>(kBinaryCheckBytes);
        const std::span<const std::uint8_t> bytes(start.get(),
                                                  file.ReadAt(start.get(), kBinaryCheckBytes, 0));
        const bool wholeFile = bytes.size() < kBinaryCheckBytes;
        facts.detection = DetectText(file, bytes, wholeFile, candidates);
        if (StartsBinary(bytes)) {
            facts.detection.binary = true;
            facts.detection.choice.reset();
            return facts;
        }
        facts.lineEnds = FindLineEnds(bytes);
        facts.byteOrderMark =
            bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF;
        facts.ascii =
            !facts.detection.choice && IsPlainAscii(bytes) && (wholeFile || HoldsOnlyAscii(file));
    } catch (const FileError& error) {
        facts.unreadable = error.what();
    } catch (const FileTypeError& error) {
        facts.unreadable = error.what();
    }
    return facts;
}

// The files --detect looks at: each name given, and for a folder its regular files in
// the order of their names, with `recursive` those of its subfolders too (never
// through a symbolic link). A folder that cannot be read is a failure, told.
std::vector<std::string> FilesToDetect(std::span<const Operand> operands, bool recursive,
                                       int& status) {
    namespace fs = std::filesystem;
    std::vector<std::string> files;
    for (const Operand& operand : operands) {
        std::error_code error;
        if (!fs::is_directory(operand.word, error)) {
            files.push_back(operand.word);
            continue;
        }
        std::vector<std::string> found;
        std::vector<fs::path> folders{operand.word};
        while (!folders.empty() && !error) {
            const fs::path folder = folders.back();
            folders.pop_back();
            for (fs::directory_iterator entry(folder, error), end; !error && entry != end;
                 entry.increment(error)) {
                const fs::file_status kind = entry->symlink_status(error);
                if (fs::is_regular_file(kind)) {
                    found.push_back(entry->path().string());
                } else if (recursive && fs::is_directory(kind)) {
                    folders.push_back(entry->path());
                }
            }
            if (error) {
                std::fprintf(stderr, "morvex: \"%s\": %s\n", folder.c_str(),
                             error.message().c_str());
                status = kFileFailure;
            }
        }
        std::ranges::sort(found);
        files.insert(files.end(), found.begin(), found.end());
    }
    return files;
}

// What --detect says of a text's encoding: its caption with a byte-order mark and
// the bytes that are no UTF-8, and the certainty; a choice in doubt, a mixed file,
// ASCII, or none.
std::string EncodingText(const FileFacts& facts, bool doubtful) {
    const Detection& detection = facts.detection;
    const std::string invalid = detection.invalidUtf8 > 0
                                    ? ", " + std::to_string(detection.invalidUtf8) + " " +
                                          (detection.invalidUtf8 == 1  ? "bajt není"
                                           : detection.invalidUtf8 < 5 ? "bajty nejsou"
                                                                       : "bajtů není") +
                                          " UTF-8"
                                    : "";
    return doubtful ? UncertainText(*detection.choice, detection.mixedWith, detection.confidence)
           : detection.mixedWith ? MixedText(*detection.mixedWith) + ", jistota " +
                                       std::to_string(detection.confidence) + " %"
           : detection.choice ? std::string(Describe(*detection.choice).caption) +
                                    (facts.byteOrderMark ? " s BOM" : "") + invalid + ", jistota " +
                                    std::to_string(detection.confidence) + " %"
           : facts.ascii ? std::string("ASCII") + (facts.byteOrderMark ? " s BOM" : "")
                         : std::string("kódování nenalezeno");
}

// Prints, for each file, the encoding that detection chooses among `candidates` (or
// ASCII, or binary, or a dBASE table), its line ends and byte-order mark and the
// counts; with `codeOnly` one word: the encoding's letter, ASCII, BINARY, DBASE, or "-"
// for none. A choice less sure than `minConfidence` is told as in doubt, and "-". A
// folder stands for its files. 0 when every file got an answer, 2 when an encoding was
// not found or is in doubt, 1 when a file could not be read.
} // namespace

int DetectEncodings(const Arguments& arguments) {
    int status = kSuccess;
    for (const std::string& file : FilesToDetect(arguments.operands, arguments.recursive, status)) {
        std::error_code error;
        if (IsDbaseName(file) && std::filesystem::is_regular_file(file, error)) {
            // A table's header and numbers are no text: it is named for what it is.
            if (arguments.detectCode) {
                std::puts("DBASE");
            } else {
                std::printf("%s: tabulka dBASE\n", file.c_str());
            }
            continue;
        }
        const FileFacts facts = LookAt(file, arguments.candidates);
        const Detection& detection = facts.detection;
        const bool doubtful = detection.choice && detection.confidence < arguments.minConfidence;
        const bool found = (detection.choice && !doubtful) || detection.binary || facts.ascii;
        if (facts.unreadable) {
            status = kFileFailure;
            std::fprintf(stderr, "morvex: %s\n", facts.unreadable->c_str());
        } else if (!found && status == kSuccess) {
            status = kRefused;
        }
        if (arguments.detectCode) {
            const std::string letter =
                doubtful || !detection.choice ? ""
                : detection.mixedWith ? "U+" + std::string(Describe(*detection.mixedWith).letter)
                                      : std::string(Describe(*detection.choice).letter);
            std::puts(!letter.empty()    ? letter.c_str()
                      : detection.binary ? "BINARY"
                      : facts.ascii      ? "ASCII"
                                         : "-");
            continue;
        }
        if (facts.unreadable) {
            continue;
        }
        if (detection.binary) {
            std::printf("%s: binární soubor\n", file.c_str());
            continue;
        }
        const std::string encoding = EncodingText(facts, doubtful);
        const std::string_view ends = LineEndsText(facts.lineEnds);
        std::printf("%s: %s; %.*s; %s\n", file.c_str(), encoding.c_str(),
                    static_cast<int>(ends.size()), ends.data(), detection.status.c_str());
    }
    return status;
}

} // namespace morvex::cli
