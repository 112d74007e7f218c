// The commands of the two panes (load, save, select, clear, word wrap, print) and
// the small menu commands (new file, send, help, about).

#include "LocalFiles.h"
#include "PaneText.h"
#include "Printing.h"
#include "jobs/Detection.h"
#include "morvex_u.h"
#include "tools/Tools.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPrinter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <algorithm>
#include <span>
#include <utility>

namespace morvex {

namespace {

constexpr std::int64_t kWholeLoadLimit = 42576;
constexpr std::size_t kPartialLoadBytes = 2300;

} // namespace

bool TForm1::WordWrapMouseEvent(QCheckBox* box, QEvent* event) {
    const bool press =
        event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
    if (!press && event->type() != QEvent::MouseButtonRelease) {
        return false;
    }
    // Only the right (or middle) button changes the box and its pane's wrap, as the
    // hint says; a left click leaves both as they are.
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) {
        box->setChecked(!box->isChecked());
    }
    return true;
}

QStringList TForm1::DisplayedLines(const QPlainTextEdit* pane) {
    QStringList lines = LinesAsShown(pane);
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast(); // a final line break adds no line, and an empty pane has none
    }
    return lines;
}

std::string TForm1::PaneBytes(const TextPane* pane) {
    // Every line, the empty one after a final line break included, joined by the
    // pane's line end: loaded bytes come back as they were.
    return PaneFileBytes(LinesAsShown(pane), pane->Format());
}

QStringList TForm1::LinesAsShown(const QPlainTextEdit* pane) {
    QStringList lines;
    const QTextDocument* document = pane->document();
    const bool wrapped = pane->lineWrapMode() != QPlainTextEdit::NoWrap;
    const qreal width = pane->viewport()->width() - 2 * document->documentMargin();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        if (!wrapped || text.isEmpty()) {
            lines << text;
            continue;
        }
        QTextLayout layout(text, pane->font());
        layout.setFormats(block.layout()->formats()); // the marks' width
        QTextOption option;
        option.setWrapMode(pane->wordWrapMode());
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            lines << text.mid(line.textStart(), line.textLength());
        }
        layout.endLayout();
    }
    return lines;
}

void TForm1::Guarded(const std::function<void()>& command) {
    try {
        command();
    } catch (const std::exception& error) {
        desktop_.ShowMessage(this, MessageKind::Error, QString::fromLocal8Bit(error.what()));
    }
}

void TForm1::BitBtn8Click() {
    Guarded([this] {
        // Cancel loads nothing: reloading the name the dialog held would put that file
        // over what the pane holds now.
        if (!RunOpenDialogTitled("Načíst soubor")) {
            return;
        }
        Edit1->setText(OpenDialog1.fileName);
        LoadInputPane(LocalName(Edit1->text()));
    });
}

bool TForm1::RunOpenDialogTitled(const QString& title) {
    // A title of its own for this one use: the dialog keeps the one the input modes
    // gave it ("Výběr adresáře" would name no folder here).
    const QString kept = std::exchange(OpenDialog1.title, title);
    const bool chosen = desktop_.RunOpenDialog(this, OpenDialog1);
    OpenDialog1.title = kept;
    return chosen;
}

void TForm1::OpenFile(const std::string& name) {
    Edit1->setText(ShownName(name));
    Guarded([this, &name] { LoadInputPane(name); });
}

void TForm1::LoadInputPane(const std::string& name) {
    const std::int64_t size = FileSizeOf(name);
    if (size <= kWholeLoadLimit) {
        const std::string bytes = ReadFileBytes(name, static_cast<std::size_t>(kWholeLoadLimit));
        const Encoding encoding = LoadedEncoding(bytes, false);
        Memo1->ShowBytes(bytes, encoding);
        Memo1->MarkSaved();
        memo1Parts_.clear();
        ChooseSource(encoding); // after the text, which then needs no second showing
        SaveIntoFolderOf(name);
        return;
    }
    // Too big for the pane: its start goes in after the pane's last line.
    const std::string start = ReadFileBytes(name, kPartialLoadBytes);
    ChooseSource(LoadedEncoding(start, true));
    const bool unsaved = Memo1->Unsaved(); // the start of a file is in that file
    Memo1->AppendBytes(start);
    if (!unsaved) {
        Memo1->MarkSaved();
    }
    if (const std::optional<FileIdentity> identity = IdentityOf(name)) {
        memo1Parts_.push_back({*identity, ShownName(name)});
    }
    SaveIntoFolderOf(name);
    desktop_.Beep();
    desktop_.ShowMessage(this, MessageKind::Warning,
                         QString("Velikost souboru přesahuje kapacitu edit. okna %1 znaků!\r"
                                 "Toto je nahraných prvních %2 znaků.\r"
                                 "Tento soubor převeďte jako převod ze souboru do souboru, "
                                 "kde je neomezená velikost!")
                             .arg(kWholeLoadLimit)
                             .arg(kPartialLoadBytes));
}

void TForm1::SaveIntoFolderOf(const std::string& name) {
    // A pane is saved where its file came from, as in every editor.
    SaveDialog1.folder = QFileInfo(ShownName(name)).absolutePath();
    SaveDialog1.fileName.clear();
}

