/*
 * Lets a test open windows against private folders and then reach their controls by name.
 * UseFolderForWindows changes environment variables of the whole process, so it has to run before
 * the window that should see them is made. Each function in `controls` passes its own name and
 * control type to Find, which searches the window's children. A control that isn't there ends the
 * test program at once, so callers use the returned pointer without checking it.
 */
#pragma once

#include "TestSupport.h"

#include "ui/Gauges.h"
#include "ui/TextPane.h"
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QString>
#include <QToolButton>
#include <filesystem>

namespace morvex::test {

inline QString Q(const std::string& path) {
    // The bytes are read as UTF-8; a path that isn't valid UTF-8 would not come through unchanged.
    return QString::fromStdString(path);
}

// Gives windows made from now on a private working folder in `dir`.
inline void UseFolderForWindows(const TempDir& dir) {
    // The variables stay set after this returns, so later windows in the same process use `dir`
    // until another call replaces them.
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(dir / "run"));
    // A folder that is already there is no error, so calling this twice with one `dir` works;
    // other failures throw.
    std::filesystem::create_directory(dir / "run");
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(dir / "config")); // the settings
}

// The window's controls by their fixed names, as a user finds them on the screen.
namespace controls {

// The search goes through all levels of children, and a child must match both the object name and
// the type. A control with the right name but another class therefore counts as missing. The
// window keeps ownership: the pointer is good only while the control lives.
template <typename Control> Control* Find(const QObject* window, const char* name) {
    Control* found = window->findChild<Control*>(name);
    if (found == nullptr) {
        qFatal("the window has no %s", name);
    }
    return found;
}

// A type cannot stand in parentheses where the macro declares the function.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define MORVEX_CONTROL(Type, Name)                                                                 \
    template <typename Window> Type* Name(const Window& window) {                                  \
        return Find<Type>(&*window, #Name);                                                        \
    }
// This line makes Konec1(window), which returns Find<QAction>(&*window, "Konec1"), so the
// function's name must equal the object name exactly. Because of `&*`, a test may pass a raw or a
// smart pointer, but it must not be null, and what it points to must derive from QObject.
MORVEX_CONTROL(QAction, Konec1)
MORVEX_CONTROL(QAction, LinuxWin1)
MORVEX_CONTROL(QAction, Nov1)
MORVEX_CONTROL(QAction, Npovda1)
MORVEX_CONTROL(QAction, Oprogramu1)
MORVEX_CONTROL(QAction, Poslat1)
MORVEX_CONTROL(QAction, WinLinux1)
MORVEX_CONTROL(QAction, Zmeni1)
MORVEX_CONTROL(QAction, Zvti1)
MORVEX_CONTROL(QCheckBox, CheckBox1)
MORVEX_CONTROL(QCheckBox, CheckBox2)
MORVEX_CONTROL(QCheckBox, CheckBox3)
MORVEX_CONTROL(QCheckBox, CheckBox4)
MORVEX_CONTROL(QCheckBox, CheckBox5)
MORVEX_CONTROL(QLabel, StatusBar1)
MORVEX_CONTROL(QLineEdit, Edit1)
MORVEX_CONTROL(QLineEdit, Edit2)
MORVEX_CONTROL(morvex::TextPane, Memo1)
MORVEX_CONTROL(morvex::TextPane, Memo2)
MORVEX_CONTROL(QPushButton, BitBtn1)
MORVEX_CONTROL(QPushButton, BitBtn10)
MORVEX_CONTROL(QPushButton, BitBtn2)
MORVEX_CONTROL(QPushButton, BitBtn3)
MORVEX_CONTROL(QPushButton, BitBtn4)
MORVEX_CONTROL(QPushButton, BitBtn5)
MORVEX_CONTROL(QPushButton, BitBtn6)
MORVEX_CONTROL(QPushButton, BitBtn7)
MORVEX_CONTROL(QPushButton, BitBtn8)
MORVEX_CONTROL(QPushButton, BitBtn9)
MORVEX_CONTROL(QRadioButton, RadioButton1)
MORVEX_CONTROL(QRadioButton, RadioButton10)
MORVEX_CONTROL(QRadioButton, RadioButton11)
MORVEX_CONTROL(QRadioButton, RadioButton12)
MORVEX_CONTROL(QRadioButton, RadioButton13)
MORVEX_CONTROL(QRadioButton, RadioButton14)
MORVEX_CONTROL(QRadioButton, RadioButton15)
MORVEX_CONTROL(QRadioButton, RadioButton16)
MORVEX_CONTROL(QRadioButton, RadioButton17)
MORVEX_CONTROL(QRadioButton, RadioButton18)
MORVEX_CONTROL(QRadioButton, RadioButton19)
MORVEX_CONTROL(QRadioButton, RadioButton2)
MORVEX_CONTROL(QRadioButton, RadioButton20)
MORVEX_CONTROL(QRadioButton, RadioButton21)
MORVEX_CONTROL(QRadioButton, RadioButton3)
MORVEX_CONTROL(QRadioButton, RadioButton4)
MORVEX_CONTROL(QRadioButton, RadioButton5)
MORVEX_CONTROL(QRadioButton, RadioButton6)
MORVEX_CONTROL(QRadioButton, RadioButton7)
MORVEX_CONTROL(QRadioButton, RadioButton8)
MORVEX_CONTROL(QRadioButton, RadioButton9)
MORVEX_CONTROL(QToolButton, SpeedButton1)
MORVEX_CONTROL(QToolButton, SpeedButton2)
MORVEX_CONTROL(QToolButton, SpeedButton3)
MORVEX_CONTROL(QToolButton, SpeedButton4)
MORVEX_CONTROL(QToolButton, SpeedButton5)
MORVEX_CONTROL(QToolButton, SpeedButton6)
MORVEX_CONTROL(QToolButton, SpeedButton7)
MORVEX_CONTROL(QToolButton, SpeedButton8)
MORVEX_CONTROL(QToolButton, SpeedButton9)
MORVEX_CONTROL(morvex::Gauge, Gauge1)
MORVEX_CONTROL(morvex::Gauge, Gauge2)
#undef MORVEX_CONTROL
// NOLINTEND(bugprone-macro-parentheses)

} // namespace controls

} // namespace morvex::test
