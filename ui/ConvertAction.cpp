// The Convert action in its three modes, the input-mode choices, detection of the
// source encoding, and the two line-end commands.

#include "LocalFiles.h"
#include "PaneText.h"
#include "jobs/Backup.h"
#include "jobs/ConversionCodes.h"
#include "jobs/Detection.h"
#include "jobs/HtmlCharset.h"
#include "morvex_u.h"
#include "tools/LineEnds.h"
#include "tools/Tools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

namespace morvex {

namespace {

constexpr const char* kSameNames = "Zdrojový a cílový soubor nemohou mít stejné jméno!";

QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A converted file keeps the permission bits of the original, now its backup.
void CopyPermissions(const QString& from, const QString& to) {
    struct stat st {};
    if (::stat(LocalName(from).c_str(), &st) == 0) {
        (void)::chmod(LocalName(to).c_str(), st.st_mode & 07777);
    }
}

// A name whose backup name is itself but for letter case: "B.BAK" and "b.bak".
bool HasBackupExtension(const QString& name) {
    return FromUtf8(BackupName(LocalName(name))).compare(name, Qt::CaseInsensitive) == 0;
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
        AbandonJobFiles(conversion_);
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

void TForm1::ReadWindowConversion() {
    std::string code;
    for (const auto& checked :
         {CheckedEncoding(SourceButtons()), CheckedEncoding(TargetButtons())}) {
        if (checked) {
            code += EncodingLetter(*checked);
        }
    }
    conversion_.ConversionNumber = FindConversionNumber(code);
    if (conversion_.ConversionNumber == 0) {
        Refuse(MessageKind::Information, "Tato kombinace není definována!");
    }
}

void TForm1::DetectSourceEncoding(const QString& fileName) {
    Detection detection = DetectFileEncoding(LocalName(fileName));
    if (!detection.opened) {
        Refuse(MessageKind::Warning,
               FromUtf8(CannotOpenForDetectionMessage(fileName.toStdString())));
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

bool TForm1::RunFileJob() {
    if (OpenJobFiles(conversion_, LocalName(Edit1->text()), LocalName(Edit2->text())) ==
        OpenResult::SameFile) {
        // Unsaved text may be in the panes: the program stays open.
        Refuse(MessageKind::Information, FromUtf8(kSameNameMessage));
        return false;
    }
    RunConversionJob(conversion_, WindowDbaseOptions());
    CloseJobFiles(conversion_);
    return true;
}

void TForm1::RewriteCharsetIfAsked(const QString& target) {
    if (CheckBox5->isChecked() && (RadioButton14->isChecked() || RadioButton19->isChecked()) &&
        conversion_.ConversionNumber >= 34 && conversion_.ConversionNumber <= 39) {
        RewriteHtmlCharset(LocalName(target));
    }
}

void TForm1::BitBtn1Click() {
    RunExclusive([this] {
        const QString keptTitle = windowTitle();
        if (RadioButton8->isChecked() &&
            (Edit1->text() == Edit2->text() || HasBackupExtension(Edit2->text()))) {
            Refuse(MessageKind::Information, kSameNames);
            return;
        }
        if (RadioButton8->isChecked() && RadioButton14->isChecked()) {
            ConvertFileInPlace();
        } else if (RadioButton13->isChecked() && RadioButton15->isChecked()) {
            ConvertPane();
        } else if (RadioButton18->isChecked()) {
            ConvertDirectory();
        }
        FinalReset(keptTitle);
    });
}

void TForm1::ConvertFileInPlace() {
    const QString file = Edit2->text();
    if (FileSizeOf(LocalName(file)) <= 0) {
        return;
    }
    const QString backup = FromUtf8(BackupName(LocalName(file)));
    Edit1->setText(backup);
    // Detection and the pair come first, so that an undefined pair renames nothing.
    if (CheckBox4->isChecked()) {
        DetectSourceEncoding(file);
    }
    ReadWindowConversion();
    if (conversion_.ConversionNumber == 0 ||
        !RenameWithoutReplacing(LocalName(file), LocalName(backup))) {
        return;
    }
    if (RunFileJob()) {
        CopyPermissions(backup, file);
        RewriteCharsetIfAsked(file);
    }
}

void TForm1::ConvertPane() {
    Edit1->setText(WorkFile1);
    Edit2->setText(WorkFile2);
    // The working files go whatever happens, an error included.
    struct RemoveWorkFiles {
        QString first, second;
        ~RemoveWorkFiles() {
            QFile::remove(first);
            QFile::remove(second);
        }
    } removeWorkFiles{WorkFile1, WorkFile2};

    WriteFileBytes(WorkFile1, PaneFileBytes(DisplayedLines(Memo1)));

    if (CheckBox4->isChecked()) {
        DetectSourceEncoding(WorkFile1);
    }
    if (FileSizeOf(LocalName(WorkFile1)) <= 0) {
        return;
    }
    ReadWindowConversion();
    if (conversion_.ConversionNumber == 0 || !RunFileJob()) {
        return;
    }
    const auto size = static_cast<std::size_t>(FileSizeOf(LocalName(WorkFile2)));
    Memo2->setPlainText(PaneLines(ReadFileBytes(WorkFile2, size)).join('\n'));
}

void TForm1::ConvertDirectory() {
    Gauge2->setValue(0);
    conversion_.TotalProgress.done = 0;
    Gauge2->show();
    // Entries resolve against the mask's own folder, whatever the current one is.
    const QFileInfo mask(Edit1->text());
    const QDir folder(mask.path());
    QString pattern = mask.fileName();
    if (pattern == "*.*") {
        pattern = "*"; // every name, with or without a dot
    }
    ReadWindowConversion();
    if (conversion_.ConversionNumber == 0) {
        return;
    }
    conversion_.TotalProgress.total = 0;
    ShowStatus("Zjišťuji velikost...");
    const QStringList entries = folder.entryList(
        {pattern}, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        QDir::Name);
    for (const QString& entry : entries) {
        conversion_.TotalProgress.total += FileSizeOf(LocalName(folder.filePath(entry)));
    }
    for (const QString& entry : entries) {
        const QString file = folder.filePath(entry);
        if (!QFileInfo(file).isFile() || HasBackupExtension(file)) {
            continue;
        }
        const QString backup = FromUtf8(BackupName(LocalName(file)));
        Edit2->setText(file);
        Edit1->setText(backup);
        if (!RenameWithoutReplacing(LocalName(file), LocalName(backup))) {
            continue; // the backup name is taken: the file is left alone
        }
        if (RunFileJob()) {
            CopyPermissions(backup, file);
            RewriteCharsetIfAsked(file);
        }
    }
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

void TForm1::RunLineEndCommand(void (*convert)(const std::string&, const std::string&)) {
    RunExclusive([this, convert] {
        const QString source = Edit1->text();
        if (!QFileInfo(source).isFile()) {
            Refuse(MessageKind::Warning,
                   "Soubor \"" + source + "\" z edit pole ZDROJ! neexistuje!");
            Edit1->setText("c:\\text.txt");
            Edit1->setFocus();
            return;
        }
        if (Edit2->text().isEmpty()) {
            Edit2->setText(FromUtf8(DefaultLineEndTarget(LocalName(source))));
        }
        try {
            if (Edit2->text() == source) {
                throw SameFileError(LocalName(source));
            }
            convert(LocalName(source), LocalName(Edit2->text()));
        } catch (const SameFileError&) {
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
