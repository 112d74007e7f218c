// The Convert action in its three modes, the input-mode choices, detection of the
// source encoding, what the runs report, and the two line-end commands.

#include "LocalFiles.h"
#include "RunReports.h"
#include "WindowMessages.h"
#include "jobs/ConversionCodes.h"
#include "jobs/HtmlCharset.h"
#include "jobs/InPlaceRun.h"
#include "jobs/LineEndJob.h"
#include "morvex_u.h"
#include "tools/Tools.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <memory>

namespace morvex {

namespace {

QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// "1 soubor", "3 soubory", "5 souborů".
QString Files(int count) {
    const char* word = count == 1 ? "soubor" : count >= 2 && count <= 4 ? "soubory" : "souborů";
    return QString("%1 %2").arg(count).arg(word);
}

// What a file or folder run did, for the status line: "Převedeno: 12 souborů, beze
// změny 3, přeskočeno 2 (binární)".
QString RunSummary(const RunOutcome& outcome, const std::map<Skip, int>& skipped) {
    QString summary = "Převedeno: " + Files(outcome.converted);
    if (outcome.unchanged > 0) {
        summary += QString(", beze změny %1").arg(outcome.unchanged);
    }
    static constexpr std::pair<Skip, const char*> kWhy[] = {
        {Skip::Binary, "binární"},
        {Skip::Empty, "prázdné"},
        {Skip::NotRegular, "odkazy a zvláštní soubory"},
        {Skip::BackupFile, "zálohy"},
        {Skip::Subfolder, "podsložky"},
        {Skip::Leftover, "zbytky přerušeného převodu"},
        {Skip::DbaseIntoUtf8, "tabulky dBASE"},
    };
    QStringList why;
    int passedOver = 0;
    for (const auto& [reason, words] : kWhy) {
        if (const auto found = skipped.find(reason); found != skipped.end()) {
            why << QString("%1 %2").arg(words).arg(found->second);
            passedOver += found->second;
        }
    }
    if (passedOver > 0) {
        // One reason needs no second count.
        const QString reasons = why.size() == 1 ? why.front().section(' ', 0, -2) : why.join(", ");
        summary += QString(", přeskočeno %1 (%2)").arg(passedOver).arg(reasons);
    }
    if (outcome.refused > 0) {
        summary += QString(", odmítnuto %1").arg(outcome.refused);
    }
    return summary;
}

} // namespace

void TForm1::StartRun(Run run) {
    busy_ = true;
    EnableCommands(false);
    queuedProgress_->Reset();
    worker_ = std::thread([this, work = std::move(run.work), then = std::move(run.then)] {
        QString error;
        try {
            if (work) {
                work();
            }
        } catch (const std::exception& failure) {
            error = QString::fromLocal8Bit(failure.what());
        }
        // After every report the work made: they are events before this one.
        QMetaObject::invokeMethod(
            this, [this, error, then] { RunEnded(error, then); }, Qt::QueuedConnection);
    });
}

void TForm1::RunEnded(const QString& error, const std::function<void()>& then) {
    worker_.join();
    busy_ = false;
    progress_->ReleaseStatus();
    EnableCommands(true);
    for (const auto& [kind, text] : std::exchange(heldMessages_, {})) {
        Refuse(kind, text);
    }
    if (!error.isEmpty()) {
        desktop_.ShowMessage(this, MessageKind::Error, error);
    } else if (then) {
        Guarded(then);
    }
    if (std::exchange(closeWanted_, false)) {
        close(); // which may still be refused, for text no file holds
    }
}

void TForm1::WaitForRun() {
    while (busy_) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

void TForm1::EnableCommands(bool enabled) {
    // What touches the panes, the files or the choices a run reads; zoom, help, the
    // about box and sending the input pane stay.
    for (QWidget* command :
         std::initializer_list<QWidget*>{BitBtn1, BitBtn8, BitBtn2, BitBtn5, BitBtn4, BitBtn7,
                                         SpeedButton2, SpeedButton8, SpeedButton9, Edit1, Edit2}) {
        command->setEnabled(enabled);
    }
    for (const char* group : {"GroupBox5", "GroupBox6", "GroupBox7", "GroupBox8"}) {
        findChild<QWidget*>(group)->setEnabled(enabled);
    }
    for (const char* action : {"Nov1", "LinuxWin1", "WinLinux1"}) {
        findChild<QAction*>(action)->setEnabled(enabled);
    }
    Memo2->setReadOnly(!enabled); // the run's output will replace its text
}

void TForm1::Refuse(MessageKind kind, const QString& text) {
    if (busy_) {
        heldMessages_.emplace_back(kind, text); // a box would let the run's end in
        return;
    }
    desktop_.Beep();
    desktop_.ShowMessage(this, kind, text);
}

void TForm1::RadioButton13Click() {
    RadioButton13->setChecked(true);
    RadioButton15->setChecked(true);
}

void TForm1::RadioButton8Click() {
    RadioButton14->setChecked(true);
    if (RadioButton8->isChecked()) {
        OpenDialog1.title = "Zadejte soubor pro převod";
        // Cancel leaves the window as it was: the mode and the name chosen before.
        if (!desktop_.RunOpenDialog(this, OpenDialog1) || OpenDialog1.fileName.isEmpty()) {
            SetInputMode(modeBeforeDialog_);
            return;
        }
        Edit2->setText(OpenDialog1.fileName);
        BitBtn1->setFocus(); // Enter converts what was chosen
    }
}

void TForm1::RadioButton18Click() {
    RadioButton19->setChecked(true);
    OpenDialog1.title = "Výběr adresáře";
    // Cancel leaves the window as it was: no folder, so nothing to convert.
    if (!desktop_.RunOpenDialog(this, OpenDialog1) || OpenDialog1.fileName.isEmpty()) {
        SetInputMode(modeBeforeDialog_);
        return;
    }
    Edit1->setText(QFileInfo(OpenDialog1.fileName).path() + "/*.*");
    BitBtn1->setFocus(); // Enter converts what was chosen
}

void TForm1::SetInputMode(InputMode mode) {
    switch (mode) {
    case InputMode::Pane:
        RadioButton13->setChecked(true);
        RadioButton15->setChecked(true);
        break;
    case InputMode::File:
        RadioButton8->setChecked(true);
        RadioButton14->setChecked(true);
        break;
    case InputMode::Directory:
        RadioButton18->setChecked(true);
        RadioButton19->setChecked(true);
        break;
    }
}

TForm1::InputMode TForm1::ChosenInputMode() const {
    if (RadioButton8->isChecked()) {
        return InputMode::File;
    }
    return RadioButton18->isChecked() ? InputMode::Directory : InputMode::Pane;
}

namespace {

std::optional<Encoding>
CheckedEncoding(const std::vector<std::pair<QRadioButton*, Encoding>>& buttons) {
    for (const auto& [button, encoding] : buttons) {
        if (button->isChecked()) {
            return encoding;
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<Encoding> TForm1::ChosenSource() const {
    return CheckedEncoding(sourceButtons_);
}

std::optional<Encoding> TForm1::ChosenTarget() const {
    return CheckedEncoding(targetButtons_);
}

void TForm1::ChooseSource(Encoding encoding) {
    for (const auto& [button, stands] : sourceButtons_) {
        if (stands == encoding) {
            button->setChecked(true);
        }
    }
}

bool TForm1::OutputToFiles() const {
    return RadioButton14->isChecked() || RadioButton19->isChecked();
}

bool TForm1::CharsetRewritten() const {
    return CheckBox5->isChecked();
}

bool TForm1::DbaseIndexCleared() const {
    return CheckBox3->isChecked();
}

DbaseOptions TForm1::WindowDbaseOptions() const {
    return DbaseOptionsFor(ChosenTarget(), DbaseIndexCleared());
}

RunRequest TForm1::WindowRequest() const {
    return {.source = ChosenSource(),
            .target = ChosenTarget(),
            .detect = DetectionOn() && ChosenInputMode() != InputMode::Directory,
            .rewriteCharset = CharsetRewritten() && OutputToFiles(),
            .clearIndexFlag = DbaseIndexCleared(),
            .keepGoing = false};
}

int TForm1::WindowConversionNumber() {
    const RunRequest request = WindowRequest();
    const int number = request.source && request.target
                           ? FindConversionNumber(*request.source, *request.target)
                           : 0;
    if (number == 0) {
        reports_->Refused(Refusal::UndefinedPair, {});
    }
    return number;
}

void TForm1::RunReports::DirectoryRunStarted() {
    window_.Gauge2->setValue(0);
    window_.Gauge2->show();
}

void TForm1::RunReports::Converting(const std::string& source, const std::string& target) {
    window_.Edit1->setText(ShownName(source));
    window_.Edit2->setText(ShownName(target));
}

void TForm1::RunReports::Detected(const std::string& file, const Detection& detection) {
    if (!detection.opened) {
        window_.Refuse(MessageKind::Warning,
                       FromUtf8(CannotOpenForDetectionMessage(ShownName(file).toStdString())));
        return;
    }
    window_.progress_->ShowStatus(detection.status);
    if (!detection.choice) {
        window_.Refuse(MessageKind::Warning, FromUtf8(kNoEncodingFoundMessage));
        return;
    }
    window_.ChooseSource(*detection.choice);
    if (detection.confidence < kDefaultMinConfidence) {
        doubt = "kódování nejisté: " + std::string(Describe(*detection.choice).caption) +
                ", jistota " + std::to_string(detection.confidence) + " %";
    }
}

void TForm1::RunReports::Refused(Refusal refusal, const std::string& file) {
    switch (refusal) {
    case Refusal::BackupName:
        window_.Refuse(MessageKind::Information, FromUtf8(kSameNamesMessage));
        break;
    case Refusal::UndefinedPair:
        window_.Refuse(MessageKind::Information, FromUtf8(kUndefinedPairMessage));
        break;
    case Refusal::SameFile:
        window_.Refuse(MessageKind::Information, FromUtf8(kSameNameMessage));
        break;
    case Refusal::UnknownCode:
        window_.desktop_.OpenDocument(window_.helpIndexPath_);
        break;
    case Refusal::DbaseIntoUtf8:
        window_.Refuse(MessageKind::Error, FromUtf8(kDbaseIntoUtf8Message));
        break;
    case Refusal::BadDbase:
        window_.Refuse(MessageKind::Error, FromUtf8(kBadDbaseMessage));
        break;
    case Refusal::DeclarationCut:
        window_.Refuse(MessageKind::Warning,
                       QStringLiteral("\"%1\": %2")
                           .arg(QString::fromLocal8Bit(file), FromUtf8(kDeclarationCutMessage)));
        break;
    case Refusal::NotConvertible: // the window converts without --strict
    case Refusal::Uncertain:      // the window takes detection's choice, however sure
    case Refusal::MixedInto8Bit:  // the window reads a mixed text as UTF-8
        break;
    }
}

void TForm1::DetectSourceEncoding(const QString& fileName) {
    const std::string name = LocalName(fileName);
    reports_->Detected(name, DetectFileEncoding(name));
}

void TForm1::TellBinariesPassedOver() {
    QStringList binaries = std::exchange(reports_->binaries, {});
    if (binaries.isEmpty()) {
        return;
    }
    // A folder of pictures and programs could name hundreds: the first few tell enough.
    constexpr qsizetype kShown = 10;
    const qsizetype more = binaries.size() - kShown;
    if (more > 0) {
        binaries.resize(kShown);
        binaries.push_back(QString("... a %1 dalších").arg(more));
    }
    desktop_.ShowMessage(this, MessageKind::Information,
                         "Binární soubory se nepřevádějí:\n" + binaries.join('\n'));
}

bool TForm1::ShowFailure(int notTried) {
    if (reports_->failure.isEmpty()) {
        return false;
    }
    QString message = std::exchange(reports_->failure, QString());
    // The run ended at the failure: what it left untried is said with it.
    if (notTried == 1) {
        message += "\n\nDalší soubor zůstal nepřeveden.";
    } else if (notTried >= 2 && notTried <= 4) {
        message += QString("\n\nDalší %1 soubory zůstaly nepřevedeny.").arg(notTried);
    } else if (notTried >= 5) {
        message += QString("\n\nDalších %1 souborů zůstalo nepřevedeno.").arg(notTried);
    }
    desktop_.ShowMessage(this, MessageKind::Error, message);
    return true;
}

void TForm1::BitBtn1Click() {
    if (busy_) {
        return; // one conversion at a time: they share the job's files and buffers
    }
    const QString keptTitle = windowTitle();
    const InputMode mode = ChosenInputMode();
    if (mode == InputMode::File && Edit1->text() == Edit2->text()) {
        Refuse(MessageKind::Information, FromUtf8(kSameNamesMessage));
        return;
    }
    auto outcome = std::make_shared<RunOutcome>();
    Run run;
    if (mode == InputMode::File && RadioButton14->isChecked()) {
        run.work = [this, outcome, name = LocalName(Edit2->text()), request = WindowRequest()] {
            *outcome = RunInPlace(*conversion_, name, request, *queuedReports_);
        };
    } else if (mode == InputMode::Pane && RadioButton15->isChecked()) {
        bool prepared = false;
        Guarded([&] {
            run = PreparePaneRun();
            prepared = true;
        });
        if (!prepared) {
            return; // an error box has said why
        }
    } else if (mode == InputMode::Directory) {
        run.work = [this, outcome, name = LocalName(Edit1->text()), request = WindowRequest()] {
            *outcome = RunDirectory(*conversion_, name, request, *queuedReports_);
        };
    }
    const bool files = mode != InputMode::Pane;
    run.then = [this, outcome, keptTitle, files, shown = std::move(run.then), note = run.note] {
        if (shown) {
            shown();
        }
        ReportRun(*outcome, keptTitle, files, *note);
    };
    StartRun(std::move(run));
}

void TForm1::ReportRun(const RunOutcome& outcome, const QString& keptTitle, bool files,
                       std::string& note) {
    const std::map<Skip, int> skipped = std::exchange(reports_->skipped, {});
    const std::string doubt = std::exchange(reports_->doubt, {});
    TellBinariesPassedOver();
    // A failure, like a backup picked for conversion, leaves the window as it is.
    if (ShowFailure(outcome.notTried) || outcome.refusal == Refusal::BackupName) {
        return;
    }
    FinalReset(keptTitle);
    // The pane's own note; or, of files converted in place, the first and how many.
    const QStringList kept = std::exchange(reports_->unconverted, {});
    if (note.empty() && !kept.isEmpty()) {
        note = (kept.size() == 1
                    ? kept.front()
                    : kept.front() + QString(" (a další soubory: %1)").arg(kept.size() - 1))
                   .toStdString();
    }
    // A file or folder run says what it did until the next command: the mode returns
    // to the pane, and a beep is not heard on every desktop.
    QString status = files ? RunSummary(outcome, skipped) : QString();
    for (const std::string& told : {doubt, note}) {
        if (!told.empty()) {
            status += (status.isEmpty() ? "" : "; ") + QString::fromStdString(told);
        }
    }
    progress_->ShowStatus(status.toStdString());
}

TForm1::Run TForm1::PreparePaneRun() {
    if (!WorkFolderReady()) {
        WarnNoWorkFolder();
        return {};
    }
    Edit1->setText(workFile1_);
    Edit2->setText(workFile2_);
    // The working files go whatever happens, an error included: here when nothing is
    // converted, else on the worker once it has read the output.
    struct RemoveWorkFiles {
        std::string first, second;
        bool kept = false;
        ~RemoveWorkFiles() {
            if (!kept) {
                RemoveFile(first);
                RemoveFile(second);
            }
        }
    } files{LocalName(workFile1_), LocalName(workFile2_)};

    CreateFileWithBytes(workFile1_, PaneBytes(Memo1));
    if (DetectionOn()) {
        DetectSourceEncoding(workFile1_);
    }
    if (FileSizeOf(files.first) <= 0) {
        return {};
    }
    const int number = WindowConversionNumber();
    if (number == 0) {
        return {};
    }
    files.kept = true;
    auto output = std::make_shared<std::string>();
    // The output holds only the start of the files the input does.
    Run run{.work = {}, .then = [this, output, parts = memo1Parts_] {
                Memo2->ShowBytes(*output, Memo2->Format().encoding);
                memo2Parts_ = parts;
            }};
    // Out of UTF-8, what the target lacks and what is no UTF-8 stays as it was: the
    // status line says how much and where the first stands.
    const Encoding target = FindConversion(number)->target;
    const Job job{.number = number,
                  .table = IsDbaseJob(files.first, files.second),
                  .dbase = WindowDbaseOptions()};
    run.work = [this, output, note = run.note, target, first = files.first, second = files.second,
                job] {
        RemoveWorkFiles removing{first, second};
        ConvertFile(*conversion_, job, first, second);
        *output = ReadFileBytes(second, static_cast<std::size_t>(FileSizeOf(second)));
        if (conversion_->Kept) {
            *note = "Převod: " + UnconvertedMessage(*conversion_->Kept, target);
        }
    };
    return run;
}

void TForm1::FinalReset(const QString& keptTitle) {
    Edit1->clear();
    Edit2->clear();
    Gauge1->setValue(0);
    Gauge2->setValue(100);
    RadioButton13->setChecked(true);
    RadioButton15->setChecked(true);
    desktop_.Beep();
    progress_->ShowTitle(keptTitle);
    Gauge2->hide();
    progress_->ShowStatus("");
}

void TForm1::RunLineEndCommand(WriteOutcome (*convert)(const std::string&, const std::string&)) {
    if (busy_) {
        return;
    }
    const QString source = Edit1->text();
    if (!PathExists(LocalName(source))) {
        Refuse(MessageKind::Warning, "Soubor \"" + source + "\" z edit pole ZDROJ! neexistuje!");
        Edit1->setText("c:\\text.txt");
        Edit1->setFocus();
        return;
    }
    if (Edit2->text().isEmpty()) {
        Edit2->setText(ShownName(DefaultLineEndTarget(LocalName(source))));
    }
    auto outcome = std::make_shared<WriteOutcome>();
    StartRun({.work = [outcome, convert, source = LocalName(source),
                       target = LocalName(Edit2->text())] { *outcome = convert(source, target); },
              .then =
                  [this, outcome] {
                      if (*outcome == WriteOutcome::TargetIsSource) {
                          Refuse(MessageKind::Information, FromUtf8(kSameNamesMessage));
                          return;
                      }
                      desktop_.Beep();
                  }});
}

void TForm1::RunCommandLine() {
    // After the run, whatever its outcome, the window is for interactive use only.
    if (parameters_.size() != 3 || busy_ || commandLineOutcome_ ||
        FileSizeOf(parameters_[0]) <= 0) {
        return; // a missing source: the next activation looks again
    }
    StartRun({.work =
                  [this, clearIndex = DbaseIndexCleared(), rewrite = CharsetRewritten()] {
                      commandLineOutcome_ = RunThreeParameters(
                          *conversion_, parameters_[0], parameters_[1], parameters_[2],
                          {.clearIndexFlag = clearIndex, .rewriteCharset = rewrite},
                          *queuedReports_);
                  },
              .then =
                  [this] {
                      if (!ShowFailure()) { // a file error leaves the window open
                          close();
                      }
                  }});
}

void TForm1::LinuxWin1Click() {
    RunLineEndCommand(LinuxToWinFile);
}

void TForm1::WinLinux1Click() {
    RunLineEndCommand(WinToLinuxFile);
}

} // namespace morvex
