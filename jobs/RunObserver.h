#pragma once

#include "ConversionCodes.h"
#include "Detection.h"
#include "kernels/Encodings.h"
#include "tools/File.h"

#include <optional>
#include <string>

// What the in-place file run, the directory run and the three-parameter run are
// asked to do, and what they report while they do it. The window shows the reports
// with its widgets, `morvex` prints them and tests record them.
namespace morvex {

// One in-place run, of a file or of a folder.
struct RunRequest {
    // The encodings chosen; with `detect` each file's source is detected first, and
    // the chosen source stays where detection finds nothing.
    std::optional<Encoding> source;
    std::optional<Encoding> target;
    bool detect = false;
    // Declare UTF-8 in .html and .php pages converted into it.
    bool rewriteCharset = false;
    // dBASE tables: the language driver byte follows the target; clear the index flag?
    bool clearIndexFlag = true;
    // After a file fails, go on with the next one rather than end the run.
    bool keepGoing = false;
    // A file that cannot be opened is a failure with its reason; otherwise (the
    // window's way) it is passed over like an empty one, and nothing is said.
    bool unreadableFails = false;
    // The pairs on offer: the window's 39 or the command line's 49.
    PairSet pairs = PairSet::Window;
};

// Why a run, or a file of it, was refused before anything changed.
enum class Refusal {
    BackupName,    // the file's name ends in ".bak" (any letter case): it would be its own backup
    UndefinedPair, // no conversion from the source into the target
    UnknownCode,   // the three-parameter run: no such conversion code
    SameFile,      // the three-parameter run: the target is the source
    DbaseIntoUtf8, // a dBASE table into UTF-8: its records have a fixed width
    BadDbase,      // a dBASE table of an unknown type, or whose records do not match its fields
};

// Why a file of a run was left alone.
enum class Skip {
    Empty,       // empty (or missing or unreadable, unless that fails): nothing to convert
    NotRegular,  // a folder, a symbolic link, a FIFO or a device
    BackupFile,  // a backup itself (a directory run passes over these)
    BackupTaken, // its backup name is taken
    Binary,      // a NUL byte at its start: a program, an image, an archive, no text
};

class RunObserver {
public:
    virtual ~RunObserver() = default;

    // A directory run shows its total gauge from the start until it ends.
    virtual void DirectoryRunStarted() {}
    // The run converts `source` into `target` now; in place, `source` is the backup
    // name the original keeps.
    virtual void Converting(const std::string& /*source*/, const std::string& /*target*/) {}
    // Detection has examined `file`.
    virtual void Detected(const std::string& /*file*/, const Detection& /*detection*/) {}
    virtual void Refused(Refusal /*refusal*/, const std::string& /*file*/) {}
    virtual void Skipped(const std::string& /*file*/, Skip /*reason*/) {}
    virtual void Failed(const FileError& /*error*/) {}
};

// What a run did, file by file.
struct RunOutcome {
    int converted = 0;
    int skipped = 0;
    int failed = 0;
    // Set when the run as a whole was refused (it then changed nothing).
    std::optional<Refusal> refusal;
};

} // namespace morvex
