// The main window: its layout, start-up, activation and closing.

#include "morvex_u.h"

#include "Icons.h"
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
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QProxyStyle>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOption>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <span>

namespace morvex {

namespace {

template <typename Widget, typename... Arguments>
Widget* Named(const char* name, Arguments&&... arguments) {
    auto* widget = new Widget(std::forward<Arguments>(arguments)...);
    widget->setObjectName(name);
    return widget;
}

// A button of the window's encoding groups and the encoding it stands for.
struct EncodingButton {
    const char* name;
    Encoding encoding;
};

// The encoding groups, top to bottom; each button is captioned from the registry.
constexpr EncodingButton kSourceButtons[] = {
    {"RadioButton1", Encoding::W},  {"RadioButton2", Encoding::L},   {"RadioButton3", Encoding::I},
    {"RadioButton9", Encoding::K},  {"RadioButton10", Encoding::K8}, {"RadioButton16", Encoding::M},
    {"RadioButton20", Encoding::U},
};
constexpr EncodingButton kTargetButtons[] = {
    {"RadioButton4", Encoding::W},   {"RadioButton5", Encoding::L},
    {"RadioButton6", Encoding::I},   {"RadioButton7", Encoding::K},
    {"RadioButton11", Encoding::K8}, {"RadioButton17", Encoding::M},
    {"RadioButton12", Encoding::US}, {"RadioButton21", Encoding::U},
};

// The parts of one half of the window, which the two halves share.
struct HalfParts {
    QGroupBox* half;
    TextPane* pane;
    QVBoxLayout* encodings; // the encoding group's buttons, for more below them
    QVBoxLayout* commands;  // the pane's buttons, for more below them
    QVBoxLayout* modes;     // the red frame of modes
};

QGroupBox* RedFrame(const char* name, const QString& caption) {
    auto* frame = Named<QGroupBox>(name, caption);
    QPalette palette = frame->palette();
    palette.setColor(QPalette::Window, QColor(0xe0, 0x48, 0x48));
    frame->setPalette(palette);
    frame->setAutoFillBackground(true);
    return frame;
}

// A half of the window: its pane in a frame across the top, taking the spare height;
// below it the encoding group and, beside that, the pane's buttons over the red frame
// of modes. The names and captions of the half, the pane's frame, the pane, the
// encoding group, the pane's buttons and the modes, in the order they show.
HalfParts CreateHalf(std::span<const char* const, 11> names,
                     std::span<const EncodingButton> encodings,
                     std::vector<std::pair<QRadioButton*, Encoding>>& buttons, QObject* owner) {
    HalfParts parts{};
    parts.half = Named<QGroupBox>(names[0], names[1]);
    auto* half = new QVBoxLayout(parts.half);
    auto* frame = Named<QGroupBox>(names[2], names[3]);
    parts.pane = Named<TextPane>(names[4], encodings.front().encoding);
    parts.pane->setLineWrapMode(QPlainTextEdit::NoWrap);
    parts.pane->setTabChangesFocus(true); // Ctrl+Tab inserts a tab (eventFilter)
    (new QVBoxLayout(frame))->addWidget(parts.pane);
    half->addWidget(frame, 1);

    auto* below = new QHBoxLayout;
    auto* group = Named<QGroupBox>(names[5], names[6]);
    parts.encodings = new QVBoxLayout(group);
    auto* exclusive = new QButtonGroup(owner);
    for (const EncodingButton& button : encodings) {
        const std::string_view caption = Describe(button.encoding).caption;
        auto* radio = Named<QRadioButton>(
            button.name, QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())));
        exclusive->addButton(radio);
        parts.encodings->addWidget(radio);
        buttons.emplace_back(radio, button.encoding);
        // The pane shows its bytes in the encoding its group selects.
        QObject::connect(radio, &QRadioButton::toggled, parts.pane,
                         [pane = parts.pane, encoding = button.encoding](bool checked) {
                             if (checked) {
                                 pane->ShowIn(encoding);
                             }
                         });
    }
    below->addWidget(group);
    auto* right = new QVBoxLayout;
    auto* commands = Named<QGroupBox>(names[7], names[8]);
    parts.commands = new QVBoxLayout(commands);
    right->addWidget(commands);
    QGroupBox* modes = RedFrame(names[9], names[10]);
    parts.modes = new QVBoxLayout(modes);
    right->addWidget(modes);
    right->addStretch();
    below->addLayout(right);
    half->addLayout(below);
    return parts;
}

} // namespace

