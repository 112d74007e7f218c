#pragma once

#include "tools/Replacement.h"

#include <string>

// The line-end commands: a text file between Linux (LF) and Windows (CR LF) line
// ends, written into a new file. The target is written whole or not at all (an
// existing one keeps its owner and mode); a target that is the source itself is
// refused before anything is written; FileError on I/O failure.
namespace morvex {

// The target a line-end command writes when none is given: the source's name with
// "_" appended after the extension.
std::string DefaultLineEndTarget(const std::string& source);

// Every LF becomes CR LF, whatever stands before it; all other bytes are copied.
WriteOutcome LinuxToWinFile(const std::string& source, const std::string& target);

// Every line of the source, each followed by exactly one LF (kernels/LineEnds.h).
WriteOutcome WinToLinuxFile(const std::string& source, const std::string& target);

enum class LineEndCommand { LinuxToWin, WinToLinux };
// The same from a source already open (standard input, or a file looked at first).
WriteOutcome ConvertLineEnds(LineEndCommand command, File input, const std::string& target);
// The same into `output`, a stream written as it goes (standard output), which stays open.
void ConvertLineEnds(LineEndCommand command, File input, File& output);

} // namespace morvex
