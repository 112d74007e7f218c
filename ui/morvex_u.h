#pragma once

#include "DesktopServices.h"
#include "Gauges.h"
#include "about_u.h"
#include "jobs/Conversion.h"
#include "jobs/FileJob.h"
#include "jobs/RunObserver.h"
#include "jobs/ThreeParameterRun.h"

#include <QButtonGroup>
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
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace morvex {

// The main window: the two panes, the encoding and mode groups, the path fields,
// the gauges and the commands behind them. It shows a running conversion's
// progress and what the runs report itself.
class TForm1 : public QMainWindow, public ProgressView, public RunObserver {
    Q_OBJECT
public:
    // `parameters` are the command-line parameters, the program's name left out, as
    // the bytes they were given.
    TForm1(DesktopServices& desktop, std::vector<std::string> parameters,
           QWidget* parent = nullptr);

    static constexpr const char* kCaption = kApplicationCaption;

    // False when the working folder could not be had; the program then ends.
    bool StartedUp() const { return startedUp_; }
    // True once the window has closed, which ends the program.
    bool Closed() const { return closed_; }
    // How the three-parameter run ended, once it has run.
    std::optional<ThreeParameterOutcome> CommandLineOutcome() const { return commandLineOutcome_; }

    // Values fixed at start-up.
    QString WorkDirectory;
    QString WorkFile1;
    QString WorkFile2;
    QString HelpIndexPath;
    int ZoomPercent = 100;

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
    QLabel* Label3;
    Gauge* Gauge1;
    Gauge* Gauge2;

    // Left half.
    QGroupBox* GroupBox1;
    QGroupBox* GroupBox3;
    QPlainTextEdit* Memo1;
    QGroupBox* GroupBox5;
    QRadioButton* RadioButton1;
    QRadioButton* RadioButton2;
    QRadioButton* RadioButton3;
    QRadioButton* RadioButton9;
    QRadioButton* RadioButton10;
    QRadioButton* RadioButton16;
    QRadioButton* RadioButton20;
    QCheckBox* CheckBox4;
    QGroupBox* GroupBox7;
    QRadioButton* RadioButton8;
    QRadioButton* RadioButton13;
    QRadioButton* RadioButton18;
    QGroupBox* GroupBox9;
    QPushButton* BitBtn8;
    QPushButton* BitBtn2;
    QPushButton* BitBtn3;
    QPushButton* BitBtn4;
    QPushButton* BitBtn9;
    QCheckBox* CheckBox1;
    QLabel* Label1;
    QLineEdit* Edit1;

    QSplitter* Splitter1;

    // Right half.
    QGroupBox* GroupBox2;
    QGroupBox* GroupBox4;
    QPlainTextEdit* Memo2;
    QGroupBox* GroupBox6;
    QRadioButton* RadioButton4;
    QRadioButton* RadioButton5;
    QRadioButton* RadioButton6;
    QRadioButton* RadioButton7;
    QRadioButton* RadioButton11;
    QRadioButton* RadioButton17;
    QRadioButton* RadioButton12;
    QRadioButton* RadioButton21;
    QGroupBox* GroupBox8;
    QRadioButton* RadioButton14;
    QRadioButton* RadioButton15;
    QRadioButton* RadioButton19;
    QGroupBox* GroupBox10;
    QPushButton* BitBtn5;
    QPushButton* BitBtn6;
    QPushButton* BitBtn7;
    QPushButton* BitBtn10;
    QCheckBox* CheckBox2;
    QCheckBox* CheckBox3;
    QCheckBox* CheckBox5;
    QLabel* Label2;
    QLineEdit* Edit2;

    QLabel* StatusBar1;
    FileDialogState OpenDialog1;
    FileDialogState SaveDialog1;
    // The about box, made when it is first needed.
    TAboutBox& AboutBox();

    QAction* LinuxWin1;
    QAction* WinLinux1;
    QAction* Nov1;
    QAction* Poslat1;
    QAction* Konec1;
    QAction* Npovda1;
    QAction* Oprogramu1;
    QAction* Zvti1;
    QAction* Zmeni1;

public slots:
    void FormActivate();
    void Konec1Click();
    void SpeedButton5Click();
    void SpeedButton6Click();
    void BitBtn1Click();
    void RadioButton13Click();
    void RadioButton8Click();
    void RadioButton18Click();
    void LinuxWin1Click();
    void WinLinux1Click();

    // Pane commands.
    void BitBtn8Click();
    void BitBtn2Click();
    void BitBtn5Click();
    void BitBtn3Click();
    void BitBtn6Click();
    void BitBtn4Click();
    void BitBtn7Click();
    void BitBtn9Click();
    void BitBtn10Click();

    // Small menu commands.
    void Nov1Click();
    void Poslat1Click();
    void Npovda1Click();
    void Oprogramu1Click();

public:
    // Progress of a running conversion.
    void ShowStatus(std::string_view text) override;
    void SetFileGauge(int percent) override;
    void SetTotalGauge(int percent) override;
    void SetTitle(std::string_view title) override;
    void RestoreTitle() override;

    // Started with one parameter, a file: loads it into the input pane as "Načti"
    // would, its name in "Zdroj:".
    void OpenFile(const std::string& name);

    // What a run reports.
    void DirectoryRunStarted() override;
    void Converting(const std::string& source, const std::string& target) override;
    void Detected(const std::string& file, const Detection& detection) override;
    void Refused(Refusal refusal, const std::string& file) override;
    void Failed(const FileError& error) override;

    // A pane's lines as it displays them: with word wrap on, a wrapped line counts as
    // several. A final line break adds no empty line; an empty pane has none.
    static QStringList DisplayedLines(const QPlainTextEdit* pane);
    // The pane's text as a file: its lines as displayed, joined by CR LF. With word wrap
    // off, text loaded from a file comes back as the same bytes.
    static std::string PaneBytes(const QPlainTextEdit* pane);

    // The content's scale: start-up scaling and zoom steps multiplied.
    double ContentScale() const { return scale_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateToolbar(QWidget* panel);
    QGroupBox* CreateInputHalf();
    QGroupBox* CreateOutputHalf();
    void CreateMenus();
    void ConnectPaneCommands();
    void FormCreate();
    // The private working folder that the panes' conversion needs.
    bool WorkFolderReady() const;
    void WarnNoWorkFolder();
    static QString HelpPagePath();
    void ScaleContent(double multiplier, double divisor);
    // Whether the whole window, every control whole, fits the screen's free area.
    bool FitsScreen();
    // Scales the content down until the window fits the screen.
    void FitContentToScreen();
    static constexpr int kPaneLines = 5;
    bool FormCloseQuery();

    // The three-parameter mode.
    void RunCommandLine();
    DbaseOptions WindowDbaseOptions() const;

    // The buttons of the two encoding groups, with the encoding each stands for.
    std::vector<std::pair<QRadioButton*, Encoding>> SourceButtons() const;
    std::vector<std::pair<QRadioButton*, Encoding>> TargetButtons() const;
    static std::optional<Encoding>
    CheckedEncoding(const std::vector<std::pair<QRadioButton*, Encoding>>& buttons);

    // The Convert action and its parts.
    RunRequest WindowRequest() const;
    void ReadWindowConversion();
    void DetectSourceEncoding(const QString& fileName);
    void ConvertPane();
    void FinalReset(const QString& keptTitle);
    // Shows the failure a run reported, if any; true when there was one.
    bool ShowFailure();
    void RunLineEndCommand(WriteOutcome (*convert)(const std::string&, const std::string&));
    void SavePane(const QPlainTextEdit* pane);
    void LoadInputPane(const std::string& name);
    // Every line as displayed, the empty one after a final line break included.
    static QStringList LinesAsShown(const QPlainTextEdit* pane);
    void PrintPane();
    // Flips a "Wordwrap" box, which its pane's wrap follows.
    void FlipWordWrap(QCheckBox* box);
    // The mouse on a "Wordwrap" box; true when the event is handled here.
    bool WordWrapMouseEvent(QCheckBox* box, QEvent* event);

    // Runs a command unless another conversion is running; shows a file error that
    // ends it in an error box after closing the job's files.
    void RunExclusive(const std::function<void()>& command);
    // Runs a command and shows an error that ends it in an error box.
    void Guarded(const std::function<void()>& command);
    void Refuse(MessageKind kind, const QString& text);

    DesktopServices& desktop_;
    TAboutBox* aboutBox_ = nullptr;
    std::vector<std::string> parameters_;
    Conversion conversion_{*this};
    bool startedUp_ = true;
    bool closed_ = false;
    bool busy_ = false;
    QString failure_; // the failure a run reported, until it is shown
    std::optional<ThreeParameterOutcome> commandLineOutcome_;
    double scale_ = 1.0;
    bool fitted_ = false; // the content has been fitted to the screen, at the first show
};

} // namespace morvex