TForm1::TForm1(DesktopServices& desktop, std::vector<std::string> parameters, QWidget* parent)
    : QMainWindow(parent), desktop_(desktop), parameters_(std::move(parameters)) {
    setObjectName("Form1");
    setWindowTitle(kCaption);

    // The content scrolls where it cannot fit even at the smallest readable text (a
    // small screen that the desktop scales up); elsewhere it fills the window.
    content_ = Named<QWidget>("Content");
    auto* layout = new QVBoxLayout(content_);
    auto* panel = Named<QWidget>("Panel1");
    CreateToolbar(panel);
    layout->addWidget(panel);

    auto* splitter = Named<QSplitter>("Splitter1", Qt::Horizontal);
    splitter->setHandleWidth(6);
    splitter->addWidget(CreateInputHalf());
    splitter->addWidget(CreateOutputHalf());
    QSplitterHandle* handle = splitter->handle(1);
    QPalette teal = handle->palette();
    teal.setColor(QPalette::Window, QColor(0, 128, 128));
    handle->setPalette(teal);
    handle->setAutoFillBackground(true);
    layout->addWidget(splitter, 1);
    auto* scroll = Named<QScrollArea>("ScrollArea");
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(content_);
    setCentralWidget(scroll);

    StatusBar1 = Named<QLabel>("StatusBar1");
    statusBar()->addWidget(StatusBar1, 1);
    progress_ = std::make_unique<WindowProgress>(*this, *StatusBar1, *Gauge1, *Gauge2, kCaption);
    queuedProgress_ = std::make_unique<QueuedProgress>(*this, *progress_);
    conversion_ = std::make_unique<Conversion>(*queuedProgress_);
    reports_ = std::make_unique<RunReports>(*this);
    queuedReports_ = std::make_unique<QueuedObserver>(*this, *reports_);
    CreateMenus();
    ConnectCommands();
    // The window asks for no more room than a small screen has: a compositor that
    // maximizes it to less than the content's size would end the program otherwise
    // (Wayland's rule), and a window manager would refuse to maximize it. The content
    // shrinks to the room it is given instead (resizeEvent).
    setMinimumSize(320, 240);
    FormCreate();
}

TForm1::~TForm1() {
    if (worker_.joinable()) {
        worker_.join(); // its last reports go unshown with the window
    }
}

void TForm1::CreateToolbar(QWidget* panel) {
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    struct Tool {
        QToolButton* TForm1::*button;
        const char* name;
        const char* hint;
        Picture picture;
        void (TForm1::*handler)();
    };
    static constexpr Tool kTools[] = {
        {&TForm1::SpeedButton5, "SpeedButton5", "Zvětši", Picture::ZoomIn,
         &TForm1::SpeedButton5Click},
        {&TForm1::SpeedButton6, "SpeedButton6", "Zmenši", Picture::ZoomOut,
         &TForm1::SpeedButton6Click},
        {&TForm1::SpeedButton2, "SpeedButton2", "Vytvořit soubor", Picture::NewFile,
         &TForm1::Nov1Click},
        {&TForm1::SpeedButton1, "SpeedButton1", "Poslat", Picture::Send, &TForm1::Poslat1Click},
        {&TForm1::SpeedButton8, "SpeedButton8",
         "Převod text. souboru LINUX na text. soubor WINDOWS", Picture::LinuxToWindows,
         &TForm1::LinuxWin1Click},
        {&TForm1::SpeedButton9, "SpeedButton9",
         "Převod text. souboru WINDOWS na text. soubor LINUX", Picture::WindowsToLinux,
         &TForm1::WinLinux1Click},
        {&TForm1::SpeedButton4, "SpeedButton4", "Pomoc", Picture::Help, &TForm1::Npovda1Click},
        {&TForm1::SpeedButton3, "SpeedButton3", "Ukončení programu", Picture::Exit,
         &TForm1::Konec1Click},
    };
    for (const Tool& tool : kTools) {
        auto* button = Named<QToolButton>(tool.name);
        button->setIcon(ToolbarIcon(tool.picture));
        button->setToolTip(tool.hint);
        button->setAutoRaise(true);
        connect(button, &QToolButton::clicked, this, tool.handler);
        row->addWidget(button);
        this->*tool.button = button;
    }

    BitBtn1 = Named<QPushButton>("BitBtn1", "&Převeď--->");
    BitBtn1->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    BitBtn1->setToolTip("Spustí akci převedení kódu");
    BitBtn1->setDefault(true);
    row->addWidget(BitBtn1);

    row->addWidget(Named<QLabel>("Label3", "Status:"));
    Gauge1 = Named<Gauge>("Gauge1", Gauge::Shape::Bar, QColor(0, 0, 255));
    row->addWidget(Gauge1, 1);
    Gauge2 = Named<Gauge>("Gauge2", Gauge::Shape::Pie, QColor(0, 160, 0));
    Gauge2->setToolTip("Celkem");
    Gauge2->hide();
    row->addWidget(Gauge2);
}

