#include "Declarations.h"

#include "EncodingLabels.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string>

namespace morvex {

namespace {

// Thrown when a scan needs a byte beyond those it was given.
struct OutOfBytes {};

bool IsHtmlSpace(char c) {
    return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}

bool IsXmlSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

LabelRange Trimmed(std::string_view text, LabelRange range) {
    while (range.from < range.to && IsHtmlSpace(text[range.from])) {
        ++range.from;
    }
    while (range.to > range.from && IsHtmlSpace(text[range.to - 1])) {
        --range.to;
    }
    return range;
}

LabelRange Shifted(LabelRange range, std::size_t by) {
    return {range.from + by, range.to + by};
}

// The algorithm for extracting a character encoding from a meta element's content
// (WHATWG HTML): where the label stands in `content`, if it has one.
std::optional<LabelRange> CharsetInContent(std::string_view content) {
    for (std::size_t from = 0;;) {
        const std::size_t at = content.find("charset", from);
        if (at == std::string_view::npos) {
            return std::nullopt;
        }
        std::size_t p = at + 7;
        while (p < content.size() && IsHtmlSpace(content[p])) {
            ++p;
        }
        if (p >= content.size() || content[p] != '=') {
            from = p;
            continue;
        }
        ++p;
        while (p < content.size() && IsHtmlSpace(content[p])) {
            ++p;
        }
        if (p >= content.size()) {
            return std::nullopt;
        }
        if (content[p] == '"' || content[p] == '\'') {
            const std::size_t close = content.find(content[p], p + 1);
            if (close == std::string_view::npos) {
                return std::nullopt;
            }
            return LabelRange{p + 1, close};
        }
        std::size_t end = p;
        while (end < content.size() && !IsHtmlSpace(content[end]) && content[end] != ';') {
            ++end;
        }
        return LabelRange{p, end};
    }
}

// One attribute of a tag as the prescan reads it: name and value in lower case, and
// where the value starts in the document (each byte of it one character).
struct Attribute {
    std::string name;
    std::string value;
    std::size_t valueAt = 0;
};

class Scanner {
public:
    Scanner(std::string_view document, std::size_t limit)
        : text_(document), limit_(std::min(limit, document.size())) {}

    // Set while the scan is inside a construct that may declare the encoding: running
    // out of bytes there cuts a declaration.
    bool declaring = false;

    std::optional<LabelRange> XmlDeclaration() const;
    std::optional<LabelRange> CssCharset() const;
    void PhpDeclarations(std::vector<LabelRange>& labels);
    std::optional<LabelRange> Prescan();

private:
    char At(std::size_t p) const {
        if (p >= text_.size()) {
            throw OutOfBytes{};
        }
        return text_[p];
    }
    bool StartsWith(std::size_t p, std::string_view word, bool anyCase) const {
        for (std::size_t k = 0; k < word.size(); ++k) {
            const char c = At(p + k);
            if ((anyCase ? Lower(c) : c) != word[k]) {
                return false;
            }
        }
        return true;
    }
    std::size_t Find(std::size_t p, std::string_view needle) const {
        const std::size_t at = text_.find(needle, p);
        if (at == std::string_view::npos) {
            throw OutOfBytes{};
        }
        return at;
    }
    std::size_t SkipSpaces(std::size_t p) const {
        while (IsHtmlSpace(At(p))) {
            ++p;
        }
        return p;
    }
    bool OpensPhp(std::size_t p) const {
        return StartsWith(p, "<?php", true) && IsHtmlSpace(At(p + 5));
    }

    std::optional<Attribute> GetAttribute(std::size_t& p) const;
    std::optional<LabelRange> Meta(std::size_t& p) const;
    // A PHP string literal at p: where its content stands; p moves past it.
    LabelRange StringLiteral(std::size_t& p) const;
    // `opening` ("(" after a function's name, "," between arguments) and a string
    // literal after it, spaces around: where the literal's content stands; p moves
    // past it. Nothing when they do not follow p.
    std::optional<LabelRange> StringArgument(std::size_t& p, char opening) const;
    // The name at p (of a function, a constant, a keyword...) in lower case, without
    // a leading namespace separator; p moves past it.
    std::string PhpName(std::size_t& p) const;
    std::optional<LabelRange> HeaderCall(std::size_t p) const;
    std::optional<LabelRange> IniSetCall(std::size_t p) const;

