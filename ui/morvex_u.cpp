// The main window: its layout, start-up, activation, zoom and closing, and the
// progress display of a running conversion.

#include "morvex_u.h"

#include "Icons.h"
#include "LocalFiles.h"
#include "tools/Settings.h"
#include "tools/Tools.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

namespace morvex {

namespace {

constexpr double kDesignFontPoints = 8.0;
constexpr int kDesignIconPixels = 16;

template <typename Widget, typename... Arguments>
Widget* Named(const char* name, Arguments&&... arguments) {
    auto* widget = new Widget(std::forward<Arguments>(arguments)...);
    widget->setObjectName(name);
    return widget;
}

QRadioButton* Radio(const char* name, const QString& caption, QButtonGroup* group,
                    QLayout* layout) {
    auto* button = Named<QRadioButton>(name, caption);
    group->addButton(button);
    layout->addWidget(button);
    return button;
}

// A button of an encoding group, captioned with the encoding's name.
QRadioButton* Radio(const char* name, Encoding encoding, QButtonGroup* group, QLayout* layout) {
    const std::string_view caption = Describe(encoding).caption;
    return Radio(name, QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())),
                 group, layout);
}

QPushButton* PictureButton(const char* name, const QString& caption, const QString& hint,
                           QStyle::StandardPixmap picture, QLayout* layout) {
    auto* button = Named<QPushButton>(name, caption);
    button->setIcon(button->style()->standardIcon(picture));
    button->setToolTip(hint);
    layout->addWidget(button);
    return button;
}

QGroupBox* RedFrame(const char* name, const QString& caption) {
    auto* frame = Named<QGroupBox>(name, caption);
    QPalette palette = frame->palette();
    palette.setColor(QPalette::Window, QColor(0xe0, 0x48, 0x48));
    frame->setPalette(palette);
    frame->setAutoFillBackground(true);
    return frame;
}

// A pane in its frame across the top of a half, taking the half's spare height.
QPlainTextEdit* PaneFrame(const char* frameName, QGroupBox*& frame, const QString& caption,
                          const char* paneName, QVBoxLayout* half) {
    frame = Named<QGroupBox>(frameName, caption);
    auto* pane = Named<QPlainTextEdit>(paneName);
    pane->setLineWrapMode(QPlainTextEdit::NoWrap);
    (new QVBoxLayout(frame))->addWidget(pane);
    half->addWidget(frame, 1);
    return pane;
}

QLineEdit* PathField(const char* labelName, QLabel*& label, const char* fieldName,
                     const QString& caption, QVBoxLayout* half) {
    auto* row = new QHBoxLayout;
    label = Named<QLabel>(labelName, caption);
    auto* field = Named<QLineEdit>(fieldName);
    label->setBuddy(field);
    row->addWidget(label);
    row->addWidget(field, 1);
    half->addLayout(row);
    return field;
}

} // namespace

TForm1::TForm1(DesktopServices& desktop, std::vector<std::string> parameters, QWidget* parent)
    : QMainWindow(parent), desktop_(desktop), parameters_(std::move(parameters)) {
    setObjectName("Form1");
    setWindowTitle(kCaption);

    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    auto* panel = Named<QWidget>("Panel1");
    CreateToolbar(panel);
    layout->addWidget(panel);

    Splitter1 = Named<QSplitter>("Splitter1", Qt::Horizontal);
    Splitter1->setHandleWidth(6);
    Splitter1->addWidget(CreateInputHalf());
    Splitter1->addWidget(CreateOutputHalf());
    QSplitterHandle* handle = Splitter1->handle(1);
    QPalette teal = handle->palette();
    teal.setColor(QPalette::Window, QColor(0, 128, 128));
    handle->setPalette(teal);
    handle->setAutoFillBackground(true);
    layout->addWidget(Splitter1, 1);
    setCentralWidget(central);

    StatusBar1 = Named<QLabel>("StatusBar1");
    statusBar()->addWidget(StatusBar1, 1);
    ConnectPaneCommands();
    CreateMenus();
    // Convert is the default button: Enter in "Zdroj:" or "Cíl:" presses it (a main
    // window has no default button of its own).
    for (QLineEdit* field : {Edit1, Edit2}) {
        connect(field, &QLineEdit::returnPressed, BitBtn1, &QPushButton::click);
    }
    // Hints are plain text: Qt would read one with a tag in it as rich text.
    for (QWidget* widget : findChildren<QWidget*>()) {
        if (!widget->toolTip().isEmpty()) {
            widget->setToolTip(Qt::convertFromPlainText(widget->toolTip()));
        }
    }
    FormCreate();
}