Encoding TForm1::LoadedEncoding(std::string_view bytes, bool textGoesOn) const {
    // With "Autodetekce" on, a file shows in its own encoding as soon as it loads.
    if (DetectionOn()) {
        const auto start = std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                     std::min(bytes.size(), kDetectionBytes));
        if (const std::optional<Encoding> choice = ChooseEncoding(
                CountTypicalBytes(start), start, textGoesOn || bytes.size() > kDetectionBytes)) {
            return *choice;
        }
    }
    return Memo1->Format().encoding;
}

bool TForm1::SavePane(TextPane* pane) {
    bool saved = false;
    Guarded([this, pane, &saved] {
        if (!desktop_.RunSaveDialog(this, SaveDialog1)) {
            return;
        }
        // Over a file of which the pane holds only the start, the rest of it would be
        // lost: the user says whether it may be.
        std::vector<PartialFile>& parts = PartsIn(pane);
        const std::optional<FileIdentity> target = IdentityOf(LocalName(SaveDialog1.fileName));
        const auto cut = std::ranges::find_if(
            parts, [&target](const PartialFile& part) { return part.identity == target; });
        if (cut != parts.end() &&
            !desktop_.Confirm(this, QString("Okno obsahuje jen prvních %1 bajtů souboru \"%2\";\r"
                                            "zapsat a zbytek souboru ztratit?")
                                        .arg(kPartialLoadBytes)
                                        .arg(cut->name))) {
            return;
        }
        WriteFileBytes(SaveDialog1.fileName, PaneBytes(pane));
        pane->MarkSaved();
        saved = true;
        if (cut != parts.end()) {
            parts.erase(cut); // the file now holds what the pane does
        }
    });
    return saved;
}

void TForm1::BitBtn2Click() {
    SavePane(Memo1);
}

void TForm1::BitBtn5Click() {
    SavePane(Memo2);
}

void TForm1::BitBtn3Click() {
    Memo1->setFocus();
    Memo1->selectAll();
}

void TForm1::BitBtn6Click() {
    Memo2->setFocus();
    Memo2->selectAll();
}

void TForm1::BitBtn4Click() {
    Memo1->Replace({});
    memo1Parts_.clear();
    Memo1->setFocus();
}

void TForm1::BitBtn7Click() {
    Memo2->Replace({});
    memo2Parts_.clear();
}

void TForm1::PrintPane(const QPlainTextEdit* pane) {
    desktop_.Beep();
    progress_->ShowStatus("Tisknu, čekej...");
    // The print buttons are disabled while a pane prints: the input pane's always,
    // the output pane's when it is that pane.
    BitBtn9->setEnabled(false);
    BitBtn10->setEnabled(pane != Memo2);
    QCoreApplication::processEvents();
    std::unique_ptr<QPrinter> printer = desktop_.DefaultPrinter();
    QString failure;
    if (!printer) {
        failure = "Tisk se nezdařil: není nastavena žádná výchozí tiskárna.";
    } else if (!PrintLines(*printer, DisplayedLines(pane))) {
        failure = "Tisk se nezdařil: tiskárnu se nepodařilo spustit.";
    }
    // Whatever happened, the buttons and the status text come back.
    BitBtn9->setEnabled(true);
    BitBtn10->setEnabled(true);
    progress_->ShowStatus("");
    if (!failure.isEmpty()) {
        desktop_.ShowMessage(this, MessageKind::Error, failure);
    }
}

void TForm1::BitBtn9Click() {
    PrintPane(Memo1);
}

void TForm1::BitBtn10Click() {
    PrintPane(Memo2);
}

void TForm1::Nov1Click() {
    Guarded([this] {
        if (!RunOpenDialogTitled("Nový soubor")) {
            return;
        }
        // A file with text in it is emptied only when the user says so: nothing could
        // bring its text back.
        if (FileSizeOf(LocalName(OpenDialog1.fileName)) > 0 &&
            !desktop_.Confirm(this, "Soubor \"" + OpenDialog1.fileName +
                                        "\" už existuje a není prázdný.\rVyprázdnit ho?")) {
            return;
        }
        WriteFileBytes(OpenDialog1.fileName, {});
    });
}

void TForm1::Poslat1Click() {
    QString body;
    for (const QString& line : DisplayedLines(Memo1)) {
        body += line + "\r\n";
    }
    desktop_.ComposeMail(this, body, [this](const QString& failure) {
        if (!failure.isEmpty()) {
            desktop_.ShowMessage(this, MessageKind::Error,
                                 "Text nelze předat poštovnímu programu: " + failure);
        }
    });
}

void TForm1::Npovda1Click() {
    desktop_.OpenDocument(helpIndexPath_);
}

TAboutBox& TForm1::AboutBox() {
    if (aboutBox_ == nullptr) {
        aboutBox_ = new TAboutBox(this);
    }
    return *aboutBox_;
}

void TForm1::Oprogramu1Click() {
    AboutBox().Label1->setText("MORVEX");
    AboutBox().Label2->setText(MORVEX_VERSION);
    AboutBox().SetScale(scale_); // as large as the window's content
    AboutBox().exec();
}

} // namespace morvex
