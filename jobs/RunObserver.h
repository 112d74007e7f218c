#pragma once

#include "Backup.h"
#include "ConversionCodes.h"
#include "Detection.h"
#include "Unconverted.h"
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
    // Declare UTF-8 in web pages, XML files and style sheets converted into it.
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
    // With detection and no source chosen (morvex's A codes): a file detected in the
    // target encoding already, or plain ASCII throughout, is left as it is and told
    // as unchanged rather than refused.
    bool passThrough = false;
    // The original's name: NAME.bak (the extension replaced), the whole name with a
    // suffix appended, or none (the file is replaced without a backup).
    BackupNaming backup{};
    // Folder runs go down into subfolders (never through a symbolic link), matching
    // the mask's last part at every level.
    bool recursive = false;
    // The converted file keeps the original's access and modification times.
    bool keepTimes = false;
    // Every line end becomes this one (--eol), in the same pass as the encoding. Without
    // a target only the line ends change.
    std::optional<LineEnd> eol{};
    // Out of UTF-8: a byte the target lacks refuses the file instead of being kept.
    bool strict = false;
    // A file named on its own, not found in a folder, is converted even when it looks
    // like a binary format (morvex -f): the user knows it better than its signature.
    bool forceNamed = false;
    // Detection chooses among these encodings only, and a choice less sure than
    // `minConfidence` percent is refused rather than converted from (morvex's A codes).
    EncodingSet candidates = kAnyEncoding;
    int minConfidence = 0;
};

// Why a run, or a file of it, was refused before anything changed.
enum class Refusal {
    BackupName,     // the file's name ends in ".bak" (any letter case): it would be its own backup
    UndefinedPair,  // no conversion from the source into the target
    UnknownCode,    // the three-parameter run: no such conversion code
    SameFile,       // the three-parameter run: the target is the source
    DbaseIntoUtf8,  // a dBASE table into UTF-8: its records have a fixed width
    BadDbase,       // a dBASE table of an unknown type, or whose records do not match its fields
    DeclarationCut, // a declaration of the encoding too long to be rewritten whole
    NotConvertible, // out of UTF-8, strictly: a character the target lacks, or no UTF-8
    Uncertain,      // detection chose an encoding less surely than the run asks
    MixedInto8Bit,  // UTF-8 put together with 8-bit text, into an 8-bit encoding
};

// Why a file of a run was left alone.
enum class Skip {
    Empty,         // empty (or missing or unreadable, unless that fails): nothing to convert
    NotRegular,    // a folder, a symbolic link, a FIFO or a device
    BackupFile,    // a backup itself (a directory run passes over these)
    BackupTaken,   // its backup name is taken (a run counts it as refused)
    Binary,        // a NUL byte at its start, or a binary format's signature: no text
    Subfolder,     // a folder inside a folder run that does not go down into it
    Leftover,      // the temporary file of a run that was killed or lost its power
    DbaseIntoUtf8, // a dBASE table that a folder run into UTF-8 finds (named: refused)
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
    // `file` was converted and holds its new text under its name.
    virtual void Converted(const std::string& /*file*/) {}
    // `file` needs no conversion and is left as it is: it is in `encoding` already,
    // or plain ASCII when that is empty.
    virtual void Unchanged(const std::string& /*file*/, std::optional<Encoding> /*encoding*/) {}
    virtual void Skipped(const std::string& /*file*/, Skip /*reason*/) {}
    // Converting `file` out of UTF-8 into `target` kept what `kept` counts as it was;
    // with `refused`, a strict run refused the file at the first of it instead.
    virtual void KeptUnconverted(const std::string& /*file*/, Encoding /*target*/,
                                 const Unconverted& /*kept*/, bool /*refused*/) {}
    virtual void Failed(const FileError& /*error*/) {}
};

// What a run did, file by file.
struct RunOutcome {
    int converted = 0;
    int unchanged = 0; // needed no conversion
    int skipped = 0;   // passed over by rule: binary, empty, a subfolder, a link, a backup
    int refused = 0;   // not converted for a reason the user must look at
    int failed = 0;
    // Files a failure left untried when it ended the run (a run that stops at one).
    int notTried = 0;
    // Folders whose changed entries could not be written out at the end: each is
    // told as a failure of its own, with the folder's name.
    int foldersFailed = 0;
    // Set when the run as a whole was refused (it then changed nothing).
    std::optional<Refusal> refusal;
};

} // namespace morvex
