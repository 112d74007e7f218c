// Morvex32: the window.

#include "DesktopServices.h"
#include "morvex_u.h"

#include <QApplication>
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

} // namespace

int main(int argc, char** argv) {
    const bool threeParameters = argc == 4;
    if (!HasDisplay()) {
        if (!threeParameters) {
            std::fputs("Morvex32 potřebuje grafické prostředí (X11 nebo Wayland).\n"
                       "Pro převod souboru bez okna spusťte morvex32 ZDROJ CÍL KÓD nebo morvex.\n",
                       stderr);
            return 1;
        }
        // Converting one file needs no screen: the window lives offscreen.
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    QApplication application(argc, argv);
    QApplication::setApplicationDisplayName(morvex::TForm1::kCaption);

    morvex::QtDesktop desktop;
    QStringList parameters = QApplication::arguments().mid(1);
    morvex::TForm1 window(desktop, parameters);
    if (!window.StartedUp()) {
        return 1;
    }
    window.showMaximized();
    return application.exec();
}