void TForm1::CreateToolbar(QWidget* panel) {
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    auto tool = [&](const char* name, const QString& hint, Picture picture,
                    void (TForm1::*handler)()) {
        auto* button = Named<QToolButton>(name);
        button->setIcon(ToolbarIcon(picture));
        button->setToolTip(hint);
        button->setAutoRaise(true);
        connect(button, &QToolButton::clicked, this, handler);
        row->addWidget(button);
        return button;
    };
    SpeedButton5 = tool("SpeedButton5", "Zvětši", Picture::ZoomIn, &TForm1::SpeedButton5Click);
    SpeedButton6 = tool("SpeedButton6", "Zmenši", Picture::ZoomOut, &TForm1::SpeedButton6Click);
    SpeedButton2 = tool("SpeedButton2", "Vytvořit soubor", Picture::NewFile, &TForm1::Nov1Click);
    SpeedButton1 = tool("SpeedButton1", "Poslat", Picture::Send, &TForm1::Poslat1Click);
    SpeedButton8 = tool("SpeedButton8", "Převod text. souboru LINUX na text. soubor WINDOWS",
                        Picture::LinuxToWindows, &TForm1::LinuxWin1Click);
    SpeedButton9 = tool("SpeedButton9", "Převod text. souboru WINDOWS na text. soubor LINUX",
                        Picture::WindowsToLinux, &TForm1::WinLinux1Click);
    SpeedButton4 = tool("SpeedButton4", "Pomoc", Picture::Help, &TForm1::Npovda1Click);
    SpeedButton3 = tool("SpeedButton3", "Ukončení programu", Picture::Exit, &TForm1::Konec1Click);

    BitBtn1 = Named<QPushButton>("BitBtn1", "&Převeď--->");
    BitBtn1->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    BitBtn1->setToolTip("Spustí akci převedení kódu");
    BitBtn1->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, &TForm1::BitBtn1Click);
    row->addWidget(BitBtn1);

    Label3 = Named<QLabel>("Label3", "Status:");
    row->addWidget(Label3);
    Gauge1 = new Gauge(Gauge::Shape::Bar, QColor(0, 0, 255));
    Gauge1->setObjectName("Gauge1");
    row->addWidget(Gauge1, 1);
    Gauge2 = new Gauge(Gauge::Shape::Pie, QColor(0, 160, 0));
    Gauge2->setObjectName("Gauge2");
    Gauge2->setToolTip("Celkem");
    Gauge2->hide();
    row->addWidget(Gauge2);
}

