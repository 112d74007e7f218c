// Morvex32: the window, which the launcher (Launcher.cpp) starts for everything but
// help, the version and a three-parameter run without a screen.

#include "DesktopServices.h"
#include "HeadlessRun.h"
#include "morvex_u.h"
#include "tools/Temporaries.h"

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

// Started with three parameters where the display named does not answer: Qt has
// taken the offscreen platform, and the file is converted as the launcher converts it
// without a screen.
int ConvertWithoutScreen(const std::vector<std::string>& parameters) {
    return morvex::RunWithoutScreen(parameters[0], parameters[1], parameters[2],
                                    morvex::TForm1::HelpPagePath().toLocal8Bit().toStdString());
}

} // namespace

int main(int argc, char** argv) {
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
        return morvex::ExitStatusOf(*outcome);
    }
    return status;
}
