#pragma once

#include "Stage.h"

#include <string>
#include <string_view>

// Declaring UTF-8 in web pages that are converted into it.
namespace morvex {

inline constexpr std::string_view kUtf8Label = "utf-8";

// The last stage of a page's conversion into UTF-8. In the head of the converted
// text (before "<body", within its first 31440 bytes) the label of the first charset
// declaration becomes "utf-8": `charset=LABEL` in a meta element (either form) or in
// a PHP header(), the label quoted or not; and so does the label of an XML
// declaration (`<?xml ... encoding="LABEL"?>`) that opens the page. Only the label
// changes: quotes, spacing, "/>" or ">" and all around stay. A "charset" without "="
// and a label after it (in a comment, in prose) is no declaration. Letter case does
// not matter. A page without a declaration passes unchanged. Holds the head of the
// page back until it is whole.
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

// True for the name of a web page: its extension (from the last dot after the last
// '/') is .html, .htm, .xhtml, .shtml, .php or .phtml in any letter case.
bool IsHtmlOrPhpName(std::string_view fileName);

} // namespace morvex
