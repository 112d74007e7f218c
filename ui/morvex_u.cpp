// The main window: its commands, start-up, activation and closing.

#include "morvex_u.h"

#include "LocalFiles.h"
#include "RunReports.h"
#include "WindowStyle.h"
#include "tools/Tools.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMimeData>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QUrl>

namespace morvex {

void TForm1::ConnectCommands() {
    connect(BitBtn1, &QPushButton::clicked, this, &TForm1::BitBtn1Click);
    connect(RadioButton8, &QRadioButton::clicked, this, &TForm1::RadioButton8Click);
    connect(RadioButton13, &QRadioButton::clicked, this, &TForm1::RadioButton13Click);
    connect(RadioButton18, &QRadioButton::clicked, this, &TForm1::RadioButton18Click);
    // The mode before a click on "Soubor" or "Adresář", for a Cancel in their dialogs.
    for (QRadioButton* picking : {RadioButton8, RadioButton18}) {
        connect(picking, &QRadioButton::pressed, this,
                [this] { modeBeforeDialog_ = ChosenInputMode(); });
    }
    const std::pair<QPushButton*, void (TForm1::*)()> paneCommands[] = {
        {BitBtn8, &TForm1::BitBtn8Click},   {BitBtn2, &TForm1::BitBtn2Click},
        {BitBtn5, &TForm1::BitBtn5Click},   {BitBtn3, &TForm1::BitBtn3Click},
        {BitBtn6, &TForm1::BitBtn6Click},   {BitBtn4, &TForm1::BitBtn4Click},
        {BitBtn7, &TForm1::BitBtn7Click},   {BitBtn9, &TForm1::BitBtn9Click},
        {BitBtn10, &TForm1::BitBtn10Click},
    };
    for (const auto& [button, handler] : paneCommands) {
        connect(button, &QPushButton::clicked, this, handler);
    }
    // A character that the pane's encoding lacks would be written as '?': the status
    // line says so while the pane holds any.
    for (const auto& named :
         {std::pair{Memo1, "Vstupní okno"}, std::pair{Memo2, "Výstupní okno"}}) {
        TextPane* pane = named.first;
        const std::string said = std::string(named.second) + ": počet znaků mimo kódování ";
        connect(pane, &TextPane::UnencodableChanged, this, [this, pane, said](qsizetype count) {
            if (count > 0) {
                progress_->ShowStatus(said +
                                      std::string(Describe(pane->Format().encoding).caption) +
                                      ": " + std::to_string(count) + " (zapíší se jako ?)");
            } else if (StatusBar1->text().startsWith(QString::fromStdString(said))) {
                progress_->ShowStatus("");
            }
        });
    }
}

void TForm1::ConnectKeysAndFocus() {
    // A pane wraps exactly when its box is checked, whatever checked it; only the
    // right (or middle) button of the mouse checks it (eventFilter).
    for (const std::pair<QCheckBox*, TextPane*>& wrap :
         {std::pair{CheckBox1, Memo1}, std::pair{CheckBox2, Memo2}}) {
        QPlainTextEdit* pane = wrap.second;
        connect(wrap.first, &QCheckBox::toggled, this, [pane](bool on) {
            pane->setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
        });
        wrap.first->installEventFilter(this);
    }
    // Convert is the default button: Enter in "Zdroj:" or "Cíl:" presses it (a main
    // window has no default button of its own).
    for (QLineEdit* field : {Edit1, Edit2}) {
        connect(field, &QLineEdit::returnPressed, BitBtn1, &QPushButton::click);
    }
    // In the panes and fields Ctrl+X cuts, as in every editor: the text fields take
    // the standard editing keys before the menu's shortcut. Elsewhere it is "Konec".
    for (QPlainTextEdit* pane : {Memo1, Memo2}) {
        pane->installEventFilter(this);
    }
    Memo1->viewport()->installEventFilter(this); // files dropped on the input pane
    // A group of choices is one stop of Tab, at its checked button; arrows move within.
    for (QButtonGroup* group : findChildren<QButtonGroup*>()) {
        const auto tabStop = [group] {
            for (QAbstractButton* button : group->buttons()) {
                button->setFocusPolicy(button->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
            }
        };
        connect(group, &QButtonGroup::buttonToggled, this, tabStop);
        tabStop();
    }
    // The picture buttons' hints are their names for screen readers.
    for (QToolButton* tool : {SpeedButton5, SpeedButton6, SpeedButton2, SpeedButton1, SpeedButton8,
                              SpeedButton9, SpeedButton4, SpeedButton3}) {
        tool->setAccessibleName(tool->toolTip());
    }
    // Hints are plain text: Qt would read one with a tag in it as rich text.
    for (QWidget* widget : findChildren<QWidget*>()) {
        if (!widget->toolTip().isEmpty()) {
            widget->setToolTip(Qt::convertFromPlainText(widget->toolTip()));
        }
    }
}

void TForm1::FormCreate() {
    workDirectory_ = QString::fromStdString(UserTempDirectory());
    // Names of this window's own: two windows never share a working file.
    const QString unique = QString("-%1-%2")
                               .arg(QCoreApplication::applicationPid())
                               .arg(QString::fromStdString(RandomLetters(8)));
    workFile1_ = workDirectory_ + "xwzyx901" + unique + ".tmp";
    workFile2_ = workDirectory_ + "xwzyx902" + unique + ".tmp";
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        int width = screen->geometry().width();
        if (width != 800) {
            ScaleContent(width, 800);
        }
        if (screen->logicalDotsPerInch() < 120) {
            ScaleContent(122, 100);
            leastScale_ = 1.22;
        }
        platformScaled_ = screen->logicalDotsPerInch() >= 120 || screen->devicePixelRatio() > 1;
        // A narrow screen, or one the desktop scales up and so reports as narrow, still
        // gets readable text.
        if (scale_ < ReadableScale()) {
            ScaleContent(ReadableScale(), scale_);
        }
    }
    helpIndexPath_ = HelpPagePath();
    progress_->RestoreTitle();
    // The working folder is private: when none can be had the window cannot be used
    // interactively. A three-parameter run needs none, and is not stopped for it.
    if (!WorkFolderReady() && parameters_.size() != 3) {
        WarnNoWorkFolder();
        startedUp_ = false;
    }
}

bool TForm1::WorkFolderReady() const {
    return !workDirectory_.isEmpty() && QDir(workDirectory_).exists();
}

void TForm1::WarnNoWorkFolder() {
    const QString folder = ShownName(UserTempDirectoryWanted());
    desktop_.ShowMessage(this, MessageKind::Warning,
                         "Nelze vytvořit pracovní adresář \"" + folder +
                             "\"!\rVytvořte pracovní adresář " + folder +
                             " ručně a přiřaďte mu prava RWC!");
}

QString TForm1::HelpPagePath() {
    // Beside the program, as in the build tree; an installed program finds the page
    // in its data folder.
    const QDir folder(QCoreApplication::applicationDirPath());
    QString beside = folder.filePath("index.html");
#ifdef MORVEX_HELP_DIR
    if (!QFileInfo::exists(beside)) {
        return QDir::cleanPath(folder.filePath(MORVEX_HELP_DIR "/index.html"));
    }
#endif
    return beside;
}

void TForm1::Konec1Click() {
    close();
}

void TForm1::closeEvent(QCloseEvent* event) {
    if (busy_) {
        // A conversion is writing files: the window closes when it has ended.
        closeWanted_ = true;
        progress_->HoldStatus("Dokončuji převod…"); // the window stays until then
        event->ignore();
        return;
    }
    if (!closed_ && !UnsavedTextSettled()) {
        event->ignore();
        return;
    }
    StoreSettings();
    closed_ = true;
    event->accept();
}

bool TForm1::UnsavedTextSettled() {
    for (const auto& [pane, name] :
         {std::pair{Memo1, "Vstupní okno"}, std::pair{Memo2, "Výstupní okno"}}) {
        if (!pane->Unsaved()) {
            continue;
        }
        switch (desktop_.AskAboutUnsaved(
            this,
            QString("%1 obsahuje neuložený text.\rUložit ho před ukončením programu?").arg(name))) {
        case UnsavedAnswer::Save:
            if (!SavePane(pane)) {
                return false; // not saved: the text stays where it is
            }
            break;
        case UnsavedAnswer::Discard:
            break;
        case UnsavedAnswer::Cancel:
            return false;
        }
    }
    return true;
}

QString TForm1::SettingsPath() {
    // Looked up at each use: the place follows XDG_CONFIG_HOME as it stands.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           "/morvex32/morvex32.conf";
}

void TForm1::StoreSettings() {
    if (closed_) {
        return;
    }
    // "velik", the zoom, is written and never read back: every start is at 100. The
    // window's own geometry and the border between the halves come back at the next
    // start.
    QSettings settings(SettingsPath(), QSettings::IniFormat);
    settings.setValue("velik", zoomPercent_);
    settings.setValue("okno", saveGeometry());
    settings.setValue("delitko", findChild<QSplitter*>("Splitter1")->saveState());
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        desktop_.ShowMessage(this, MessageKind::Error, "Nelze otevrit klíč reg. databáze!");
    }
}