QGroupBox* TForm1::CreateInputHalf() {
    GroupBox1 = Named<QGroupBox>("GroupBox1", "Vstupy");
    auto* half = new QVBoxLayout(GroupBox1);

    Memo1 = PaneFrame("GroupBox3", GroupBox3, "Vstupní editovací okno", "Memo1", half);

    auto* below = new QHBoxLayout;
    GroupBox5 = Named<QGroupBox>("GroupBox5", "Zdroj je kódován");
    auto* sources = new QVBoxLayout(GroupBox5);
    auto* sourceGroup = new QButtonGroup(this);
    RadioButton1 = Radio("RadioButton1", Encoding::W, sourceGroup, sources);
    RadioButton2 = Radio("RadioButton2", Encoding::L, sourceGroup, sources);
    RadioButton3 = Radio("RadioButton3", Encoding::I, sourceGroup, sources);
    RadioButton9 = Radio("RadioButton9", Encoding::K, sourceGroup, sources);
    RadioButton10 = Radio("RadioButton10", Encoding::K8, sourceGroup, sources);
    RadioButton16 = Radio("RadioButton16", Encoding::M, sourceGroup, sources);
    RadioButton20 = Radio("RadioButton20", Encoding::U, sourceGroup, sources);
    RadioButton3->setChecked(true);
    auto* bevel = Named<QFrame>("Bevel1");
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    sources->addWidget(bevel);
    CheckBox4 = Named<QCheckBox>("CheckBox4", "Autodetekce");
    CheckBox4->setToolTip("Automaticky detekovat kódovou stránku");
    CheckBox4->setChecked(true);
    sources->addWidget(CheckBox4);
    sources->addStretch();
    below->addWidget(GroupBox5);

    auto* right = new QVBoxLayout;
    GroupBox9 = Named<QGroupBox>("GroupBox9", "Vstup. okno");
    auto* paneButtons = new QVBoxLayout(GroupBox9);
    BitBtn8 = PictureButton("BitBtn8", "&Načti", "Načte soubor do edit. okna",
                            QStyle::SP_DialogOpenButton, paneButtons);
    BitBtn2 = PictureButton("BitBtn2", "&Zapiš", "Zapiš editovací okno do souboru",
                            QStyle::SP_DialogSaveButton, paneButtons);
    BitBtn3 = PictureButton("BitBtn3", "&Označ", "Označ všechno v edit. oknu",
                            QStyle::SP_FileDialogListView, paneButtons);
    BitBtn4 =
        PictureButton("BitBtn4", "&Smaž", "Smaž editovací okno", QStyle::SP_TrashIcon, paneButtons);
    BitBtn9 = PictureButton("BitBtn9", "&Tisk", "Tisk obsahu editovacího okna",
                            QStyle::SP_FileDialogDetailedView, paneButtons);
    CheckBox1 = Named<QCheckBox>("CheckBox1", "Wordwrap");
    CheckBox1->setToolTip("Pro změnu stiskni pravé tlačítko myši!");
    paneButtons->addWidget(CheckBox1);
    right->addWidget(GroupBox9);

    GroupBox7 = RedFrame("GroupBox7", "Vstup z");
    auto* inputs = new QVBoxLayout(GroupBox7);
    auto* inputGroup = new QButtonGroup(this);
    RadioButton8 = Radio("RadioButton8", "Soubor", inputGroup, inputs);
    RadioButton13 = Radio("RadioButton13", "Vst. okno", inputGroup, inputs);
    RadioButton18 = Radio("RadioButton18", "Adresář", inputGroup, inputs);
    RadioButton18->setToolTip("Překóduj celý adresář");
    RadioButton13->setChecked(true);
    connect(RadioButton8, &QRadioButton::clicked, this, &TForm1::RadioButton8Click);
    connect(RadioButton13, &QRadioButton::clicked, this, &TForm1::RadioButton13Click);
    connect(RadioButton18, &QRadioButton::clicked, this, &TForm1::RadioButton18Click);
    right->addWidget(GroupBox7);
    right->addStretch();
    below->addLayout(right);
    half->addLayout(below);

    Edit1 = PathField("Label1", Label1, "Edit1", "Zdroj:", half);
    return GroupBox1;
}

