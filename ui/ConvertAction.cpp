// The Convert action in its three modes, the input-mode choices, detection of the
// source encoding, what the runs report, and the two line-end commands.

#include "LocalFiles.h"
#include "PaneText.h"
#include "jobs/ConversionCodes.h"
#include "jobs/InPlaceRun.h"
#include "jobs/LineEndJob.h"
#include "morvex_u.h"
#include "tools/Tools.h"

#include <QFileInfo>

namespace morvex {

namespace {

constexpr const char* kSameNames = "Zdrojový a cílový soubor nemohou mít stejné jméno!";

QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

void TForm1::RunExclusive(const std::function<void()>& command) {
    if (busy_) {
        return; // one conversion at a time: they share the job's files and buffers
    }
    busy_ = true;
    try {
        command();
    } catch (const std::exception& error) {
        busy_ = false;
        desktop_.ShowMessage(this, MessageKind::Error, QString::fromLocal8Bit(error.what()));
        return;
    }
    busy_ = false;
}

void TForm1::Refuse(MessageKind kind, const QString& text) {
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
        desktop_.RunOpenDialog(this, OpenDialog1); // after Cancel, the name it held
        Edit2->setText(OpenDialog1.fileName);
    }
}

void TForm1::RadioButton18Click() {
    RadioButton19->setChecked(true);
    OpenDialog1.title = "Výběr adresáře";
    desktop_.RunOpenDialog(this, OpenDialog1);
    QString folder =
        OpenDialog1.fileName.isEmpty() ? QString() : QFileInfo(OpenDialog1.fileName).path() + '/';
    Edit1->setText(folder + "*.*");
}

std::vector<std::pair<QRadioButton*, Encoding>> TForm1::SourceButtons() const {
    return {{RadioButton1, Encoding::W},   {RadioButton2, Encoding::L},
            {RadioButton3, Encoding::I},   {RadioButton9, Encoding::K},
            {RadioButton10, Encoding::K8}, {RadioButton16, Encoding::M},
            {RadioButton20, Encoding::U}};
}

std::vector<std::pair<QRadioButton*, Encoding>> TForm1::TargetButtons() const {
    return {{RadioButton4, Encoding::W},   {RadioButton5, Encoding::L},
            {RadioButton6, Encoding::I},   {RadioButton7, Encoding::K},
            {RadioButton11, Encoding::K8}, {RadioButton12, Encoding::US},
            {RadioButton17, Encoding::M},  {RadioButton21, Encoding::U}};
}

std::optional<Encoding>
TForm1::CheckedEncoding(const std::vector<std::pair<QRadioButton*, Encoding>>& buttons) {
    for (const auto& [button, encoding] : buttons) {
        if (button->isChecked()) {
            return encoding;
        }
    }
    return std::nullopt;
}

RunRequest TForm1::WindowRequest() const {
    return {.source = CheckedEncoding(SourceButtons()),
            .target = CheckedEncoding(TargetButtons()),
            .detect = CheckBox4->isChecked() && !RadioButton18->isChecked(),
            .rewriteCharset = CheckBox5->isChecked() &&
                              (RadioButton14->isChecked() || RadioButton19->isChecked()),
            .clearIndexFlag = CheckBox3->isChecked(),
            .keepGoing = false};
}

void TForm1::ReadWindowConversion() {
    const RunRequest request = WindowRequest();
    conversion_.ConversionNumber = request.source && request.target
                                       ? FindConversionNumber(*request.source, *request.target)
                                       : 0;
    if (conversion_.ConversionNumber == 0) {
        Refused(Refusal::UndefinedPair, {});
    }
}

void TForm1::DirectoryRunStarted() {
    Gauge2->setValue(0);
    Gauge2->show();
}

void TForm1::Converting(const std::string& source, const std::string& target) {
    Edit1->setText(ShownName(source));
    Edit2->setText(ShownName(target));
}

void TForm1::Detected(const std::string& file, const Detection& detection) {
    if (!detection.opened) {
        Refuse(MessageKind::Warning,
               FromUtf8(CannotOpenForDetectionMessage(ShownName(file).toStdString())));
        return;
    }
    ShowStatus(detection.status);
    if (!detection.choice) {
        Refuse(MessageKind::Warning, FromUtf8(kNoEncodingFoundMessage));
        return;
    }
    for (const auto& [button, encoding] : SourceButtons()) {
        if (encoding == *detection.choice) {
            button->setChecked(true);
        }
    }
}

void TForm1::Refused(Refusal refusal, const std::string& /*file*/) {
    switch (refusal) {
    case Refusal::BackupName:
        Refuse(MessageKind::Information, kSameNames);
        break;
    case Refusal::UndefinedPair:
        Refuse(MessageKind::Information, "Tato kombinace není definována!");
        break;
    case Refusal::SameFile:
        Refuse(MessageKind::Information, FromUtf8(kSameNameMessage));
        break;
    case Refusal::UnknownCode:
        desktop_.OpenDocument(HelpIndexPath);
        break;
    case Refusal::DbaseIntoUtf8:
        Refuse(MessageKind::Error, FromUtf8(kDbaseIntoUtf8Message));
        break;
    }
}

void TForm1::Failed(const FileError& error) {
    failure_ = QString::fromLocal8Bit(error.what());
}

void TForm1::DetectSourceEncoding(const QString& fileName) {
    const std::string name = LocalName(fileName);
    Detected(name, DetectFileEncoding(name));
}

bool TForm1::ShowFailure() {
    if (failure_.isEmpty()) {
        return false;
    }
    desktop_.ShowMessage(this, MessageKind::Error, std::exchange(failure_, QString()));
    return true;
}

void TForm1::BitBtn1Click() {
    RunExclusive([this] {
        const QString keptTitle = windowTitle();
        if (RadioButton8->isChecked() && Edit1->text() == Edit2->text()) {
            Refuse(MessageKind::Information, kSameNames);
            return;
        }
        RunOutcome outcome;
        if (RadioButton8->isChecked() && RadioButton14->isChecked()) {
            outcome = RunInPlace(conversion_, LocalName(Edit2->text()), WindowRequest(), *this);
        } else if (RadioButton13->isChecked() && RadioButton15->isChecked()) {
            ConvertPane();
        } else if (RadioButton18->isChecked()) {
            outcome = RunDirectory(conversion_, LocalName(Edit1->text()), WindowRequest(), *this);
        }
        // A failure, like a backup picked for conversion, leaves the window as it is.
        if (ShowFailure() || outcome.refusal == Refusal::BackupName) {
            return;
        }
        FinalReset(keptTitle);
    });
}

void TForm1::ConvertPane() {
    if (!WorkFolderReady()) {
        WarnNoWorkFolder();
        return;
    }
    Edit1->setText(WorkFile1);
    Edit2->setText(WorkFile2);
    // The working files go whatever happens, an error included.
    struct RemoveWorkFiles {
        std::string first, second;
        ~RemoveWorkFiles() {
            RemoveFile(first);
            RemoveFile(second);
        }
    } removeWorkFiles{LocalName(WorkFile1), LocalName(WorkFile2)};

    CreateFileWithBytes(WorkFile1, PaneBytes(Memo1));

    if (CheckBox4->isChecked()) {
        DetectSourceEncoding(WorkFile1);
    }
    if (FileSizeOf(removeWorkFiles.first) <= 0) {
        return;
    }
    ReadWindowConversion();
    if (conversion_.ConversionNumber == 0) {
        return;
    }
    ConvertFile(conversion_, removeWorkFiles.first, removeWorkFiles.second, WindowDbaseOptions());
    const auto size = static_cast<std::size_t>(FileSizeOf(removeWorkFiles.second));
    Memo2->setPlainText(PaneText(ReadFileBytes(WorkFile2, size)));
}

void TForm1::FinalReset(const QString& keptTitle) {
    Edit1->clear();
    Edit2->clear();
    Gauge1->setValue(0);
    Gauge2->setValue(100);
    RadioButton13->setChecked(true);
    RadioButton15->setChecked(true);
    desktop_.Beep();
    SetTitle(keptTitle.toStdString());
    Gauge2->hide();
    ShowStatus("");
}

void TForm1::RunLineEndCommand(WriteOutcome (*convert)(const std::string&, const std::string&)) {
    RunExclusive([this, convert] {
        const QString source = Edit1->text();
        if (!PathExists(LocalName(source))) {
            Refuse(MessageKind::Warning,
                   "Soubor \"" + source + "\" z edit pole ZDROJ! neexistuje!");
            Edit1->setText("c:\\text.txt");
            Edit1->setFocus();
            return;
        }
        if (Edit2->text().isEmpty()) {
            Edit2->setText(ShownName(DefaultLineEndTarget(LocalName(source))));
        }
        if (convert(LocalName(source), LocalName(Edit2->text())) == WriteOutcome::TargetIsSource) {
            Refuse(MessageKind::Information, kSameNames);
            return;
        }
        desktop_.Beep();
    });
}

void TForm1::LinuxWin1Click() {
    RunLineEndCommand(LinuxToWinFile);
}

void TForm1::WinLinux1Click() {
    RunLineEndCommand(WinToLinuxFile);
}

} // namespace morvex