void TForm1::RestoreSettings() {
    const QSettings settings(SettingsPath(), QSettings::IniFormat);
    restoreGeometry(settings.value("okno").toByteArray());
    findChild<QSplitter*>("Splitter1")->restoreState(settings.value("delitko").toByteArray());
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == CheckBox1 || watched == CheckBox2) {
        return WordWrapMouseEvent(static_cast<QCheckBox*>(watched), event) ||
               QMainWindow::eventFilter(watched, event);
    }
    // A file dropped on the input pane loads as "Načti" would load it. The drop is
    // taken as a copy whatever the source proposes: a source told "moved" may delete
    // its file. A source that offers no copy gets no drop of its file.
    if (watched == Memo1->viewport() &&
        (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove ||
         event->type() == QEvent::Drop)) {
        auto* drop = static_cast<QDropEvent*>(event);
        const QList<QUrl> urls = drop->mimeData()->urls();
        if (urls.size() == 1 && urls.front().isLocalFile()) {
            if (!drop->possibleActions().testFlag(Qt::CopyAction)) {
                drop->ignore();
                return true;
            }
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
            if (event->type() == QEvent::Drop) {
                OpenFile(QFile::encodeName(urls.front().toLocalFile()).toStdString());
            }
            return true;
        }
    }
    if ((watched == Memo1 || watched == Memo2) && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->keyCombination() ==
            QKeyCombination(Qt::CTRL, Qt::Key_Tab)) {
        static_cast<QPlainTextEdit*>(watched)->insertPlainText("\t"); // Tab itself leaves
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        FormActivate();
    }
}

void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // A screen wider than 4:3 has less height than the scale by width assumes: once
    // shown, when the sizes of its controls are known, the window shrinks its content
    // until it fits.
    if (!fitted_) {
        fitted_ = true;
        QTimer::singleShot(0, this, &TForm1::FitContentToScreen);
    }
    // Platforms without window activation (offscreen) still see the first show.
    QTimer::singleShot(0, this, [this] {
        if (!isActiveWindow()) {
            FormActivate();
        }
    });
}

void TForm1::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // Given less room than the content needs (a compositor's maximized size, a window
    // made smaller by hand), the content shrinks rather than being cut.
    if (fitted_ && !fitPending_) {
        fitPending_ = true;
        QTimer::singleShot(0, this, &TForm1::FitContentToWindow);
    }
}

void TForm1::FormActivate() {
    if (!closed_) { // a window that has closed is not activated again
        RunCommandLine();
    }
}

} // namespace morvex
