#pragma once

#include <cstdio>
#include <string>
#include <string_view>

// What morvex --help and --list print, and the message for a code it does not know.
namespace morvex::cli {

void PrintUsage(std::FILE* stream);
// --list --code: the conversion codes, one per line.
void PrintCodes();
// --list: the conversions, with their codes.
void PrintConversions();
void PrintUnknownCode(std::string_view code);
// The letters of the encodings detection tells apart: "W, L, I, K, K8, M, U".
std::string DetectedLetters();

} // namespace morvex::cli
