#include "DesktopServices.h"

#include <QPrinter>
#include <cstdio>

namespace morvex {

void ConsoleDesktop::ShowMessage(QWidget*, MessageKind, const QString& text) {
    std::fprintf(stderr, "morvex32: %s\n", qPrintable(QString(text).replace('\r', '\n')));
}

void ConsoleDesktop::OpenDocument(const QString& path) {
    std::fprintf(stderr, "morvex32: neznámý kód převodu; nápověda: %s\n", qPrintable(path));
}

std::unique_ptr<QPrinter> ConsoleDesktop::DefaultPrinter() {
    return nullptr;
}

} // namespace morvex
