#pragma once

#include "Messages.h"
#include "jobs/Detection.h"
#include "jobs/HtmlCharset.h"
#include "jobs/InPlaceRun.h"
#include "jobs/Plausibility.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

// The command line of morvex, read.
namespace morvex::cli {

// A name on the command line; after "--" it is never a mask.
struct Operand {
    std::string word;
    bool literal = false;
};

// The parsed command line: options, then operands.
struct Arguments {
    bool inPlace = false;
    bool noCharset = false;
    bool strict = false; // a character the target lacks refuses the file
    // --html, --xml or --css: what the target of SOURCE TARGET CODE is, whatever its name
    std::optional<DeclaringKind> declaring = std::nullopt;
    std::string declaringOption;
    bool keepIndex = false;
    bool detectCode = false;
    bool recursive = false;
    bool keepDate = false;
    bool force = false;         // a file named on the command line is converted even if binary
    std::optional<LineEnd> eol; // --eol: every line end becomes this one
    // Detection: the encodings it chooses among (--from) and the certainty below which
    // an A code refuses, and --detect says it is in doubt (--min-confidence).
    EncodingSet candidates = kAnyEncoding;
    int minConfidence = kDefaultMinConfidence;
    bool detectionTuned = false; // --from or --min-confidence given
    Verbosity verbosity = Verbosity::Normal;
    // As sed -i.bak and cstocs -i.bak: the whole name and .bak, so that dopis.txt and
    // dopis.htm, or FAKTURA.TXT and FAKTURA.DBF, never want the same backup.
    BackupNaming backup{BackupNaming::Kind::Suffix, ".bak"};
    bool backupChosen = false; // --suffix or --no-backup given
    std::string command;       // --linux-win, --win-linux, --detect, --list, --help, --version
    std::vector<Operand> operands;
    std::string problem; // what is wrong with the command line, for the usage error
};

// Reads the words after the program's name.
Arguments Parse(std::span<const std::string> words);
// What is wrong with a command line that parsed, for the usage error; empty when nothing.
std::string Misfit(const Arguments& arguments);

} // namespace morvex::cli
