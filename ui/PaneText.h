#pragma once

#include <QString>
#include <QStringList>
#include <string>
#include <string_view>

// The panes show 8-bit text in the Central European character set: every byte 0x00
// to 0xFF is one character (Windows 1250, its five unassigned bytes kept as the
// matching C1 control characters) and comes back as the same byte.
namespace morvex {

QString DecodePaneBytes(std::string_view bytes);
// Characters outside the character set become '?'.
std::string EncodePaneText(const QString& text);

// A lone CR or LF, which a pane cannot hold inside a line, is shown as one of these
// symbols and written back as itself.
inline constexpr char16_t kLoneCarriageReturn = 0x240D; // ␍
inline constexpr char16_t kLoneLineFeed = 0x240A;       // ␊

// A file's bytes as a pane's text: each CR LF ends a line, so a final CR LF leaves an
// empty last line; a lone CR or LF is shown as its symbol.
QString PaneText(std::string_view bytes);
// A pane's lines as a file's bytes: the lines joined by CR LF, each symbol written as
// the CR or LF it stands for. PaneFileBytes of the lines of PaneText(b) is b again.
std::string PaneFileBytes(const QStringList& lines);

} // namespace morvex
