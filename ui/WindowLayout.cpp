// The main window's layout: its halves, toolbar and menus, built once at its start.

#include "morvex_u.h"

#include "Icons.h"
#include "RunReports.h"
#include "WindowStyle.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QPainter>
#include <QProxyStyle>
#include <QScrollArea>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOption>
#include <QVBoxLayout>
#include <span>

namespace morvex {

namespace {

// Builds the widget tree in code: widgets are created without a parent, named, and handed to
// layouts, which give them their parent and so their owner. The constructor drives it in a fixed
// order: toolbar, input half and output half, both through CreateHalf and a table of encodings,
// then the objects that carry a run's reports to the window, then menus and connections. Later
// steps lean on earlier ones: the progress display takes the gauges the toolbar creates, and
// CreateMenus styles the buttons it finds already in the window.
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
// The first row counts twice: CreateHalf opens the pane in its encoding, and CreateOutputHalf
// checks its button at the start. Another row moved to the top changes both.
constexpr EncodingButton kTargetButtons[] = {
    {"RadioButton4", Encoding::W},   {"RadioButton5", Encoding::L},
    {"RadioButton6", Encoding::I},   {"RadioButton7", Encoding::K},
    {"RadioButton11", Encoding::K8}, {"RadioButton17", Encoding::M},
    {"RadioButton12", Encoding::US}, {"RadioButton21", Encoding::U},
};

// The parts of one half of the window, which the two halves share.
struct HalfParts {
    // None of these pointers owns what it points to. The half has no parent until the splitter
    // takes it in; from then on the window's tree deletes it with its contents.
    QGroupBox* half;
    TextPane* pane;
    QVBoxLayout* encodings; // the encoding group's buttons, for more below them
    QVBoxLayout* commands;  // the pane's buttons, for more below them
    QVBoxLayout* modes;     // the red frame of modes
};

// The palette alone would leave the parent's background showing: a child widget paints its own
// Window colour once autoFillBackground is on.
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
    // Names come in pairs, object name then caption, except the pane's, which has no caption:
    // frame 2 and 3, pane 4, encoding group 5 and 6, buttons 7 and 8, modes 9 and 10. The span's
    // fixed extent makes a table of another length a compile error.
    HalfParts parts{};
    parts.half = Named<QGroupBox>(names[0], names[1]);
    auto* half = new QVBoxLayout(parts.half);
    auto* frame = Named<QGroupBox>(names[2], names[3]);
    // The pane starts in the encoding of the table's first row, so the table must not be empty.
    parts.pane = Named<TextPane>(names[4], encodings.front().encoding);
    parts.pane->setLineWrapMode(QPlainTextEdit::NoWrap);
    parts.pane->setTabChangesFocus(true); // Ctrl+Tab inserts a tab (eventFilter)
    (new QVBoxLayout(frame))->addWidget(parts.pane);
    half->addWidget(frame, 1);