QGroupBox* TForm1::CreateOutputHalf() {
    GroupBox2 = Named<QGroupBox>("GroupBox2", "Výstupy");
    auto* half = new QVBoxLayout(GroupBox2);

    Memo2 = PaneFrame("GroupBox4", GroupBox4, "Výstupní okno", "Memo2", half);

    auto* below = new QHBoxLayout;
    GroupBox6 = Named<QGroupBox>("GroupBox6", "Cíl má být kódován");
    auto* targets = new QVBoxLayout(GroupBox6);
    auto* targetGroup = new QButtonGroup(this);
    RadioButton4 = Radio("RadioButton4", Encoding::W, targetGroup, targets);
    RadioButton5 = Radio("RadioButton5", Encoding::L, targetGroup, targets);
    RadioButton6 = Radio("RadioButton6", Encoding::I, targetGroup, targets);
    RadioButton7 = Radio("RadioButton7", Encoding::K, targetGroup, targets);
    RadioButton11 = Radio("RadioButton11", Encoding::K8, targetGroup, targets);
    RadioButton17 = Radio("RadioButton17", Encoding::M, targetGroup, targets);
    RadioButton12 = Radio("RadioButton12", Encoding::US, targetGroup, targets);
    RadioButton21 = Radio("RadioButton21", Encoding::U, targetGroup, targets);
    RadioButton4->setChecked(true);
    targets->addStretch();
    below->addWidget(GroupBox6);

    auto* right = new QVBoxLayout;
    GroupBox10 = Named<QGroupBox>("GroupBox10", "Výstupní okno");
    auto* paneButtons = new QVBoxLayout(GroupBox10);
    BitBtn5 = PictureButton("BitBtn5", "Zap&iš", "Zapiš výst. okno do souboru",
                            QStyle::SP_DialogSaveButton, paneButtons);
    BitBtn6 = PictureButton("BitBtn6", "Ozn&ač", "Označ všechen text",
                            QStyle::SP_FileDialogListView, paneButtons);
    BitBtn7 =
        PictureButton("BitBtn7", "S&maž", "Smaž všechen text", QStyle::SP_TrashIcon, paneButtons);
    BitBtn10 = PictureButton("BitBtn10", "Tis&k", "Tisk obsahu editovacího okna",
                             QStyle::SP_FileDialogDetailedView, paneButtons);
    CheckBox2 = Named<QCheckBox>("CheckBox2", "Wordwrap");
    CheckBox2->setToolTip("Pro změnu stiskni pravé tlačítko myši!");
    paneButtons->addWidget(CheckBox2);
    CheckBox3 = Named<QCheckBox>("CheckBox3", "zruš index");
    CheckBox3->setChecked(true);
    paneButtons->addWidget(CheckBox3);
    CheckBox5 = Named<QCheckBox>("CheckBox5", "html, PHP");
    CheckBox5->setToolTip("U cílového souboru HTML a PHP převede meta charset (hlavičku): <meta "
                          "http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" />");
    CheckBox5->setChecked(true);
    paneButtons->addWidget(CheckBox5);
    right->addWidget(GroupBox10);

    GroupBox8 = RedFrame("GroupBox8", "Výstup do");
    auto* outputs = new QVBoxLayout(GroupBox8);
    auto* outputGroup = new QButtonGroup(this);
    RadioButton14 = Radio("RadioButton14", "Soubor", outputGroup, outputs);
    RadioButton15 = Radio("RadioButton15", "Výst. okno", outputGroup, outputs);
    RadioButton19 = Radio("RadioButton19", "Adresář", outputGroup, outputs);
    RadioButton15->setChecked(true);
    for (QRadioButton* button : {RadioButton14, RadioButton15, RadioButton19}) {
        button->setEnabled(false);
    }
    right->addWidget(GroupBox8);
    right->addStretch();
    below->addLayout(right);
    half->addLayout(below);

    Edit2 = PathField("Label2", Label2, "Edit2", "Cíl:", half);
    return GroupBox2;
}

void TForm1::CreateMenus() {
    auto action = [this](QMenu* menu, const char* name, const QString& text,
                         void (TForm1::*handler)()) {
        QAction* item = menu->addAction(text);
        item->setObjectName(name);
        connect(item, &QAction::triggered, this, handler);
        return item;
    };
    QMenu* file = menuBar()->addMenu("Soubor");
    file->setObjectName("Soubor1");
    Nov1 = action(file, "Nov1", "Nový...", &TForm1::Nov1Click);
    file->addSeparator();
    Poslat1 = action(file, "Poslat1", "Poslat...", &TForm1::Poslat1Click);
    file->addSeparator();
    Konec1 = action(file, "Konec1", "Konec", &TForm1::Konec1Click);
    Konec1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
    Konec1->setShortcutContext(Qt::ApplicationShortcut);
    // The menu's shortcut wins over the text fields' own Ctrl+X (cut).
    for (QWidget* field : std::initializer_list<QWidget*>{Memo1, Memo2, Edit1, Edit2}) {
        field->installEventFilter(this);
    }

    QMenu* tools = menuBar()->addMenu("Nástroje");
    tools->setObjectName("Nstroje1");
    LinuxWin1 = action(tools, "LinuxWin1", "Linux-Win", &TForm1::LinuxWin1Click);
    WinLinux1 = action(tools, "WinLinux1", "Win-Linux", &TForm1::WinLinux1Click);
    tools->addSeparator();
    Zvti1 = action(tools, "Zvti1", "Zvětši", &TForm1::SpeedButton5Click);
    Zmeni1 = action(tools, "Zmeni1", "Zmenši", &TForm1::SpeedButton6Click);

    QMenu* help = menuBar()->addMenu("Pomoc");
    help->setObjectName("Pomoc1");
    Npovda1 = action(help, "Npovda1", "Nápověda", &TForm1::Npovda1Click);
    help->addSeparator();
    Oprogramu1 = action(help, "Oprogramu1", "O programu", &TForm1::Oprogramu1Click);
}

void TForm1::FormCreate() {
    WorkDirectory = QString::fromStdString(UserTempDirectory());
    // Names of this window's own: two windows never share a working file.
    const QString unique = QString("-%1-%2")
                               .arg(QCoreApplication::applicationPid())
                               .arg(QString::fromStdString(RandomLetters(8)));
    WorkFile1 = WorkDirectory + "xwzyx901" + unique + ".tmp";
    WorkFile2 = WorkDirectory + "xwzyx902" + unique + ".tmp";
    ZoomPercent = 100;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        int width = screen->geometry().width();
        if (width != 800) {
            ScaleContent(width, 800);
        }
        if (screen->logicalDotsPerInch() < 120) {
            ScaleContent(122, 100);
        }
    }

    HelpIndexPath = HelpPagePath();
    SetTitle(kCaption);
    // The working folder is private: when none can be had the window cannot be used
    // interactively. A three-parameter run needs none, and is not stopped for it.
    if (!WorkFolderReady() && parameters_.size() != 3) {
        WarnNoWorkFolder();
        startedUp_ = false;
    }
}

