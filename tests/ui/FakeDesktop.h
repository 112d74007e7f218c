#pragma once

#include "ui/DesktopServices.h"

#include <QQueue>
#include <QStringList>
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
    void RunOpenDialog(QWidget*, FileDialogState& dialog) override {
        dialogTitles << dialog.title;
        if (!openAnswers.isEmpty()) {
            QString answer = openAnswers.dequeue();
            if (!answer.isNull()) { // a null answer stands for Cancel
                dialog.fileName = answer;
            }
        }
    }
    void OpenDocument(const QString& path) override { openedDocuments << path; }

    QStringList MessageTexts() const {
        QStringList texts;
        for (const auto& message : messages) {
            texts << message.second;
        }
        return texts;
    }

    int beeps = 0;
    std::vector<std::pair<MessageKind, QString>> messages;
    QQueue<QString> openAnswers;
    QStringList dialogTitles;
    QStringList openedDocuments;
};

} // namespace morvex::test
