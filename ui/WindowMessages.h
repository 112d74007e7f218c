#pragma once

#include <string_view>

// Texts the window shows, shared with its run without a screen (HeadlessRun.cpp),
// which writes them to standard error instead.
namespace morvex {

inline constexpr std::string_view kSameNamesMessage =
    "Zdrojový a cílový soubor nemohou mít stejné jméno!";
inline constexpr std::string_view kUndefinedPairMessage = "Tato kombinace není definována!";
// Without a screen, the help page on the codes is named instead of opened.
inline constexpr std::string_view kUnknownCodeHelpMessage = "neznámý kód převodu; nápověda: ";

} // namespace morvex
