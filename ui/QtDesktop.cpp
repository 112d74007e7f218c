#include "DesktopServices.h"

#include "tools/Tools.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrinter>
#include <QPrinterInfo>
#include <QUrl>

namespace morvex {

void QtDesktop::Beep() {
    QApplication::beep();
}

void QtDesktop::ShowMessage(QWidget* parent, MessageKind kind, const QString& text) {
    // Texts of the program break their lines with a carriage return.
    QString shown = QString(text).replace('\r', '\n');
    QString title = QApplication::applicationDisplayName();
    switch (kind) {
    case MessageKind::Information:
        QMessageBox::information(parent, title, shown);
        break;
    case MessageKind::Warning:
        QMessageBox::warning(parent, title, shown);
        break;
    case MessageKind::Error:
        QMessageBox::critical(parent, title, shown);
        break;
    }
}

namespace {

bool RunFileDialog(QWidget* parent, FileDialogState& dialog, QFileDialog::AcceptMode mode) {
    QFileDialog box(parent, dialog.title, QString(), QString());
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
    return QDesktopServices::openUrl(QUrl::fromEncoded(address));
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
    ShellOpen(path.toStdString(), "", "", SW_SHOWMAXIMIZED);
}

} // namespace morvex
