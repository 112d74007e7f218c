// The window's directory run, offscreen: the seconds that "Adresář" with Convert
// takes to convert every file of a folder from Windows 1250 into UTF-8, started as a
// user would start it.
//   window_directory_run FOLDER

#include "ui/DesktopServices.h"
#include "ui/morvex_u.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <chrono>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("window_directory_run FOLDER\n", stderr);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    morvex::ConsoleDesktop desktop;
    morvex::TForm1 window(desktop, {});
    const auto button = [&window](const char* name) {
        return window.findChild<QAbstractButton*>(name);
    };
    button("RadioButton1")->setChecked(true);  // Windows 1250
    button("RadioButton21")->setChecked(true); // into UTF-8
    button("RadioButton18")->setChecked(true); // a folder
    button("RadioButton19")->setChecked(true);
    window.findChild<QLineEdit*>("Edit1")->setText(QString::fromLocal8Bit(argv[1]) + "/*.*");
    const auto start = std::chrono::steady_clock::now();
    button("BitBtn1")->click();
    window.WaitForRun(); // the run goes on a thread of its own
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::printf("%.6f\n", took.count());
    return 0;
}
