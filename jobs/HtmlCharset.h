#pragma once

#include <string>
#include <string_view>

// Declaring UTF-8 in web pages that have just been converted into it.
namespace morvex {

inline constexpr std::string_view kUtf8CharsetDeclaration = "charset=utf-8\" />";

// In a file named *.html or *.php (exactly these letters), replaces the text from the
// first "charset" before "<body" in the first 31440 bytes up to and including the
// next ">" by `charset=utf-8" />`. The new text is written beside the file and
// renamed over it, so the file is replaced whole or not at all, with its owner, group
// and mode; a page without such a declaration is left as it is. Returns true when
// the file was rewritten; throws FileError when it cannot be read or rewritten.
bool RewriteHtmlCharset(const std::string& fileName);

// True for a name whose extension (from the last dot after the last '/') is
// exactly ".html" or ".php".
bool IsHtmlOrPhpName(std::string_view fileName);

} // namespace morvex