bool TForm1::WorkFolderReady() const {
    return !WorkDirectory.isEmpty() && QDir(WorkDirectory).exists();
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
    const QString beside = folder.filePath("index.html");
#ifdef MORVEX_HELP_DIR
    if (!QFileInfo::exists(beside)) {
        return QDir::cleanPath(folder.filePath(MORVEX_HELP_DIR "/index.html"));
    }
#endif
    return beside;
}

void TForm1::ScaleContent(double multiplier, double divisor) {
    scale_ = scale_ * multiplier / divisor;
    QFont font("Arial");
    font.setPointSizeF(kDesignFontPoints * scale_);
    setFont(font);
    // The menus are windows of their own, which the window's font does not reach.
    // Qt's styles also reserve a check column narrower than they draw at large fonts
    // and cut the longer items ("Po…..."): each menu is made wide enough for its texts.
    const QFontMetrics metrics(font);
    for (QMenu* menu : menuBar()->findChildren<QMenu*>()) {
        menu->setFont(font);
        int widest = 0;
        for (const QAction* item : menu->actions()) {
            widest = std::max(widest, metrics.horizontalAdvance(item->text()) +
                                          metrics.horizontalAdvance(item->shortcut().toString()));
        }
        menu->setMinimumWidth(widest + 4 * metrics.height());
    }
    const int icon = static_cast<int>(kDesignIconPixels * scale_ + 0.5);
    for (QAbstractButton* button : centralWidget()->findChildren<QAbstractButton*>()) {
        button->setIconSize(QSize(icon, icon));
    }
    // The panes keep room for a few lines of text, whatever the rest needs.
    for (QPlainTextEdit* pane : {Memo1, Memo2}) {
        pane->setMinimumHeight(kPaneLines * metrics.lineSpacing() + 2 * pane->frameWidth() +
                               static_cast<int>(2 * pane->document()->documentMargin()));
    }
}