namespace {

// A pane's command button with its picture and hint.
QPushButton* PictureButton(const char* name, const QString& caption, const QString& hint,
                           QStyle::StandardPixmap picture, QLayout* layout) {
    auto* button = Named<QPushButton>(name, caption);
    button->setIcon(button->style()->standardIcon(picture));
    button->setToolTip(hint);
    layout->addWidget(button);
    return button;
}

template <typename Widget> Widget* Add(QLayout* layout, Widget* widget) {
    layout->addWidget(widget);
    return widget;
}

// The path field and its label at the bottom of a half.
QLineEdit* PathField(const char* labelName, const char* fieldName, const QString& caption,
                     QGroupBox* half) {
    auto* row = new QHBoxLayout;
    auto* label = Named<QLabel>(labelName, caption);
    auto* field = Named<QLineEdit>(fieldName);
    label->setBuddy(field);
    row->addWidget(label);
    row->addWidget(field, 1);
    static_cast<QVBoxLayout*>(half->layout())->addLayout(row);
    return field;
}

} // namespace

QGroupBox* TForm1::CreateInputHalf() {
    static constexpr const char* kNames[] = {
        "GroupBox1",   "Vstupy",    "GroupBox3",        "Vstupní editovací okno",
        "Memo1",       "GroupBox5", "Zdroj je kódován", "GroupBox9",
        "Vstup. okno", "GroupBox7", "Vstup z"};
    const HalfParts parts = CreateHalf(kNames, kSourceButtons, sourceButtons_, this);
    Memo1 = parts.pane;
    ChooseSource(Encoding::I);
    auto* bevel = Named<QFrame>("Bevel1");
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    parts.encodings->addWidget(bevel);
    CheckBox4 = Add(parts.encodings, Named<QCheckBox>("CheckBox4", "Autodetekce"));
    CheckBox4->setToolTip("Automaticky detekovat kódovou stránku");
    CheckBox4->setChecked(true);
    parts.encodings->addStretch();

    QVBoxLayout* commands = parts.commands;
    BitBtn8 = PictureButton("BitBtn8", "&Načti", "Načte soubor do edit. okna",
                            QStyle::SP_DialogOpenButton, commands);
    BitBtn2 = PictureButton("BitBtn2", "&Zapiš", "Zapiš editovací okno do souboru",
                            QStyle::SP_DialogSaveButton, commands);
    BitBtn3 = PictureButton("BitBtn3", "&Označ", "Označ všechno v edit. oknu",
                            QStyle::SP_FileDialogListView, commands);
    BitBtn4 =
        PictureButton("BitBtn4", "&Smaž", "Smaž editovací okno", QStyle::SP_TrashIcon, commands);
    BitBtn9 = PictureButton("BitBtn9", "&Tisk", "Tisk obsahu editovacího okna",
                            QStyle::SP_FileDialogDetailedView, commands);
    CheckBox1 = Add(commands, Named<QCheckBox>("CheckBox1", "Wordwrap"));
    CheckBox1->setToolTip("Pro změnu stiskni pravé tlačítko myši!");

    auto* modes = new QButtonGroup(this);
    RadioButton8 = Add(parts.modes, Named<QRadioButton>("RadioButton8", "Soubor"));
    RadioButton13 = Add(parts.modes, Named<QRadioButton>("RadioButton13", "Vst. okno"));
    RadioButton18 = Add(parts.modes, Named<QRadioButton>("RadioButton18", "Adresář"));
    RadioButton18->setToolTip("Překóduj celý adresář");
    for (QRadioButton* button : {RadioButton8, RadioButton13, RadioButton18}) {
        modes->addButton(button);
    }
    RadioButton13->setChecked(true);

    Edit1 = PathField("Label1", "Edit1", "Zdroj:", parts.half);
    return parts.half;
}