    std::string_view text_;
    std::size_t limit_;
};

// An XML declaration opens the document: "<?xml", a space, and its first ">" right
// after "?". The label of its encoding, whatever it names (readers refuse what they
// do not know).
std::optional<LabelRange> Scanner::XmlDeclaration() const {
    if (!StartsWith(0, "<?xml", false) || !IsXmlSpace(At(5))) {
        return std::nullopt;
    }
    const std::size_t end = Find(5, ">");
    if (text_[end - 1] != '?') {
        return std::nullopt;
    }
    const std::string_view declaration = text_.substr(0, end - 1);
    for (std::size_t at = declaration.find("encoding"); at != std::string_view::npos;
         at = declaration.find("encoding", at + 1)) {
        if (!IsXmlSpace(declaration[at - 1])) {
            continue;
        }
        std::size_t p = at + 8;
        while (p < declaration.size() && IsXmlSpace(declaration[p])) {
            ++p;
        }
        if (p >= declaration.size() || declaration[p] != '=') {
            continue;
        }
        ++p;
        while (p < declaration.size() && IsXmlSpace(declaration[p])) {
            ++p;
        }
        if (p >= declaration.size() || (declaration[p] != '"' && declaration[p] != '\'')) {
            return std::nullopt;
        }
        const std::size_t close = declaration.find(declaration[p], p + 1);
        if (close == std::string_view::npos || close == p + 1 ||
            !IsAsciiLetter(declaration[p + 1])) {
            return std::nullopt;
        }
        return LabelRange{p + 1, close};
    }
    return std::nullopt;
}

// A style sheet's encoding: exactly `@charset "LABEL";` at its start, within its first
// 1024 bytes (CSS Syntax).
std::optional<LabelRange> Scanner::CssCharset() const {
    constexpr std::string_view kOpening = "@charset \"";
    if (!StartsWith(0, kOpening, false)) {
        return std::nullopt;
    }
    for (std::size_t p = kOpening.size(); p + 1 < 1024; ++p) {
        const char c = At(p);
        if (c == ';') {
            return std::nullopt;
        }
        if (c == '"') {
            if (At(p + 1) != ';' || p == kOpening.size()) {
                return std::nullopt;
            }
            return LabelRange{kOpening.size(), p};
        }
    }
    return std::nullopt;
}

std::optional<Attribute> Scanner::GetAttribute(std::size_t& p) const {
    while (IsHtmlSpace(At(p)) || At(p) == '/') {
        ++p;
    }
    if (At(p) == '>') {
        return std::nullopt;
    }
    Attribute attribute;
    for (;; ++p) { // the name
        const char c = At(p);
        if (c == '=' && !attribute.name.empty()) {
            break;
        }
        if (IsHtmlSpace(c)) {
            p = SkipSpaces(p);
            if (At(p) != '=') {
                return attribute;
            }
            break;
        }
        if (c == '/' || c == '>') {
            return attribute;
        }
        attribute.name += Lower(c);
    }
    p = SkipSpaces(p + 1); // past "="
    const char first = At(p);
    if (first == '"' || first == '\'') {
        attribute.valueAt = ++p;
        for (; At(p) != first; ++p) {
            attribute.value += Lower(At(p));
        }
        ++p;
        return attribute;
    }
    if (first == '>') {
        return attribute;
    }
    attribute.valueAt = p;
    for (; !IsHtmlSpace(At(p)) && At(p) != '>'; ++p) {
        attribute.value += Lower(At(p));
    }
    return attribute;
}

// A meta element, p just past "<meta" and the byte after it: the label it declares,
// if it declares one that names an encoding; p moves to the end of its attributes.
std::optional<LabelRange> Scanner::Meta(std::size_t& p) const {
    std::set<std::string> seen;
    bool gotPragma = false;
    std::optional<bool> needPragma;
    enum class Charset { Null, Failure, Found } charset = Charset::Null;
    LabelRange label;
    while (const std::optional<Attribute> attribute = GetAttribute(p)) {
        if (!seen.insert(attribute->name).second) {
            continue;
        }
        if (attribute->name == "http-equiv") {
            gotPragma = gotPragma || attribute->value == "content-type";
        } else if (attribute->name == "content") {
            const std::optional<LabelRange> in = CharsetInContent(attribute->value);
            if (in && charset == Charset::Null) {
                const LabelRange found = Trimmed(attribute->value, *in);
                if (NamesAnEncoding(std::string_view(attribute->value)
                                        .substr(found.from, found.to - found.from))) {
                    charset = Charset::Found;
                    label = Shifted(found, attribute->valueAt);
                    needPragma = true;
                }
            }
        } else if (attribute->name == "charset") {
            const LabelRange found = Trimmed(attribute->value, {0, attribute->value.size()});
            const bool names = NamesAnEncoding(
                std::string_view(attribute->value).substr(found.from, found.to - found.from));
            charset = names ? Charset::Found : Charset::Failure;
            label = Shifted(found, attribute->valueAt);
            needPragma = false;
        }
    }
    if (!needPragma || (*needPragma && !gotPragma) || charset != Charset::Found) {
        return std::nullopt;
    }
    return label;
}

// "Prescan a byte stream to determine its encoding" (WHATWG HTML), up to the limit or
// to the start tag of the body, with PHP blocks passed over whole: the label of the
// first meta element that declares an encoding.
std::optional<LabelRange> Scanner::Prescan() {
    for (std::size_t p = 0; p < limit_;) {
        if (text_[p] != '<') {
            ++p;
            continue;
        }
        if (StartsWith(p, "<!--", false)) {
            p = Find(p + 2, "-->") + 3;
        } else if (StartsWith(p, "<meta", true) && (IsHtmlSpace(At(p + 5)) || At(p + 5) == '/')) {
            p += 6;
            declaring = true;
            std::optional<LabelRange> label = Meta(p);
            declaring = false;
            if (label) {
                return label;
            }
        } else if (IsAsciiLetter(At(p + 1)) || (At(p + 1) == '/' && IsAsciiLetter(At(p + 2)))) {
            const bool start = At(p + 1) != '/';
            const std::size_t name = p + (start ? 1 : 2);
            for (p = name; !IsHtmlSpace(At(p)) && At(p) != '>'; ++p) {
            }
            std::string tag(text_.substr(name, p - name));
            std::transform(tag.begin(), tag.end(), tag.begin(), Lower);
            if (start && (tag == "body" || tag.starts_with("body/"))) {
                return std::nullopt;
            }
            while (GetAttribute(p)) {
            }
        } else if (OpensPhp(p) || StartsWith(p, "<?=", false)) {
            p = Find(p + 2, "?>") + 2;
        } else if (At(p + 1) == '!' || At(p + 1) == '/' || At(p + 1) == '?') {
            p = Find(p + 1, ">") + 1;
        } else {
            ++p;
        }
    }
    return std::nullopt;
}

LabelRange Scanner::StringLiteral(std::size_t& p) const {
    const char quote = At(p);
    const std::size_t from = ++p;
    for (char c = At(p); c != quote; c = At(p)) {
        p += c == '\\' ? 2 : 1;
    }
    return {from, p++};
}

std::optional<LabelRange> Scanner::StringArgument(std::size_t& p, char opening) const {
    p = SkipSpaces(p);
    if (At(p) != opening) {
        return std::nullopt;
    }
    p = SkipSpaces(p + 1);
    if (At(p) != '"' && At(p) != '\'') {
        return std::nullopt;
    }
    return StringLiteral(p);
}

// header("Content-Type: ...; charset=LABEL"), p just past "header".
std::optional<LabelRange> Scanner::HeaderCall(std::size_t p) const {
    const std::optional<LabelRange> argument = StringArgument(p, '(');
    if (!argument) {
        return std::nullopt;
    }
    const LabelRange literal = *argument;
    std::string content(text_.substr(literal.from, literal.to - literal.from));
    std::transform(content.begin(), content.end(), content.begin(), Lower);
    std::size_t at = 0;
    while (at < content.size() && IsHtmlSpace(content[at])) {
        ++at;
    }
    if (!std::string_view(content).substr(at).starts_with("content-type")) {
        return std::nullopt;
    }
    at += 12;
    while (at < content.size() && IsHtmlSpace(content[at])) {
        ++at;
    }
    if (at >= content.size() || content[at] != ':') {
        return std::nullopt;
    }
    const std::optional<LabelRange> in = CharsetInContent(std::string_view(content).substr(at + 1));
    if (!in) {
        return std::nullopt;
    }
    const LabelRange label = Trimmed(content, Shifted(*in, at + 1));
    if (!NamesAnEncoding(std::string_view(content).substr(label.from, label.to - label.from))) {
        return std::nullopt;
    }
    return Shifted(label, literal.from);
}

// ini_set('default_charset', 'LABEL'), p just past "ini_set".
std::optional<LabelRange> Scanner::IniSetCall(std::size_t p) const {
    const std::optional<LabelRange> name = StringArgument(p, '(');
    if (!name || text_.substr(name->from, name->to - name->from) != "default_charset") {
        return std::nullopt;
    }
    const std::optional<LabelRange> value = StringArgument(p, ',');
    if (!value) {
        return std::nullopt;
    }
    const LabelRange label = Trimmed(text_, *value);
    if (!NamesAnEncoding(text_.substr(label.from, label.to - label.from))) {
        return std::nullopt;
    }
    return label;
}

// The PHP code that runs before a page's first output: the blocks at its start, one
// line end between them at most (PHP swallows the line end after "?>"). Their calls
// of header() with a Content-Type and of ini_set('default_charset') name the
// encoding the server sends; comments and strings are passed over.
std::string Scanner::PhpName(std::size_t& p) const {
    const std::size_t from = p;
    while (IsAsciiLetter(At(p)) || (At(p) >= '0' && At(p) <= '9') || At(p) == '_' ||
           At(p) == '\\') {
        ++p;
    }
    std::string name(text_.substr(from, p - from));
    std::transform(name.begin(), name.end(), name.begin(), Lower);
    if (name.starts_with('\\')) {
        name.erase(0, 1);
    }
    return name;
}

void Scanner::PhpDeclarations(std::vector<LabelRange>& labels) {
    if (!OpensPhp(0)) {
        return;
    }
    bool header = false;
    bool iniSet = false;
    char before = ' '; // the last byte of code before a name, spaces aside
    std::string previousName;
    for (std::size_t p = 5; p < limit_;) {
        const char c = At(p);
        if (IsHtmlSpace(c)) {
            ++p;
        } else if (c == '?' && At(p + 1) == '>') {
            p += 2;
            if (p < text_.size() && text_[p] == '\n') {
                ++p;
            } else if (p + 1 < text_.size() && text_[p] == '\r' && text_[p + 1] == '\n') {
                p += 2;
            }
            if (p >= limit_ || !OpensPhp(p)) {
                return;
            }
            p += 5;
        } else if (c == '#' || (c == '/' && At(p + 1) == '/')) {
            while (At(p) != '\n' && !(At(p) == '?' && At(p + 1) == '>')) {
                ++p;
            }
        } else if (c == '/' && At(p + 1) == '*') {
            p = Find(p + 2, "*/") + 2;
        } else if (c == '"' || c == '\'') {
            StringLiteral(p);
            before = c;
        } else if (IsAsciiLetter(c) || c == '_' || c == '\\') {
            std::string name = PhpName(p);
            // A function of PHP's own: not a method, a variable or a definition.
            const bool call = before != '>' && before != ':' && before != '$' &&
                              previousName != "function" && previousName != "new";
            if (call && (name == "header" ? !header : name == "ini_set" && !iniSet)) {
                declaring = true;
                const std::optional<LabelRange> label =
                    name == "header" ? HeaderCall(p) : IniSetCall(p);
                declaring = false;
                if (label) {
                    labels.push_back(*label);
                    (name == "header" ? header : iniSet) = true;
                }
            }
            previousName = name;
            before = 'a';
        } else {
            before = c;
            previousName.clear();
            ++p;
        }
    }
}

} // namespace

DeclaringKind DeclaringKindOf(std::string_view fileName) {
    const std::size_t dot = fileName.rfind('.');
    const std::size_t slash = fileName.rfind('/');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
        return DeclaringKind::None;
    }
    std::string extension(fileName.substr(dot + 1));
    std::transform(extension.begin(), extension.end(), extension.begin(), Lower);
    for (const char* page : {"html", "htm", "xhtml", "shtml", "php", "phtml"}) {
        if (extension == page) {
            return DeclaringKind::Page;
        }
    }
    for (const char* xml : {"xml", "rss", "atom", "svg", "xsl", "xslt"}) {
        if (extension == xml) {
            return DeclaringKind::Xml;
        }
    }
    return extension == "css" ? DeclaringKind::Css : DeclaringKind::None;
}