bool TForm1::FitsScreen() {
    const QScreen* shown = screen();
    if (shown == nullptr) {
        return true;
    }
    // Sizes are right once the style has polished every control and the layouts have
    // taken in the last font change; a window manager's title bar takes its share of
    // the height too.
    ensurePolished();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QSize room = shown->availableGeometry().size() -
                       QSize(0, style()->pixelMetric(QStyle::PM_TitleBarHeight));
    const QSize needed = minimumSizeHint();
    return needed.width() <= room.width() && needed.height() <= room.height();
}

void TForm1::FitContentToScreen() {
    for (int step = 0; step < 40 && !FitsScreen(); ++step) {
        ScaleContent(100, 105);
    }
    // The window may have grown to what the content needed before: back within the
    // screen, where the panes now take the room the rest leaves them.
    if (const QScreen* shown = screen()) {
        const QRect room = shown->availableGeometry();
        const int frame = frameGeometry().height() - geometry().height();
        if (width() > room.width() || height() + frame > room.height()) {
            setGeometry(room.adjusted(0, frame, 0, 0));
        }
    }
}

void TForm1::SpeedButton5Click() {
    ScaleContent(105, 100);
    if (!FitsScreen()) {
        ScaleContent(100, 105); // no larger than the screen can show whole
        return;
    }
    ZoomPercent += 5;
}

void TForm1::SpeedButton6Click() {
    ScaleContent(100, 105);
    ZoomPercent -= 5;
}

void TForm1::Konec1Click() {
    close();
}

bool TForm1::FormCloseQuery() {
    if (!WriteRegInteger("software\\talvino", "velik", ZoomPercent)) {
        desktop_.ShowMessage(this, MessageKind::Error, "Nelze otevrit klíč reg. databáze!");
    }
    return true; // a close is never refused
}

void TForm1::closeEvent(QCloseEvent* event) {
    FormCloseQuery();
    closed_ = true;
    event->accept();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == CheckBox1 || watched == CheckBox2) {
        return WordWrapMouseEvent(static_cast<QCheckBox*>(watched), event) ||
               QMainWindow::eventFilter(watched, event);
    }
    if (event->type() == QEvent::ShortcutOverride &&
        static_cast<QKeyEvent*>(event)->keyCombination() == QKeyCombination(Qt::CTRL, Qt::Key_X)) {
        event->ignore(); // not the field's: the shortcut map hands it to "Konec"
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

void TForm1::FormActivate() {
    if (!closed_) { // a window that has closed is not activated again
        RunCommandLine();
    }
}

DbaseOptions TForm1::WindowDbaseOptions() const {
    DbaseOptions options;
    if (std::optional<Encoding> target = CheckedEncoding(TargetButtons())) {
        options.languageDriver = Describe(*target).dbaseDriver;
    }
    options.clearIndexFlag = CheckBox3->isChecked();
    return options;
}

void TForm1::RunCommandLine() {
    // After the run, whatever its outcome, the window is for interactive use only.
    if (parameters_.size() != 3 || busy_ || commandLineOutcome_ ||
        FileSizeOf(parameters_[0]) <= 0) {
        return; // a missing source: the next activation looks again
    }
    RunExclusive([this] {
        commandLineOutcome_ =
            RunThreeParameters(conversion_, parameters_[0], parameters_[1], parameters_[2],
                               {.dbase = WindowDbaseOptions()}, *this);
        if (!ShowFailure()) { // a file error leaves the window open
            close();
        }
    });
}

void TForm1::ShowStatus(std::string_view text) {
    QString shown = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    if (StatusBar1->text() != shown) {
        StatusBar1->setText(shown);
    }
}

void TForm1::SetFileGauge(int percent) {
    Gauge1->setValue(percent);
}

void TForm1::SetTotalGauge(int percent) {
    Gauge2->setValue(percent);
}

void TForm1::SetTitle(std::string_view title) {
    QString shown = QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size()));
    if (windowTitle() != shown) {
        setWindowTitle(shown);
    }
    // A block's report ends with the title: the window handles its pending events
    // then, which keeps it painted and responsive during a long conversion.
    QCoreApplication::processEvents();
}

void TForm1::RestoreTitle() {
    SetTitle(kCaption);
}

} // namespace morvex
