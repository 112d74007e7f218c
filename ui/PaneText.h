#pragma once

#include "kernels/Encodings.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <string>
#include <string_view>

// A pane holds bytes and shows them as text in an encoding: the source encoding for
// the input pane, the target encoding for the output pane. Showing never changes the
// bytes: what a pane loads it saves back as the same bytes.
namespace morvex {

// The line end a pane splits its lines on and writes between them.
enum class PaneLineEnd { CrLf, Lf, Cr };

struct PaneFormat {
    Encoding encoding = Encoding::W;
    PaneLineEnd lineEnd = PaneLineEnd::CrLf;
    bool operator==(const PaneFormat&) const = default;
};

// A byte the encoding gives no character (undefined in the code page, outside valid
// UTF-8, above 0x7F in ASCII) and a CR or LF that is not the pane's line end show as a
// mark: the character U+F700 + byte, drawn by the pane as the byte it stands for and
// written back as that byte.
inline constexpr char16_t kMarkBase = 0xF700;
constexpr bool IsMark(char16_t c) {
    return c == kMarkBase + '\n' || c == kMarkBase + '\r' || (c >= kMarkBase + 0x80 && c <= 0xF7FF);
}
constexpr char16_t MarkOf(unsigned char byte) {
    return static_cast<char16_t>(kMarkBase + byte);
}
constexpr unsigned char ByteOfMark(char16_t mark) {
    return static_cast<unsigned char>(mark - kMarkBase);
}

// The most frequent line end of `bytes` (CR LF on a tie and when there is none).
PaneLineEnd LineEndOf(std::string_view bytes);

// The bytes as a pane's text: lines split on the format's line end, so a final line
// end leaves an empty last line.
QString PaneText(std::string_view bytes, const PaneFormat& format);

// A pane's lines as bytes: each line in the format's encoding, joined by its line end.
// A character the encoding lacks becomes '?'. PaneFileBytes of the lines of
// PaneText(b, f) is b again.
std::string PaneFileBytes(const QStringList& lines, const PaneFormat& format);

// How many characters of `text` the encoding lacks (each of them would become '?').
qsizetype CountUnencodable(QStringView text, Encoding encoding);

} // namespace morvex
