/*
 * Stands in for a desktop where there is no screen: messages and the help page's path become lines
 * on standard error.
 */
#include "DesktopServices.h"
#include "WindowMessages.h"

#include <QPrinter>
#include <cstdio>

namespace morvex {

void ConsoleDesktop::ShowMessage(QWidget*, MessageKind, const QString& text) {
    // A bare carriage return would send the terminal back over text already printed.
    std::fprintf(stderr, "morvex32: %s\n", qPrintable(QString(text).replace('\r', '\n')));
}

void ConsoleDesktop::OpenDocument(const QString& path) {
    std::fprintf(stderr, "morvex32: %.*s%s\n", static_cast<int>(kUnknownCodeHelpMessage.size()),
                 kUnknownCodeHelpMessage.data(), qPrintable(path));
}

std::unique_ptr<QPrinter> ConsoleDesktop::DefaultPrinter() {
    return nullptr;
}

} // namespace morvex
