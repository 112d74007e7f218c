#pragma once

#include "Stage.h"

#include <string>
#include <string_view>

// Declaring UTF-8 in web pages that are converted into it.
namespace morvex {

inline constexpr std::string_view kUtf8CharsetDeclaration = "charset=utf-8\" />";

// The last stage of a page's conversion into UTF-8: in the first 31440 bytes of the
// converted text, replaces the text from the first "charset" before "<body" up to and
// including the next ">" by `charset=utf-8" />`. A page without such a declaration
// passes unchanged. Holds the head of the page back until it is whole.
class CharsetStage : public Stage {
public:
    std::size_t MostOutput(std::size_t n) const override;
    std::size_t Process(const std::uint8_t* in, std::size_t n, std::uint8_t* out) override;
    std::size_t Finish(std::uint8_t* out) override;

private:
    // Writes the head, its declaration rewritten; returns the bytes written.
    std::size_t WriteHead(std::uint8_t* out);

    std::string head_;
    bool headWritten_ = false;
};

// True for a name whose extension (from the last dot after the last '/') is
// exactly ".html" or ".php".
bool IsHtmlOrPhpName(std::string_view fileName);

} // namespace morvex
