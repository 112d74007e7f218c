#include "DesktopServices.h"

#include "HelpViewer.h"
#include "tools/Tools.h"

#include <QApplication>
#include <QFileDialog>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTranslator>
#include <QUrl>

namespace morvex {

namespace {

// A dialog is a window of its own, which its parent window's font does not reach.
void FollowWindowFont(QWidget& dialog, const QWidget* parent) {
    if (parent != nullptr) {
        dialog.setFont(parent->window()->font());
    }
}

} // namespace

void SetUpApplication() {
    QGuiApplication::setDesktopFileName("cz.morvex32.Morvex32"); // the icon on Wayland too
    QGuiApplication::setWindowIcon(QIcon::fromTheme("cz.morvex32.Morvex32"));
    static QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::Czech), "qtbase", "_",
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(&qtTexts);
    }
}

void QtDesktop::Beep() {
    QApplication::beep();
}

void QtDesktop::ShowMessage(QWidget* parent, MessageKind kind, const QString& text) {
    // Texts of the program break their lines with a carriage return.
    QString shown = QString(text).replace('\r', '\n');
    const QMessageBox::Icon icon = kind == MessageKind::Information ? QMessageBox::Information
                                   : kind == MessageKind::Warning   ? QMessageBox::Warning
                                                                    : QMessageBox::Critical;
    QMessageBox box(icon, kApplicationCaption, shown, QMessageBox::Ok, parent);
    FollowWindowFont(box, parent);
    box.exec();
}

namespace {

bool RunFileDialog(QWidget* parent, FileDialogState& dialog, QFileDialog::AcceptMode mode) {
    QFileDialog box(parent, dialog.title, QString(), QString());
    FollowWindowFont(box, parent);
    box.setFileMode(QFileDialog::AnyFile); // a name that does not exist yet is accepted too
    box.setAcceptMode(mode);
    box.setOption(QFileDialog::DontConfirmOverwrite);
    if (!dialog.fileName.isEmpty()) {
        box.selectFile(dialog.fileName);
    }
    if (box.exec() != QDialog::Accepted || box.selectedFiles().isEmpty()) {
        return false;
    }
    dialog.fileName = box.selectedFiles().constFirst();
    return true;
}

// The longest mailto: address handed over: the opener passes it as one argument.
constexpr qsizetype kLongestMailAddress = 100000;

} // namespace

bool QtDesktop::RunOpenDialog(QWidget* parent, FileDialogState& dialog) {
    return RunFileDialog(parent, dialog, QFileDialog::AcceptOpen);
}

bool QtDesktop::RunSaveDialog(QWidget* parent, FileDialogState& dialog) {
    return RunFileDialog(parent, dialog, QFileDialog::AcceptSave);
}

bool QtDesktop::ComposeMail(const QString& body) {
    QByteArray address = "mailto:?body=" + QUrl::toPercentEncoding(body);
    if (address.size() > kLongestMailAddress) {
        return false; // too long to hand over whole, and a body is never cut
    }
    // The mail program's own opener, waited for so that a failed hand-over (no mail
    // program registered) is seen; one that stays in the foreground has succeeded.
    return RunOpener("xdg-email", address.toStdString(), std::chrono::seconds(5));
}

std::unique_ptr<QPrinter> QtDesktop::DefaultPrinter() {
    // Without a configured printer Qt would fall back to a PDF printer whose painter
    // never starts: check for a real default printer first.
    QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
        return nullptr;
    }
    return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
}

void QtDesktop::OpenDocument(const QString& path) {
    // The desktop's browser where there is one; never this program, which would show
    // the page's source as text.
    if (BrowserForHtmlElsewhere()) {
        ShellOpen(path.toStdString());
        return;
    }
    ShowHelpViewer(path);
}

} // namespace morvex
