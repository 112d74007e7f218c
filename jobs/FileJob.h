#pragma once

#include "Conversion.h"
#include "Job.h"
#include "tools/Replacement.h"

#include <memory>
#include <string>
#include <string_view>

// The job around every conversion of one file into another: open the source, write
// the target beside its final name, run the frame (dBASE header, kernel, the charset
// of a page, progress display) and put the target in place. Every failure throws
// FileError and leaves the target as it was.
namespace morvex {

inline constexpr std::string_view kSameNameMessage =
    " Cilovy soubor nesmi mit stejne jmeno jako zdrojovy!";

// Converts `source` into `target` as `job` says. The target is replaced whole or not
// at all; one that denotes the source, under any name, is refused before anything is
// written. A conversion into UTF-8 of a document of a declaring kind rewrites its
// declarations in the same pass (CharsetStage).
WriteOutcome ConvertFile(Conversion& conversion, const Job& job, const std::string& source,
                         const std::string& target);
// The same from a source already open (standard input, or a file looked at first).
WriteOutcome ConvertFile(Conversion& conversion, const Job& job, File input,
                         const std::string& target);
// Converts `source` into `output`, a stream that is written as it goes (standard
// output); `output` stays open.
void ConvertToStream(Conversion& conversion, const Job& job, File source, File& output);

// Converts the file open as `input`, named `name` in `folder`, into a new file
// beside it with its attributes, owner, group and mode, and returns that file
// written in full but not yet in place: the caller makes it durable and commits it
// (a batch of them at once).
Replacement ConvertBesideOriginal(Conversion& conversion, const Job& job, File input,
                                  std::shared_ptr<const Folder> folder, const std::string& name);

void ShowStatus(Conversion& conversion, std::string_view text);

} // namespace morvex
