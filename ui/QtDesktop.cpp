#include "DesktopServices.h"

#include "tools/Tools.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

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

void QtDesktop::RunOpenDialog(QWidget* parent, FileDialogState& dialog) {
    QFileDialog box(parent, dialog.title, QString(), QString());
    box.setFileMode(QFileDialog::AnyFile); // a name that does not exist yet is accepted too
    box.setAcceptMode(QFileDialog::AcceptOpen);
    if (!dialog.fileName.isEmpty()) {
        box.selectFile(dialog.fileName);
    }
    if (box.exec() == QDialog::Accepted && !box.selectedFiles().isEmpty()) {
        dialog.fileName = box.selectedFiles().constFirst();
    }
}

void QtDesktop::OpenDocument(const QString& path) {
    ShellOpen(path.toStdString(), "", "", SW_SHOWMAXIMIZED);
}

} // namespace morvex
