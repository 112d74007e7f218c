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

// The lines of a file's bytes as a pane shows them: split at CR LF, LF or CR, with
// no empty line after a final line end.
QStringList PaneLines(std::string_view bytes);
// Lines as a file: every line, the last included, ends with CR LF.
std::string PaneFileBytes(const QStringList& lines);

} // namespace morvex
