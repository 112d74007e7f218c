#pragma once

#include <QStringList>

class QPrinter;

namespace morvex {

inline constexpr const char* kPrintJobTitle = "Tisk editovacího okna";

// Prints lines of text one under the other in Arial 9 points: a line too wide for the
// page goes on at the left edge of the next, a tab moves to the next multiple of
// eight average character widths, a form feed starts a new page, a carriage return
// is ignored, and a new page begins when a line would start lower than two line
// heights above the bottom. False when the printer could not be started.
bool PrintLines(QPrinter& printer, const QStringList& lines);

} // namespace morvex
