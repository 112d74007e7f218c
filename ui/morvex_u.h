#pragma once

#include "DesktopServices.h"
#include "Gauges.h"
#include "LocalFiles.h"
#include "QueuedReports.h"
#include "TextPane.h"
#include "WindowProgress.h"
#include "about_u.h"
#include "jobs/Conversion.h"
#include "jobs/FileJob.h"
#include "jobs/LineEndJob.h"
#include "jobs/RunObserver.h"
#include "jobs/ThreeParameterRun.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QStringList>
#include <QToolButton>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace morvex {

class WindowStyle;

// The main window: the two panes, the encoding and mode groups, the path fields,
// the gauges and the commands behind them.
//
// Its controls keep their fixed names (tests and the help page know them by these);
// what each is:
//
//   toolbar      SpeedButton5 "Zvětši", SpeedButton6 "Zmenši", SpeedButton2 "Vytvořit
//                soubor", SpeedButton1 "Poslat", SpeedButton8 Linux-Win, SpeedButton9
//                Win-Linux, SpeedButton4 "Pomoc", SpeedButton3 "Ukončení programu";
//                BitBtn1 "&Převeď--->" (Convert, the default button); Gauge1 the file
//                gauge, Gauge2 the total gauge "Celkem" (shown in a directory run)
//   input half   GroupBox1 "Vstupy"; Memo1 the input pane in GroupBox3
//                GroupBox5 "Zdroj je kódován": one button per source encoding
//                (kSourceButtons) and CheckBox4 "Autodetekce"
//                GroupBox9 "Vstup. okno": BitBtn8 "&Načti", BitBtn2 "&Zapiš", BitBtn3
//                "&Označ", BitBtn4 "&Smaž", BitBtn9 "&Tisk", CheckBox1 "Wordwrap"
//                GroupBox7 "Vstup z": RadioButton8 "Soubor", RadioButton13 "Vst. okno",
//                RadioButton18 "Adresář"; Edit1 "Zdroj:" (Label1)
//   output half  GroupBox2 "Výstupy"; Memo2 the output pane in GroupBox4
//                GroupBox6 "Cíl má být kódován": one button per target (kTargetButtons)
//                GroupBox10 "Výstupní okno": BitBtn5 "Zap&iš", BitBtn6 "Ozn&ač", BitBtn7
//                "S&maž", BitBtn10 "Tis&k", CheckBox2 "Wordwrap", CheckBox3 "zruš
//                index", CheckBox5 "html, PHP"
//                GroupBox8 "Výstup do": RadioButton14 "Soubor", RadioButton15 "Výst.
//                okno", RadioButton19 "Adresář" (they follow the input's mode)
//                Edit2 "Cíl:" (Label2)
//   menus        Soubor: Nov1, Poslat1, Konec1; Nástroje: LinuxWin1, WinLinux1, Zvti1,
//                Zmeni1; Pomoc: Npovda1, Oprogramu1
//   StatusBar1   the status text
class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    // The help page: beside the program, as in the build tree, or where the
    // installation keeps it.
    static QString HelpPagePath();
    // `parameters` are the command-line parameters, the program's name left out, as
    // the bytes they were given.
    TForm1(DesktopServices& desktop, std::vector<std::string> parameters,
           QWidget* parent = nullptr);
    ~TForm1() override;

    static constexpr const char* kCaption = kApplicationCaption;

    // False when the working folder could not be had; the program then ends.
    bool StartedUp() const { return startedUp_; }
    // True once the window has closed, which ends the program.
    bool Closed() const { return closed_; }
    // True while a conversion runs on the worker thread.
    bool Running() const { return busy_; }
    // Handles the window's events until the conversion running, if any, has ended.
    void WaitForRun();
    // How the three-parameter run ended, once it has run.
    std::optional<ThreeParameterOutcome> CommandLineOutcome() const { return commandLineOutcome_; }

    // Values fixed at start-up: the pane conversion's working files and the help page.
    const QString& WorkFile1() const { return workFile1_; }
    const QString& WorkFile2() const { return workFile2_; }
    const QString& HelpIndexPath() const { return helpIndexPath_; }

    // The smallest text the window fits itself to, in the platform's points (which the
    // platform scales itself): what does not fit at it scrolls.
    static constexpr double kReadableFontPoints = 9.0;
    // The content's scale: start-up scaling and zoom steps multiplied.
    double ContentScale() const { return scale_; }
    int ZoomPercent() const { return zoomPercent_; }
    // The window's size and place and the border between the halves as the last
    // session left them.
    void RestoreSettings();

    // The about box, made when it is first needed.
    TAboutBox& AboutBox();

    // The window becomes active: runs the three-parameter mode once, if started so.
    void FormActivate();
    // Started with one parameter, a file: loads it into the input pane as "Načti"
    // would, its name in "Zdroj:".
    void OpenFile(const std::string& name);

    // A pane's lines as it displays them: with word wrap on, a wrapped line counts as
    // several. A final line break adds no empty line; an empty pane has none.
    static QStringList DisplayedLines(const QPlainTextEdit* pane);
    // The pane's text as a file: its lines as displayed, in its encoding, joined by its
    // line end. With word wrap off, text loaded from a file comes back as the same bytes.
    static std::string PaneBytes(const TextPane* pane);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    class RunReports;
    friend class RunReports;
    enum class InputMode { File, Pane, Directory };

    // Building the window (morvex_u.cpp).
    void CreateToolbar(QWidget* panel);
    QGroupBox* CreateInputHalf();
    QGroupBox* CreateOutputHalf();
    void CreateMenus();
    void ConnectCommands();
    // What the keyboard, the mouse's other buttons and screen readers reach.
    void ConnectKeysAndFocus();
    void FormCreate();
    // The private working folder that the panes' conversion needs.
    bool WorkFolderReady() const;
    void WarnNoWorkFolder();
    // The settings store (an INI file in the user's configuration folder).
    static QString SettingsPath();
    void StoreSettings();

    // Screen scaling (ScreenScaling.cpp).
    static double ReadableScale(); // kReadableFontPoints as a scale of the content
    void ScaleContent(double multiplier, double divisor);
    // The screen's free area less a window manager's title bar (no limit without a
    // screen).
    QSize ScreenRoom() const;
    // Whether every control fits whole in `room` without scrolling: at its least
    // height, or at the height it asks for.
    enum class Heights { Least, Preferred };
    bool Fits(QSize room, Heights heights = Heights::Least);
    // Scales the content down until every control fits whole in `room`, but not below
    // readable text: what does not fit then scrolls.
    void ShrinkToFit(QSize room);
    // The content fitted to the screen, at the first show.
    void FitContentToScreen();
    // The content fitted to the window as the platform sized it (a compositor's
    // maximized size, which a panel may make smaller than the screen's free area says).
    void FitContentToWindow();
    void SpeedButton5Click();
    void SpeedButton6Click();
    static constexpr int kPaneLines = 5;
    // Fitting the content to a height, each pane takes this share of it: the text is
    // what the window is for (ShrinkToFit).
    static constexpr int kPaneSharePercent = 40;
    // The panes' least height: a few lines, and their share where they keep it.
    void SetPaneFloor(const QFontMetrics& metrics);

    // The Convert action, the three-parameter mode and the line ends (ConvertAction.cpp).
    void BitBtn1Click();
    void RadioButton13Click();
    void RadioButton8Click();
    void RadioButton18Click();
    void LinuxWin1Click();
    void WinLinux1Click();
    void RunCommandLine();
    InputMode ChosenInputMode() const;
    // Checks the input mode's button and the output button that goes with it.
    void SetInputMode(InputMode mode);
    bool DetectionOn() const { return CheckBox4->isChecked(); }
    std::optional<Encoding> ChosenSource() const;
    std::optional<Encoding> ChosenTarget() const;
    // The output goes into a file or a folder, not the output pane.
    bool OutputToFiles() const;
    // "html, PHP": documents converted into UTF-8 declare it.
    bool CharsetRewritten() const;
    // "zruš index": a dBASE table's index flag is cleared.
    bool DbaseIndexCleared() const;
    void ChooseSource(Encoding encoding);
    DbaseOptions WindowDbaseOptions() const;
    RunRequest WindowRequest() const;
    // The pair chosen in the window; 0, told as refused, where it has no conversion.
    int WindowConversionNumber();
    void DetectSourceEncoding(const QString& fileName);
    // A run's two halves: what the worker thread does, and what the window does after.
    struct Run {
        std::function<void()> work;
        std::function<void()> then;
        // Shown in the status line once the run has ended: what it could not convert.
        std::shared_ptr<std::string> note = std::make_shared<std::string>();
    };
    // The pane conversion: the input pane goes into WorkFile1 and is detected here, the
    // worker converts it, the output pane shows it after. No work: nothing to convert.
    Run PreparePaneRun();
    void FinalReset(const QString& keptTitle);
    // After a run: the boxes of what it passed over or failed at, then the window reset
    // and its status line saying what the run did (`files`: a file or folder run) and
    // the `note` of the pane, or of the first file not converted whole.
    void ReportRun(const RunOutcome& outcome, const QString& keptTitle, bool files,
                   std::string& note);
    // Tells, in one message, which binary files the last run passed over.
    void TellBinariesPassedOver();
    // Shows the failure a run reported, with how many files it left untried; false
    // when there was none.
    bool ShowFailure(int notTried = 0);
    void RunLineEndCommand(WriteOutcome (*convert)(const std::string&, const std::string&));

    // Pane and small menu commands (PaneCommands.cpp).
    void BitBtn8Click();
    void BitBtn2Click();
    void BitBtn5Click();
    void BitBtn3Click();
    void BitBtn6Click();
    void BitBtn4Click();
    void BitBtn7Click();
    void BitBtn9Click();
    void BitBtn10Click();
    void Nov1Click();
    void Poslat1Click();
    void Npovda1Click();
    void Oprogramu1Click();
    void Konec1Click();
    // True when the pane's text was written to the file chosen.
    bool SavePane(TextPane* pane);
    // Asks about each pane that holds text no file holds: true when the window may
    // close (saved or thrown away), false when the user keeps it open.
    bool UnsavedTextSettled();
    // A file of which a pane holds only the start: saving the pane over it would cut
    // it, and is asked first.
    struct PartialFile {
        FileIdentity identity;
        QString name;
    };
    std::vector<PartialFile>& PartsIn(const TextPane* pane) {
        return pane == Memo1 ? memo1Parts_ : memo2Parts_;
    }
    void LoadInputPane(const std::string& name);
    // The save dialog opens next in the folder of the file `name`.
    void SaveIntoFolderOf(const std::string& name);
    // The encoding a file loaded into the input pane shows in, from its first bytes:
    // the one detection finds when "Autodetekce" is on, else the selected source.
    Encoding LoadedEncoding(std::string_view bytes, bool textGoesOn) const;
    // Shows OpenDialog1 under `title` for this use alone; true when a name was chosen.
    bool RunOpenDialogTitled(const QString& title);
    // Every line as displayed, the empty one after a final line break included.
    static QStringList LinesAsShown(const QPlainTextEdit* pane);
    void PrintPane(const QPlainTextEdit* pane);
    // The mouse on a "Wordwrap" box; true when the event is handled here.
    bool WordWrapMouseEvent(QCheckBox* box, QEvent* event);

    // Runs `run.work` on the worker thread, unless a run is on; the commands that touch
    // panes or files wait meanwhile. Its reports reach the window as events, and
    // `run.then` follows on this thread, unless the work failed: its error is shown.
    void StartRun(Run run);
    void RunEnded(const QString& error, const std::function<void()>& then);
    void EnableCommands(bool enabled);
    // Runs a command and shows an error that ends it in an error box.
    void Guarded(const std::function<void()>& command);
    void Refuse(MessageKind kind, const QString& text);

    QWidget* content_; // everything between the menu bar and the status bar
    // Toolbar.
    QToolButton* SpeedButton5;
    QToolButton* SpeedButton6;
    QToolButton* SpeedButton2;
    QToolButton* SpeedButton1;
    QToolButton* SpeedButton8;
    QToolButton* SpeedButton9;
    QToolButton* SpeedButton4;
    QToolButton* SpeedButton3;
    QPushButton* BitBtn1;
    Gauge* Gauge1;
    Gauge* Gauge2;
    // Input half.
    TextPane* Memo1;
    QCheckBox* CheckBox4;
    QPushButton* BitBtn8;
    QPushButton* BitBtn2;
    QPushButton* BitBtn3;
    QPushButton* BitBtn4;
    QPushButton* BitBtn9;
    QCheckBox* CheckBox1;
    QRadioButton* RadioButton8;
    QRadioButton* RadioButton13;
    QRadioButton* RadioButton18;
    QLineEdit* Edit1;
    // Output half.
    TextPane* Memo2;
    QPushButton* BitBtn5;
    QPushButton* BitBtn6;
    QPushButton* BitBtn7;
    QPushButton* BitBtn10;
    QCheckBox* CheckBox2;
    QCheckBox* CheckBox3;
    QCheckBox* CheckBox5;
    QRadioButton* RadioButton14;
    QRadioButton* RadioButton15;
    QRadioButton* RadioButton19;
    QLineEdit* Edit2;
    QLabel* StatusBar1;
    // The buttons of the two encoding groups, with the encoding each stands for.
    std::vector<std::pair<QRadioButton*, Encoding>> sourceButtons_;
    std::vector<std::pair<QRadioButton*, Encoding>> targetButtons_;
    std::vector<PartialFile> memo1Parts_;
    std::vector<PartialFile> memo2Parts_;

    FileDialogState OpenDialog1;
    FileDialogState SaveDialog1;

    DesktopServices& desktop_;
    TAboutBox* aboutBox_ = nullptr;
    std::vector<std::string> parameters_;
    QString workDirectory_;
    QString workFile1_;
    QString workFile2_;
    QString helpIndexPath_;
    std::unique_ptr<WindowProgress> progress_;
    std::unique_ptr<RunReports> reports_;
    std::unique_ptr<QueuedProgress> queuedProgress_;
    std::unique_ptr<QueuedObserver> queuedReports_;
    std::unique_ptr<Conversion> conversion_; // used by the worker thread
    std::thread worker_;
    bool closeWanted_ = false; // a close waits for the run to end
    // Refusals a run reported, shown when it has ended.
    std::vector<std::pair<MessageKind, QString>> heldMessages_;
    bool startedUp_ = true;
    bool closed_ = false;
    bool busy_ = false;
    InputMode modeBeforeDialog_ = InputMode::Pane; // for a Cancel in the file dialogs
    std::optional<ThreeParameterOutcome> commandLineOutcome_;
    double scale_ = 1.0;
    WindowStyle* windowStyle_ = nullptr; // owned by the window
    int zoomPercent_ = 100;              // +5 a step in, -5 a step out
    bool fitted_ = false;         // the content has been fitted to the screen, at the first show
    bool fitPending_ = false;     // a fit to the window's new size waits in the event loop
    int paneShare_ = 0;           // the panes' share of the fitted height, in pixels, if kept
    double leastScale_ = 1.0;     // the start-up scale of a screen 800 pixels wide
    bool platformScaled_ = false; // the desktop scales: 120 dpi or more, or 2 pixels a pixel
};

} // namespace morvex