DeclarationScan ScanDeclarations(std::string_view document, DeclaringKind kind, std::size_t limit,
                                 Rest rest) {
    DeclarationScan scan;
    Scanner scanner(document, limit);
    // Each finder on its own: one that runs out of bytes in a comment does not keep
    // the others from looking.
    const auto look = [&](auto&& finder) {
        try {
            finder();
        } catch (const OutOfBytes&) {
            if (rest == Rest::MayFollow) {
                scan.end = DeclarationScan::End::NeedMore;
            } else if (rest == Rest::Withheld && scanner.declaring &&
                       scan.end == DeclarationScan::End::Complete) {
                scan.end = DeclarationScan::End::Cut;
            }
            scanner.declaring = false;
        }
    };
    const auto add = [&](std::optional<LabelRange> label) {
        if (label) {
            scan.labels.push_back(*label);
        }
    };
    switch (kind) {
    case DeclaringKind::Page:
        look([&] { add(scanner.XmlDeclaration()); });
        look([&] { scanner.PhpDeclarations(scan.labels); });
        look([&] { add(scanner.Prescan()); });
        break;
    case DeclaringKind::Xml:
        look([&] { add(scanner.XmlDeclaration()); });
        break;
    case DeclaringKind::Css:
        look([&] { add(scanner.CssCharset()); });
        break;
    case DeclaringKind::None:
        break;
    }
    if (scan.end != DeclarationScan::End::Complete) {
        scan.labels.clear();
        return scan;
    }
    std::sort(scan.labels.begin(), scan.labels.end(),
              [](const LabelRange& a, const LabelRange& b) { return a.from < b.from; });
    return scan;
}

} // namespace morvex
