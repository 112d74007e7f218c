// Morvex32: the window.

#include "DesktopServices.h"
#include "morvex_u.h"
#include "tools/Temporaries.h"
#include "tools/Tools.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QScreen>
#include <QTranslator>
#include <cstdio>
#include <cstdlib>

namespace {

bool HasDisplay() {
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && value[0] != '\0') {
            return true;
        }
    }
    return false;
}

// Started with three parameters on a machine without a screen: the window converts
// the file offscreen, exactly as it would on a screen, and tells the outcome by the
// exit status: 0 converted, 1 a file could not be read or written, 2 refused.
int ConvertWithoutScreen(const QStringList& parameters) {
    morvex::ConsoleDesktop desktop;
    morvex::TForm1 window(desktop, parameters);
    if (!window.StartedUp()) {
        return 1;
    }
    window.FormActivate(); // the window becomes active: the command-line check runs
    if (!window.CommandLineOutcome()) {
        std::fprintf(stderr, "morvex32: \"%s\" neexistuje, nelze jej číst nebo je prázdný.\n",
                     qPrintable(parameters.value(0)));
        return 1;
    }
    switch (*window.CommandLineOutcome()) {
    case morvex::ThreeParameterOutcome::Converted:
        return 0;
    case morvex::ThreeParameterOutcome::Failed:
        return 1;
    case morvex::ThreeParameterOutcome::UnknownCode:
    case morvex::ThreeParameterOutcome::SameFile:
        break;
    }
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    morvex::CleanUpTemporariesOnSignals();
    const bool threeParameters = argc == 4;
    const bool headless = !HasDisplay();
    if (headless) {
        if (!threeParameters) {
            std::fputs("Morvex32 potřebuje grafické prostředí (X11 nebo Wayland).\n"
                       "Pro převod souboru bez okna spusťte morvex32 ZDROJ CÍL KÓD nebo morvex.\n",
                       stderr);
            return 1;
        }
        // No screen: the window lives offscreen, and the offscreen platform's notes
        // about what it cannot do are of no interest.
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type == QtCriticalMsg || type == QtFatalMsg) {
                std::fprintf(stderr, "%s\n", qPrintable(text));
            }
        });
    }
    QApplication application(argc, argv);
    QApplication::setApplicationDisplayName(morvex::TForm1::kCaption);
    QGuiApplication::setDesktopFileName("cz.morvex32.Morvex32"); // the icon on Wayland too
    QGuiApplication::setWindowIcon(QIcon::fromTheme("cz.morvex32.Morvex32"));
    // Qt's own dialogs and buttons speak Czech.
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::Czech), "qtbase", "_",
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(&qtTexts);
    }
    const QStringList parameters = QApplication::arguments().mid(1);
    if (headless) {
        return ConvertWithoutScreen(parameters);
    }

    morvex::QtDesktop desktop;
    morvex::TForm1 window(desktop, parameters);
    if (!window.StartedUp()) {
        return 1;
    }
    // Without a window manager (a bare X server) maximising is up to the program.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        window.setGeometry(screen->availableGeometry());
    }
    window.showMaximized();
    return application.exec();
}
