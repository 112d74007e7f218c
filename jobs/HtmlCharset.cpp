#include "HtmlCharset.h"

#include "StreamFrame.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

namespace morvex {

namespace {

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string Lowered(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), Lower);
    return lower;
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool IsLabelCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.' || c == ':';
}

// Where a label stands in `text` after the name of an attribute that ends at `at`:
// spaces, "=", spaces, perhaps a quote, then the label. Empty when no "=" and label
// follow.
struct Range {
    std::size_t from = 0;
    std::size_t to = 0;
};
std::optional<Range> LabelAfter(std::string_view text, std::size_t at) {
    while (at < text.size() && IsSpace(text[at])) {
        ++at;
    }
    if (at >= text.size() || text[at] != '=') {
        return std::nullopt;
    }
    ++at;
    while (at < text.size() && IsSpace(text[at])) {
        ++at;
    }
    if (at < text.size() && (text[at] == '"' || text[at] == '\'')) {
        ++at;
    }
    Range label{at, at};
    while (label.to < text.size() && IsLabelCharacter(text[label.to])) {
        ++label.to;
    }
    if (label.to == label.from) {
        return std::nullopt;
    }
    return label;
}

} // namespace

bool IsHtmlOrPhpName(std::string_view fileName) {
    std::size_t dot = fileName.rfind('.');
    std::size_t slash = fileName.rfind('/');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
        return false;
    }
    const std::string extension = Lowered(fileName.substr(dot));
    return extension == ".html" || extension == ".htm" || extension == ".xhtml" ||
           extension == ".shtml" || extension == ".php" || extension == ".phtml";
}

std::size_t CharsetStage::MostOutput(std::size_t n) const {
    // The head may grow by two labels shorter than "utf-8".
    return n + kBlockSize + 2 * kUtf8Label.size();
}

std::size_t CharsetStage::Process(const std::uint8_t* in, std::size_t n, std::uint8_t* out) {
    if (headWritten_) {
        std::memcpy(out, in, n);
        return n;
    }
    const std::size_t taken = std::min(n, kBlockSize - head_.size());
    head_.append(reinterpret_cast<const char*>(in), taken);
    if (head_.size() < kBlockSize) {
        return 0;
    }
    const std::size_t written = WriteHead(out);
    std::memcpy(out + written, in + taken, n - taken);
    return written + n - taken;
}

std::size_t CharsetStage::Finish(std::uint8_t* out) {
    return headWritten_ ? 0 : WriteHead(out);
}

std::size_t CharsetStage::WriteHead(std::uint8_t* out) {
    headWritten_ = true;
    const std::string lower = Lowered(head_);
    std::vector<Range> labels;
    std::size_t afterXml = 0;
    // An XML declaration that opens the page names its encoding.
    if (lower.starts_with("<?xml")) {
        const std::string_view declaration = std::string_view(lower).substr(0, lower.find("?>"));
        afterXml = declaration.size();
        if (const std::size_t encoding = declaration.find("encoding");
            encoding != std::string_view::npos) {
            if (const std::optional<Range> label = LabelAfter(declaration, encoding + 8)) {
                labels.push_back(*label);
            }
        }
    }
    // The first charset declaration of the head.
    const std::string_view area = std::string_view(lower).substr(0, lower.find("<body"));
    for (std::size_t at = area.find("charset", afterXml); at != std::string_view::npos;
         at = area.find("charset", at + 7)) {
        if (const std::optional<Range> label = LabelAfter(area, at + 7)) {
            labels.push_back(*label);
            break;
        }
    }
    std::uint8_t* o = out;
    std::size_t from = 0;
    for (const Range& label : labels) {
        o = std::copy(head_.begin() + static_cast<std::ptrdiff_t>(from),
                      head_.begin() + static_cast<std::ptrdiff_t>(label.from), o);
        o = std::copy(kUtf8Label.begin(), kUtf8Label.end(), o);
        from = label.to;
    }
    o = std::copy(head_.begin() + static_cast<std::ptrdiff_t>(from), head_.end(), o);
    head_ = std::string();
    return static_cast<std::size_t>(o - out);
}

} // namespace morvex
