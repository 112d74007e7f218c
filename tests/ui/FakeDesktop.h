#pragma once

#include "ui/DesktopServices.h"

#include <QPrinter>
#include <QQueue>
#include <QStringList>
#include <memory>
#include <utility>
#include <vector>

namespace morvex::test {

// A desktop that answers the open dialog from a script and records everything the
// window asks of it, so that no modal box is left waiting.
class FakeDesktop : public DesktopServices {
public:
    void Beep() override { ++beeps; }
    void ShowMessage(QWidget*, MessageKind kind, const QString& text) override {
        messages.emplace_back(kind, text);
    }
    bool Confirm(QWidget*, const QString& question) override {
        questions << question;
        return !confirmAnswers.isEmpty() && confirmAnswers.dequeue();
    }
    UnsavedAnswer AskAboutUnsaved(QWidget*, const QString& question) override {
        unsavedQuestions << question;
        return unsavedAnswers.isEmpty() ? UnsavedAnswer::Discard : unsavedAnswers.dequeue();
    }
    bool RunOpenDialog(QWidget*, FileDialogState& dialog) override {
        dialogTitles << dialog.title;
        return Answer(openAnswers, dialog);
    }
    bool RunSaveDialog(QWidget*, FileDialogState& dialog) override {
        saveFolders << (dialog.fileName.isEmpty() ? dialog.folder : QString());
        return Answer(saveAnswers, dialog);
    }
    void OpenDocument(const QString& path) override { openedDocuments << path; }
    void ComposeMail(QWidget*, const QString& body,
                     std::function<void(const QString& failure)> done) override {
        mailBodies << body;
        done(mailFailure);
    }
    std::unique_ptr<QPrinter> DefaultPrinter() override {
        if (printFile.isEmpty()) {
            return nullptr;
        }
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(printFile);
        return printer;
    }

    QStringList MessageTexts() const {
        QStringList texts;
        for (const auto& message : messages) {
            texts << message.second;
        }
        return texts;
    }

    static bool Answer(QQueue<QString>& answers, FileDialogState& dialog) {
        if (answers.isEmpty() || answers.head().isNull()) {
            if (!answers.isEmpty()) {
                answers.dequeue();
            }
            return false;
        }
        dialog.fileName = answers.dequeue();
        return true;
    }

    int beeps = 0;
    std::vector<std::pair<MessageKind, QString>> messages;
    QQueue<QString> openAnswers; // a null answer stands for Cancel
    QQueue<QString> saveAnswers;
    QStringList saveFolders; // where each save dialog opened; empty: at its name
    QStringList mailBodies;
    QString mailFailure; // empty: the mail program opens
    QString printFile;   // where the default printer prints; empty: no printer
    QStringList dialogTitles;
    QStringList questions;
    QQueue<bool> confirmAnswers; // none left: Ne
    QStringList unsavedQuestions;
    QQueue<UnsavedAnswer> unsavedAnswers; // none left: Zahodit
    QStringList openedDocuments;
};

} // namespace morvex::test
