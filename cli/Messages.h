#pragma once

#include "jobs/Detection.h"
#include "kernels/Encodings.h"
#include "tools/File.h"

#include <optional>
#include <string>
#include <string_view>

// How morvex speaks: its exit statuses, how much it tells, and the texts it tells with.
namespace morvex::cli {

inline constexpr int kSuccess = 0;
inline constexpr int kFileFailure = 1;
inline constexpr int kRefused = 2;

// How much morvex tells about the files it passes over or converts.
enum class Verbosity { Quiet, Normal, Verbose };

// "morvex: REASON" on standard error.
void PrintFileError(const FileError& error);
// "morvex: "FILE": TEXT" on standard error.
void PrintAboutFile(const std::string& file, std::string_view text);
// "konce řádků CR LF" and the like.
std::string_view LineEndsText(LineEnds ends);
// "smíšené: UTF-8 a WINDOWS 1250": UTF-8 put together with text of an 8-bit encoding.
std::string MixedText(Encoding rest);
// "kódování nejisté: WINDOWS 1250, jistota 63 %": a choice of detection less sure than
// the run asks, which it does not convert from.
std::string UncertainText(Encoding choice, std::optional<Encoding> mixedWith, int confidence);

} // namespace morvex::cli
