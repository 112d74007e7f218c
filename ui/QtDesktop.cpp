#include "DesktopServices.h"

#include "HelpViewer.h"
#include "tools/Tools.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScreen>
#include <QSocketNotifier>
#include <QStyle>
#include <QTimer>
#include <QTranslator>
#include <QUrl>
#include <algorithm>
#include <unistd.h>
#include <utility>

namespace morvex {

namespace {

// A dialog is a window of its own, which its parent window's font does not reach: it
// takes that font, and its icons grow with it.
void FollowWindowFont(QWidget& dialog, const QWidget* parent) {
    if (parent == nullptr) {
        return;
    }
    dialog.setFont(parent->window()->font());
    const int line = QFontMetrics(dialog.font()).height();
    for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) {
        button->setIconSize(QSize(line, line));
    }
    for (QAbstractItemView* view : dialog.findChildren<QAbstractItemView*>()) {
        view->setIconSize(QSize(line, line));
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

namespace {

// A box of the program's own rather than QMessageBox, which caps its width in pixels
// and so wraps a large font a word a line: here the icon is two lines high and the
// text wraps at about sixty characters, or the screen's width. `first` is the default
// button. The button pressed; NoButton when the box was closed without one.
QDialogButtonBox::StandardButton RunBox(QWidget* parent, QStyle::StandardPixmap picture,
                                        const QString& text,
                                        QDialogButtonBox::StandardButtons buttons,
                                        QDialogButtonBox::StandardButton first) {
    QDialog box(parent);
    box.setWindowTitle(kApplicationCaption);
    auto* icon = new QLabel;
    // Texts of the program break their lines with a carriage return.
    auto* message = new QLabel(QString(text).replace('\r', '\n'));
    message->setObjectName("MessageText");
    message->setWordWrap(true);
    message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* answers = new QDialogButtonBox(buttons);
    // The program's own words, whether Qt's Czech texts are installed or not.
    static constexpr std::pair<QDialogButtonBox::StandardButton, const char*> kWords[] = {
        {QDialogButtonBox::Yes, "&Ano"},      {QDialogButtonBox::No, "&Ne"},
        {QDialogButtonBox::Save, "&Uložit"},  {QDialogButtonBox::Discard, "&Zahodit"},
        {QDialogButtonBox::Cancel, "Zrušit"},
    };
    for (const auto& [which, words] : kWords) {
        if (QPushButton* button = answers->button(which)) {
            button->setText(words);
        }
    }
    QDialogButtonBox::StandardButton pressed = QDialogButtonBox::NoButton;
    QObject::connect(answers, &QDialogButtonBox::clicked, &box,
                     [&box, &pressed, answers](QAbstractButton* button) {
                         pressed = answers->standardButton(button);
                         box.accept();
                     });
    auto* layout = new QGridLayout(&box);
    layout->addWidget(icon, 0, 0, Qt::AlignTop);
    layout->addWidget(message, 0, 1);
    layout->addWidget(answers, 1, 0, 1, 2);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    FollowWindowFont(box, parent);
    // The default once the button is in its box (a button box would make the first
    // accepting button the default).
    QPushButton* byDefault = answers->button(first);
    byDefault->setDefault(true);
    byDefault->setFocus();

    const QFontMetrics metrics(box.font());
    const int side = std::max(2 * metrics.height(), 32);
    // A theme draws its icons up to some size; beyond that the largest is scaled up.
    icon->setPixmap(box.style()->standardIcon(picture).pixmap(side).scaled(
        side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    const QScreen* screen = parent != nullptr ? parent->screen() : QGuiApplication::primaryScreen();
    const int room = screen != nullptr ? screen->availableGeometry().width() * 3 / 4 : 1000;
    const int wrap = std::min(60 * metrics.averageCharWidth(), room);
    message->setMinimumWidth(std::min(
        wrap,
        metrics.boundingRect(QRect(0, 0, wrap, 0), Qt::TextWordWrap, message->text()).width()));
    box.exec();
    return pressed;
}

} // namespace

void QtDesktop::ShowMessage(QWidget* parent, MessageKind kind, const QString& text) {
    RunBox(parent,
           kind == MessageKind::Information ? QStyle::SP_MessageBoxInformation
           : kind == MessageKind::Warning   ? QStyle::SP_MessageBoxWarning
                                            : QStyle::SP_MessageBoxCritical,
           text, QDialogButtonBox::Ok, QDialogButtonBox::Ok);
}

bool QtDesktop::Confirm(QWidget* parent, const QString& question) {
    // Ne is the default: Enter alone loses nothing.
    return RunBox(parent, QStyle::SP_MessageBoxQuestion, question,
                  QDialogButtonBox::Yes | QDialogButtonBox::No,
                  QDialogButtonBox::No) == QDialogButtonBox::Yes;
}

UnsavedAnswer QtDesktop::AskAboutUnsaved(QWidget* parent, const QString& question) {
    switch (RunBox(parent, QStyle::SP_MessageBoxWarning, question,
                   QDialogButtonBox::Save | QDialogButtonBox::Discard | QDialogButtonBox::Cancel,
                   QDialogButtonBox::Save)) {
    case QDialogButtonBox::Save:
        return UnsavedAnswer::Save;
    case QDialogButtonBox::Discard:
        return UnsavedAnswer::Discard;
    default:
        return UnsavedAnswer::Cancel; // Zrušit, Escape or the box's close button
    }
}

namespace {

bool RunFileDialog(QWidget* parent, FileDialogState& dialog, QFileDialog::AcceptMode mode) {
    QFileDialog box(parent, dialog.title, QString(), QString());
    FollowWindowFont(box, parent);
    box.setFileMode(QFileDialog::AnyFile); // a name that does not exist yet is accepted too
    box.setAcceptMode(mode);               // a save dialog asks before it names an existing file
    if (!dialog.fileName.isEmpty()) {
        box.selectFile(dialog.fileName);
    } else if (!dialog.folder.isEmpty()) {
        box.setDirectory(dialog.folder);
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

void QtDesktop::ComposeMail(QWidget* parent, const QString& body,
                            std::function<void(const QString& failure)> done) {
    const QByteArray address = "mailto:?body=" + QUrl::toPercentEncoding(body);
    if (address.size() > kLongestMailAddress) {
        // Too long to hand over whole, and a body is never cut.
        done(
            QString("text je delší, než adresa mailto: unese (%1 znaků)").arg(kLongestMailAddress));
        return;
    }
    // The mail program's own opener, watched by the event loop so that a failed
    // hand-over (no mail program registered) is seen; one still running after a few
    // seconds has started the mail program.
    const std::string program = "xdg-email";
    const StartedOpener started = StartOpener(program, address.toStdString());
    if (started.ended < 0) {
        done(QString::fromStdString(started.failure));
        return;
    }
    auto* watch = new QObject(parent);
    QObject::connect(watch, &QObject::destroyed, [ended = started.ended] { ::close(ended); });
    auto* notifier = new QSocketNotifier(started.ended, QSocketNotifier::Read, watch);
    auto* patience = new QTimer(watch);
    patience->setSingleShot(true);
    auto finish = [watch, notifier, patience, done = std::move(done)](const QString& failure) {
        notifier->setEnabled(false);
        patience->stop();
        watch->deleteLater();
        done(failure);
    };
    QObject::connect(notifier, &QSocketNotifier::activated, watch,
                     [finish, program, ended = started.ended] {
                         finish(QString::fromStdString(StartedOpenerFailure(program, ended)));
                     });
    QObject::connect(patience, &QTimer::timeout, watch, [finish] { finish({}); });
    patience->start(std::chrono::seconds(5));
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
    FindBrowserForHtml([path](bool elsewhere) {
        if (elsewhere) {
            ShellOpen(path.toStdString());
        } else {
            ShowHelpViewer(path);
        }
    });
}

} // namespace morvex