    // This layout has no widget yet. What is put in it gets its parent when half->addLayout takes
    // the layout in below.
    auto* below = new QHBoxLayout;
    auto* group = Named<QGroupBox>(names[5], names[6]);
    parts.encodings = new QVBoxLayout(group);
    // The group keeps one encoding chosen at a time. It is no widget and sits in no layout, so it
    // needs an owner of its own to delete it.
    auto* exclusive = new QButtonGroup(owner);
    for (const EncodingButton& button : encodings) {
        const std::string_view caption = Describe(button.encoding).caption;
        // The caption is a string_view, which need not end in a null, so its length is passed
        // along.
        auto* radio = Named<QRadioButton>(
            button.name, QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())));
        exclusive->addButton(radio);
        parts.encodings->addWidget(radio);
        // The list keeps the table's order, which CreateOutputHalf relies on when it takes the
        // front button for W.
        buttons.emplace_back(radio, button.encoding);
        // The pane shows its bytes in the encoding its group selects.
        QObject::connect(radio, &QRadioButton::toggled, parts.pane,
                         [pane = parts.pane, encoding = button.encoding](bool checked) {
                             // A switch raises toggled twice: from W to L, W's button reports
                             // false and L's true, and the pane must change once, for the true.
                             // ShowIn returns at once when the pane already has that encoding. The
                             // pane is the connection's context, so the connection ends with it.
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
    // Keeps the buttons and the red frame at the top when the encoding group beside them is
    // taller.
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
    // Handle 1 lies between the two halves and exists once both are added; handle 0, before the
    // first half, stays hidden.
    QSplitterHandle* handle = splitter->handle(1);
    QPalette teal = handle->palette();
    teal.setColor(QPalette::Window, QColor(0, 128, 128));
    handle->setPalette(teal);
    handle->setAutoFillBackground(true);
    layout->addWidget(splitter, 1);
    auto* scroll = Named<QScrollArea>("ScrollArea");
    scroll->setFrameShape(QFrame::NoFrame);
    // Without this the content would keep its own size instead of following the window, and would
    // not fill a larger one.
    scroll->setWidgetResizable(true);
    scroll->setWidget(content_);
    setCentralWidget(scroll);

    StatusBar1 = Named<QLabel>("StatusBar1");
    statusBar()->addWidget(StatusBar1, 1);
    // The chain is built from its far end, since each object keeps a reference to the one before:
    // Conversion reports to queuedProgress_, which posts to this window's thread, where progress_
    // shows it. The gauges and the status label are dereferenced here, so the toolbar and
    // StatusBar1 must exist by now.
    progress_ = std::make_unique<WindowProgress>(*this, *StatusBar1, *Gauge1, *Gauge2, kCaption);
    queuedProgress_ = std::make_unique<QueuedProgress>(*this, *progress_);
    conversion_ = std::make_unique<Conversion>(*queuedProgress_);
    reports_ = std::make_unique<RunReports>(*this);
    // The same arrangement for what happens to files: the observer posts each report, and reports_
    // receives it on the window's thread.
    queuedReports_ = std::make_unique<QueuedObserver>(*this, *reports_);
    // Must follow setCentralWidget: it gives the window's style to the buttons found among the
    // window's children, and the halves and toolbar become that there.
    CreateMenus();
    // The starting choices were made while the halves were built, so connections made from here on
    // do not hear of them.
    ConnectCommands();
    ConnectKeysAndFocus();
    // The window asks for no more room than a small screen has: a compositor that
    // maximizes it to less than the content's size would end the program otherwise
    // (Wayland's rule), and a window manager would refuse to maximize it. The content
    // shrinks to the room it is given instead (resizeEvent).
    setMinimumSize(320, 240);
    FormCreate();
}

TForm1::~TForm1() {
    // A run still reports through the queued objects, which are members, so it has to end before
    // they are destroyed. Closing the window during a run therefore waits for that run.
    if (worker_.joinable()) {
        worker_.join(); // its last reports go unshown with the window
    }
}

void TForm1::CreateToolbar(QWidget* panel) {
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    struct Tool {
        // A row names the member to fill and the method to call by pointers to members, so the
        // loop below creates, connects and stores a button without a case for each tool.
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
    // A hidden widget takes no room in the row, so Gauge1 has the space until this one is shown.
    Gauge2->hide();
    row->addWidget(Gauge2);
}

namespace {

// A pane's command button with its picture and hint.
QPushButton* PictureButton(const char* name, const QString& caption, const QString& hint,
                           QStyle::StandardPixmap picture, QLayout* layout) {
    auto* button = Named<QPushButton>(name, caption);
    // The button has no parent yet and the window's own style is set later, in CreateMenus, so the
    // picture comes from the application's style.
    button->setIcon(button->style()->standardIcon(picture));
    button->setToolTip(hint);
    layout->addWidget(button);
    return button;
}

// Returns the widget it placed, so that creating it, placing it and storing it in a member fit in
// one statement.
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
    // The cast is unchecked: it holds because CreateHalf gives a half a QVBoxLayout. The row lands
    // at the bottom because callers add it after CreateHalf has filled the half.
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
    // The check box is not in the encodings' button group, so it can be on together with whichever
    // encoding is chosen.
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
    // Starts unchecked, in step with the NoWrap that CreateHalf gave the pane.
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
    // The window starts in the mode that reads from the input pane; RadioButton15 is its
    // counterpart in the output half, and the two starting choices must agree.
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
    // Raises toggled, but the pane was opened in W already, so ShowIn has nothing to do.
    targetButtons_.front().first->setChecked(true); // WINDOWS 1250
    parts.encodings->addStretch();

    QVBoxLayout* commands = parts.commands;
    // The Alt letters here (I, A, M, K) differ from the input half's (N, Z, O, S, T) and from P on
    // BitBtn1. A letter used twice would be ambiguous, and Alt with it would no longer press a
    // button directly.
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
        // Disabling stops the user's clicks, not setChecked, so code can still move the choice.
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
            // An empty item, {}, has a null name, text and handler, so it has to be dealt with
            // before the text and handler are used.
            if (item.name == nullptr) {
                shown->addSeparator();
                continue;
            }
            QAction* action = shown->addAction(item.text);
            action->setObjectName(item.name);
            connect(action, &QAction::triggered, this, item.handler);
        }
    }
    // Looked up by the object name set in the loop above. A name changed in the table must be
    // changed here too, or findChild returns null; the same goes for "Npovda1".
    QAction* quit = findChild<QAction*>("Konec1");
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
    // Makes the shortcut work from the program's other windows too, not just while this one is
    // active.
    quit->setShortcutContext(Qt::ApplicationShortcut);
    findChild<QAction*>("Npovda1")->setShortcut(QKeySequence::HelpContents); // F1
    // F10 opens the first menu, and Alt alone goes to the menu bar, as on every desktop.
    auto* openMenus = new QAction(this);
    openMenus->setShortcut(Qt::Key_F10);
    connect(openMenus, &QAction::triggered, this,
            [this] { menuBar()->setActiveAction(menuBar()->actions().constFirst()); });
    // This action is in no menu, and a shortcut works once its action belongs to a widget, so the
    // window itself takes it.
    addAction(openMenus);
    // setStyle does not take ownership, so the window is the style's parent and deletes it.
    // ScaleContent passes its scale on to the style once this pointer is set.
    windowStyle_ = new WindowStyle(this);
    menuBar()->setStyle(windowStyle_);
    // A style set on a widget does not pass to its children, so the buttons get it one by one. A
    // button created after this loop would keep the application's style.
    for (QAbstractButton* button : findChildren<QAbstractButton*>()) {
        button->setStyle(windowStyle_);
    }
}

} // namespace morvex
