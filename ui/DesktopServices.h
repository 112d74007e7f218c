#pragma once

#include "Version.h"

#include <QString>
#include <functional>
#include <memory>

class QPrinter;
class QWidget;

// What the window asks of the desktop: the beep, message boxes, the file dialogs
// and opening a document in its registered program. The window's tests put a
// scripted stand-in in its place.
namespace morvex {

enum class MessageKind { Information, Warning, Error };
enum class UnsavedAnswer { Save, Discard, Cancel };

// The program's name as window and message boxes show it.
inline constexpr const char* kApplicationCaption = "Morvex32 v " MORVEX_VERSION;

// Sets up the application as the program runs it: its desktop entry and icon, and
// Qt's own texts in Czech. Gives the application no display name, which Qt would
// append to every window title.
void SetUpApplication();

// A file dialog's state, kept between uses: its title and the name last chosen, and
// the folder it opens in when it has no name.
struct FileDialogState {
    QString title;
    QString fileName;
    QString folder;
};

class DesktopServices {
public:
    virtual ~DesktopServices() = default;

    virtual void Beep() = 0;
    // A modal box with one OK button.
    virtual void ShowMessage(QWidget* parent, MessageKind kind, const QString& text) = 0;
    // A modal question with the buttons Ano and Ne, Ne the default (each question asks
    // before something is lost); true for Ano.
    virtual bool Confirm(QWidget* parent, const QString& question) = 0;
    // A modal question about text that would be lost, with the buttons Uložit, Zahodit
    // and Zrušit, Uložit the default; a box closed without an answer is Zrušit.
    virtual UnsavedAnswer AskAboutUnsaved(QWidget* parent, const QString& question) = 0;
    // Shows the open dialog; a chosen name replaces dialog.fileName, Cancel keeps it.
    // True when a name was chosen.
    virtual bool RunOpenDialog(QWidget* parent, FileDialogState& dialog) = 0;
    // The same for the save dialog, which asks before it names an existing file.
    virtual bool RunSaveDialog(QWidget* parent, FileDialogState& dialog) = 0;
    // Opens a document in the program registered for it, without waiting for it.
    virtual void OpenDocument(const QString& path) = 0;
    // Opens the mail program's compose window with this body and nothing else, without
    // waiting for it. `done` follows on this thread once the hand-over has worked (the
    // opener ended well, or still runs after a few seconds: it has started the mail
    // program) or failed, with why; nothing follows once `parent` has gone.
    virtual void ComposeMail(QWidget* parent, const QString& body,
                             std::function<void(const QString& failure)> done) = 0;
    // The system's default printer, or nullptr when there is none.
    virtual std::unique_ptr<QPrinter> DefaultPrinter() = 0;
};

// The real desktop, through Qt.
class QtDesktop : public DesktopServices {
public:
    void Beep() override;
    void ShowMessage(QWidget* parent, MessageKind kind, const QString& text) override;
    bool Confirm(QWidget* parent, const QString& question) override;
    UnsavedAnswer AskAboutUnsaved(QWidget* parent, const QString& question) override;
    bool RunOpenDialog(QWidget* parent, FileDialogState& dialog) override;
    bool RunSaveDialog(QWidget* parent, FileDialogState& dialog) override;
    void OpenDocument(const QString& path) override;
    void ComposeMail(QWidget* parent, const QString& body,
                     std::function<void(const QString& failure)> done) override;
    std::unique_ptr<QPrinter> DefaultPrinter() override;
};

// The desktop of a run without a screen: no dialog is shown, messages go to standard
// error, and the help page is named instead of opened.
class ConsoleDesktop : public DesktopServices {
public:
    void Beep() override {}
    void ShowMessage(QWidget* parent, MessageKind kind, const QString& text) override;
    bool Confirm(QWidget*, const QString&) override { return false; } // no one to answer
    // Without a screen no one typed anything.
    UnsavedAnswer AskAboutUnsaved(QWidget*, const QString&) override {
        return UnsavedAnswer::Discard;
    }
    bool RunOpenDialog(QWidget*, FileDialogState&) override { return false; }
    bool RunSaveDialog(QWidget*, FileDialogState&) override { return false; }
    void OpenDocument(const QString& path) override;
    void ComposeMail(QWidget*, const QString&,
                     std::function<void(const QString& failure)> done) override {
        done("bez grafického prostředí není poštovní program");
    }
    std::unique_ptr<QPrinter> DefaultPrinter() override;
};

} // namespace morvex
