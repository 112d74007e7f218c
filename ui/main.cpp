// Morvex32: the window.

#include "DesktopServices.h"
#include "Version.h"
#include "morvex_u.h"
#include "tools/Temporaries.h"
#include "tools/Tools.h"

#include <QApplication>
#include <QScreen>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::string Environment(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr ? value : "";
}

bool DisplayNamed() {
    return !Environment("DISPLAY").empty() || !Environment("WAYLAND_DISPLAY").empty();
}

// Qt's notes about the platforms it tries and cannot use, and the offscreen
// platform's notes about what it cannot do, are of no interest: the program says
// itself what it does without a display. Only grave messages pass.
void OnlyGraveMessages(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtCriticalMsg || type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", qPrintable(text));
    }
}

// The exit status of a three-parameter run, on a screen or offscreen alike: 0
// converted, 1 a file could not be read or written, 2 refused.
int StatusOf(morvex::ThreeParameterOutcome outcome) {
    switch (outcome) {
    case morvex::ThreeParameterOutcome::Converted:
    case morvex::ThreeParameterOutcome::Unchanged:
        return 0;
    case morvex::ThreeParameterOutcome::Failed:
        return 1;
    case morvex::ThreeParameterOutcome::UnknownCode:
    case morvex::ThreeParameterOutcome::SameFile:
    case morvex::ThreeParameterOutcome::DbaseIntoUtf8:
    case morvex::ThreeParameterOutcome::BadDbase:
    case morvex::ThreeParameterOutcome::UndefinedPair:
        break;
    }
    return 2;
}

// Started with three parameters and no display to show the window on: the window
// converts the file offscreen, exactly as it would on a screen, and tells the outcome
// by the exit status.
int ConvertWithoutScreen(const std::vector<std::string>& parameters) {
    morvex::ConsoleDesktop desktop;
    morvex::TForm1 window(desktop, parameters);
    window.FormActivate(); // the window becomes active: the command-line check runs
    window.WaitForRun();
    if (!window.CommandLineOutcome()) {
        std::fprintf(stderr, "morvex32: \"%s\" neexistuje, nelze jej číst nebo je prázdný.\n",
                     parameters[0].c_str());
        return 1;
    }
    return StatusOf(*window.CommandLineOutcome());
}

void PrintHelp() {
    std::fputs("Použití:\n"
               "  morvex32                   okno převodníku\n"
               "  morvex32 SOUBOR            okno se SOUBOREM načteným ve vstupním okně\n"
               "  morvex32 ZDROJ CÍL KÓD     převede ZDROJ do CÍL a skončí (bez displeje\n"
               "                             mimo obrazovku); návratový kód 0 převedeno,\n"
               "                             1 soubor nelze číst či zapsat, 2 odmítnuto\n"
               "  morvex32 --help | --version\n"
               "\n"
               "Kódy převodů vypíše morvex --list; příkazový řádek popisuje man morvex32.\n",
               stdout);
}

} // namespace

int main(int argc, char** argv) {
    // Asked only for help or the version: told, with no display needed.
    if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
        PrintHelp();
        return 0;
    }
    if (argc == 2 && std::string_view(argv[1]) == "--version") {
        std::printf("morvex32 %s\n", MORVEX_VERSION);
        return 0;
    }
    morvex::CleanUpTemporariesOnSignals();
    // Without a display, or with one that does not answer (a cron job, an ended
    // ssh -X session), Qt falls back to the offscreen platform instead of aborting.
    const bool displayNamed = DisplayNamed();
    if (Environment("QT_QPA_PLATFORM").empty()) {
        const std::string display = Environment("WAYLAND_DISPLAY").empty() ? "xcb" : "wayland;xcb";
        ::setenv("QT_QPA_PLATFORM", displayNamed ? (display + ";offscreen").c_str() : "offscreen",
                 1);
    }
    qInstallMessageHandler(OnlyGraveMessages);
    QApplication application(argc, argv);
    // Qt has taken its own options out of argv: the rest are the program's
    // parameters, as the bytes they were given (file names need not be UTF-8).
    const std::vector<std::string> parameters(argv + 1, argv + argc);

    morvex::SetUpApplication();
    if (QGuiApplication::platformName() == "offscreen") {
        if (parameters.size() == 3) {
            return ConvertWithoutScreen(parameters);
        }
        if (displayNamed) {
            std::fprintf(stderr, "morvex32: nelze otevřít displej \"%s\".\n",
                         (Environment("WAYLAND_DISPLAY").empty() ? Environment("DISPLAY")
                                                                 : Environment("WAYLAND_DISPLAY"))
                             .c_str());
        } else {
            std::fputs("Morvex32 potřebuje grafické prostředí (X11 nebo Wayland).\n", stderr);
        }
        std::fputs("Pro převod souboru bez okna spusťte morvex32 ZDROJ CÍL KÓD nebo morvex.\n",
                   stderr);
        return 1;
    }

    qInstallMessageHandler(nullptr); // on a display, Qt speaks as it usually does
    morvex::QtDesktop desktop;
    morvex::TForm1 window(desktop, parameters);
    if (!window.StartedUp()) {
        return 1;
    }
    // The platform maximizes the window: the window manager or compositor places it
    // and its frame. Its first size is the screen's free area, which is also what a
    // bare X server without a window manager leaves it.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        window.resize(screen->availableGeometry().size());
    }
    window.RestoreSettings(); // the size it gets back when it is no longer maximized
    window.showMaximized();
    if (parameters.size() == 1) {
        window.OpenFile(parameters[0]);
    }
    const int status = application.exec();
    // A three-parameter run closed the window after its messages: its outcome is the
    // program's status, as offscreen.
    if (const std::optional<morvex::ThreeParameterOutcome> outcome = window.CommandLineOutcome()) {
        return StatusOf(*outcome);
    }
    return status;
}