QGroupBox* TForm1::CreateOutputHalf() {
    static constexpr const char* kNames[] = {"GroupBox2",          "Výstupy",    "GroupBox4",
                                             "Výstupní okno",      "Memo2",      "GroupBox6",
                                             "Cíl má být kódován", "GroupBox10", "Výstupní okno",
                                             "GroupBox8",          "Výstup do"};
    const HalfParts parts = CreateHalf(kNames, kTargetButtons, targetButtons_, this);
    Memo2 = parts.pane;
    targetButtons_.front().first->setChecked(true); // WINDOWS 1250
    parts.encodings->addStretch();

    QVBoxLayout* commands = parts.commands;
    BitBtn5 = PictureButton("BitBtn5", "Zap&iš", "Zapiš výst. okno do souboru",
                            QStyle::SP_DialogSaveButton, commands);
    BitBtn6 = PictureButton("BitBtn6", "Ozn&ač", "Označ všechen text",
                            QStyle::SP_FileDialogListView, commands);
    BitBtn7 =
        PictureButton("BitBtn7", "S&maž", "Smaž všechen text", QStyle::SP_TrashIcon, commands);
    BitBtn10 = PictureButton("BitBtn10", "Tis&k", "Tisk obsahu editovacího okna",
                             QStyle::SP_FileDialogDetailedView, commands);
    CheckBox2 = Add(commands, Named<QCheckBox>("CheckBox2", "Wordwrap"));
    CheckBox2->setToolTip("Pro změnu stiskni pravé tlačítko myši!");
    CheckBox3 = Add(commands, Named<QCheckBox>("CheckBox3", "zruš index"));
    CheckBox3->setChecked(true);
    CheckBox5 = Add(commands, Named<QCheckBox>("CheckBox5", "html, PHP"));
    CheckBox5->setToolTip("Při převodu do UTF-8 deklaruje UTF-8: ve stránkách HTML a PHP <meta "
                          "charset=\"utf-8\"> a header(), v souborech XML encoding=\"utf-8\", "
                          "ve stylech CSS @charset \"utf-8\";");
    CheckBox5->setChecked(true);

    // The output's modes follow the input's; the user does not choose them.
    auto* modes = new QButtonGroup(this);
    RadioButton14 = Add(parts.modes, Named<QRadioButton>("RadioButton14", "Soubor"));
    RadioButton15 = Add(parts.modes, Named<QRadioButton>("RadioButton15", "Výst. okno"));
    RadioButton19 = Add(parts.modes, Named<QRadioButton>("RadioButton19", "Adresář"));
    for (QRadioButton* button : {RadioButton14, RadioButton15, RadioButton19}) {
        modes->addButton(button);
        button->setEnabled(false);
    }
    RadioButton15->setChecked(true);

    Edit2 = PathField("Label2", "Edit2", "Cíl:", parts.half);
    return parts.half;
}

void TForm1::CreateMenus() {
    struct Item {
        const char* name;
        const char* text;
        void (TForm1::*handler)();
    };
    struct Menu {
        const char* name;
        const char* title;
        std::vector<Item> items; // an item without a name is a separator
    };
    const Menu menus[] = {
        {"Soubor1",
         "Soubor",
         {{"Nov1", "Nový...", &TForm1::Nov1Click},
          {},
          {"Poslat1", "Poslat...", &TForm1::Poslat1Click},
          {},
          {"Konec1", "Konec", &TForm1::Konec1Click}}},
        {"Nstroje1",
         "Nástroje",
         {{"LinuxWin1", "Linux-Win", &TForm1::LinuxWin1Click},
          {"WinLinux1", "Win-Linux", &TForm1::WinLinux1Click},
          {},
          {"Zvti1", "Zvětši", &TForm1::SpeedButton5Click},
          {"Zmeni1", "Zmenši", &TForm1::SpeedButton6Click}}},
        {"Pomoc1",
         "Pomoc",
         {{"Npovda1", "Nápověda", &TForm1::Npovda1Click},
          {},
          {"Oprogramu1", "O programu", &TForm1::Oprogramu1Click}}},
    };
    for (const Menu& menu : menus) {
        QMenu* shown = menuBar()->addMenu(menu.title);
        shown->setObjectName(menu.name);
        for (const Item& item : menu.items) {
            if (item.name == nullptr) {
                shown->addSeparator();
                continue;
            }
            QAction* action = shown->addAction(item.text);
            action->setObjectName(item.name);
            connect(action, &QAction::triggered, this, item.handler);
        }
    }
    QAction* quit = findChild<QAction*>("Konec1");
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
    quit->setShortcutContext(Qt::ApplicationShortcut);
    findChild<QAction*>("Npovda1")->setShortcut(QKeySequence::HelpContents); // F1
    // F10 opens the first menu, and Alt alone goes to the menu bar, as on every desktop.
    auto* openMenus = new QAction(this);
    openMenus->setShortcut(Qt::Key_F10);
    connect(openMenus, &QAction::triggered, this,
            [this] { menuBar()->setActiveAction(menuBar()->actions().constFirst()); });
    addAction(openMenus);
    windowStyle_ = new WindowStyle(this);
    menuBar()->setStyle(windowStyle_);
    for (QAbstractButton* button : findChildren<QAbstractButton*>()) {
        button->setStyle(windowStyle_);
    }
}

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
