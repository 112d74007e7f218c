// The pane commands and the small menu commands, on real widgets and files.

#include "FakeDesktop.h"
#include "TestSupport.h"
#include "WindowTestSupport.h"
#include "ui/PaneText.h"
#include "ui/morvex_u.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <memory>
#include <utility>

using morvex::TForm1;
using morvex::test::Bytes;
using namespace morvex::test::controls;
using morvex::test::FakeDesktop;
using morvex::test::Q;
using morvex::test::ReadFile;
using morvex::test::TempDir;
using morvex::test::WriteFile;
namespace fs = std::filesystem;

namespace {

// The text of a PDF file, page by page as pdftotext lays it out.
std::string PdfText(const std::string& path) {
    // The dash sends the text to standard output, where RunProgram collects it. pdftotext ends
    // each page with a form feed, which the printing test counts.
    return morvex::test::RunProgram({"pdftotext", "-layout", path, "-"}).out;
}

} // namespace

// Drives a TForm1 through its buttons and menu actions, with a FakeDesktop in place of the
// dialogs, the message boxes, the mail program and the printer. A test first queues the answers
// the dialogs will give, then clicks, then compares the panes, the files in a temporary folder and
// what the desktop recorded. Some tests call morvex::QtDesktop itself; where it opens a modal
// dialog, a timer set beforehand answers it from inside the dialog's own event loop. Folder,
// desktop and window are built anew for each test.
class PaneCommandsTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TempDir> dir;
    std::unique_ptr<FakeDesktop> desktop;
    // Declared after desktop, which its constructor takes, so that the window is destroyed first
    // even where cleanup has not run.
    std::unique_ptr<TForm1> window;

    // The name is queued before the click, because the click is what asks the desktop for a file.
    void Load(const std::string& path) {
        desktop->openAnswers.enqueue(Q(path));
        BitBtn8(window)->click();
    }

    // Saves through the given button and returns the bytes found on disk. The name is the same at
    // each call, so a later save in a test replaces the earlier result.
    Bytes Save(QPushButton* button) {
        desktop->saveAnswers.enqueue(Q(*dir / "saved.txt"));
        button->click();
        return ReadFile(*dir / "saved.txt");
    }

private slots:
    void init() {
        dir = std::make_unique<TempDir>();
        morvex::test::UseFolderForWindows(*dir);
        desktop = std::make_unique<FakeDesktop>();
        window = std::make_unique<TForm1>(*desktop, std::vector<std::string>{});
        window->resize(1000, 700);
    }

    void cleanup() {
        // The reverse of the order in init: the window goes before the desktop it was given, and
        // the folder last.
        window.reset();
        desktop.reset();
        dir.reset();
    }

    void loadsAFileUpToTheLimitWhole() {
        // 42574 letters and CR LF make 42576 bytes, exactly the capacity named in the warning of
        // the next test.
        Bytes text = Bytes(42574, 'a') + "\r\n";
        WriteFile(*dir / "limit.txt", text);
        Memo1(window)->setPlainText("old");
        Load(*dir / "limit.txt");
        // A file loaded whole replaces the old text, while the start of a larger one is added
        // after it.
        QCOMPARE(Memo1(window)->toPlainText(), QString(42574, 'a') + '\n');
        QCOMPARE(Edit1(window)->text(), Q(*dir / "limit.txt"));
        QCOMPARE(Save(BitBtn2(window)), text);
        QVERIFY(desktop->messages.empty());
        QCOMPARE(desktop->beeps, 0);
    }

    void appendsTheStartOfALargerFileWithAWarning() {
        // The text before the b's takes 5 + 2 + 6 + 1 + 5 = 19 bytes, so 2281 of the 2300 bytes
        // loaded are b's.
        Bytes text = "first\r\nsecond\nthird" + Bytes(42577, 'b');
        WriteFile(*dir / "big.txt", text);
        Memo1(window)->setPlainText("kept");
        Load(*dir / "big.txt");
        // The pane keeps its CR LF lines: a lone LF shows as a mark.
        QCOMPARE(Memo1(window)->toPlainText(), "kept\nfirst\nsecond" + QString(QChar(0xF70A)) +
                                                   "third" + QString(2300 - 19, 'b'));
        QCOMPARE(Edit1(window)->text(), Q(*dir / "big.txt"));
        QCOMPARE(desktop->beeps, 1);
        QCOMPARE(desktop->MessageTexts(),
                 QStringList{"Velikost souboru přesahuje kapacitu edit. okna 42576 znaků!\r"
                             "Toto je nahraných prvních 2300 znaků.\r"
                             "Tento soubor převeďte jako převod ze souboru do souboru, kde je "
                             "neomezená velikost!"});
    }

    void savingTheStartOfAFileOverItAsksFirst() {
        const Bytes text = Bytes(60000, 'x');
        WriteFile(*dir / "big.txt", text);
        Load(*dir / "big.txt");
        const QString question = "Okno obsahuje jen prvních 2300 bajtů souboru \"" +
                                 Q(*dir / "big.txt") + "\";\rzapsat a zbytek souboru ztratit?";
        // Ne keeps the whole file, from either pane (the output holds its start too).
        BitBtn1(window)->click();
        // The conversion may still be running when the click returns, so the output pane is read
        // only after it has ended.
        window->WaitForRun();
        QCOMPARE(Memo2(window)->toPlainText().size(), 2300);
        // No answer is queued for the question, which here counts as Ne: the question is recorded
        // and the file keeps its 60000 bytes.
        for (QPushButton* save : {BitBtn2(window), BitBtn5(window)}) {
            desktop->saveAnswers.enqueue(Q(*dir / "big.txt"));
            save->click();
            // Taking the list out leaves it empty, so the next comparison sees only the questions
            // asked since.
            QCOMPARE(std::exchange(desktop->questions, {}), QStringList{question});
            QCOMPARE(ReadFile(*dir / "big.txt"), text);
        }
        // Another file, and a file named through a link elsewhere, take it unasked.
        QCOMPARE(Save(BitBtn2(window)), Bytes(2300, 'x'));
        // The link is a second name of the same file: the question still comes, with the name the
        // file was loaded by, and the file is left whole.
        fs::create_symlink(*dir / "big.txt", *dir / "link.txt");
        desktop->saveAnswers.enqueue(Q(*dir / "link.txt"));
        BitBtn2(window)->click();
        QCOMPARE(std::exchange(desktop->questions, {}), QStringList{question});
        QCOMPARE(ReadFile(*dir / "big.txt"), text);
        // Ano writes the pane; the file then holds what the pane does, and asks no more.
        desktop->saveAnswers.enqueue(Q(*dir / "big.txt"));
        desktop->confirmAnswers.enqueue(true);
        BitBtn2(window)->click();
        QCOMPARE(std::exchange(desktop->questions, {}), QStringList{question});
        QCOMPARE(ReadFile(*dir / "big.txt"), Bytes(2300, 'x'));
        desktop->saveAnswers.enqueue(Q(*dir / "big.txt"));
        BitBtn2(window)->click();
        QVERIFY(desktop->questions.isEmpty());
        // A cleared pane, or a file loaded whole, holds no part of it any more.
        WriteFile(*dir / "big.txt", text);
        // Loading again makes the pane a part of the file once more, so the clear has something to
        // undo. The save then writes 0 bytes over 60000 without a question.
        Load(*dir / "big.txt");
        BitBtn4(window)->click();
        desktop->saveAnswers.enqueue(Q(*dir / "big.txt"));
        BitBtn2(window)->click();
        QVERIFY(desktop->questions.isEmpty());
        QCOMPARE(ReadFile(*dir / "big.txt"), Bytes());
    }

    void aPaneIsSavedWhereItsFileCameFrom() {
        fs::create_directory(*dir / "sub");
        WriteFile((*dir / "sub/dopis.txt"), "dopis");
        Load((*dir / "sub/dopis.txt"));
        // The file was loaded into the input pane, but this saves the output pane: both are
        // offered the folder the file came from.
        Save(BitBtn5(window));
        QCOMPARE(desktop->saveFolders, QStringList{Q(*dir / "sub")});
        // The real dialog opens there.
        QString shown;
        // Set before the dialog opens, because RunSaveDialog blocks until the dialog closes; the
        // timer fires in the dialog's event loop. Rejecting it there lets the call return false.
        QTimer::singleShot(0, window.get(), [&shown] {
            if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                shown = dialog->directory().absolutePath();
                dialog->reject();
            }
        });
        morvex::FileDialogState state{"Zapsat", {}, Q(*dir / "sub")};
        QVERIFY(!morvex::QtDesktop().RunSaveDialog(window.get(), state));
        QCOMPARE(shown, Q(*dir / "sub"));
    }

    void theRealDialogsAskBeforeAFileIsReplacedAndDefaultToNe() {
        // Enter in a question answers Ne.
        QTimer::singleShot(0, window.get(), [] {
            QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Return);
        });
        QVERIFY(!morvex::QtDesktop().Confirm(window.get(), "Vyprázdnit?"));
        // The save dialog asks before naming an existing file: Ne returns to it, Ano
        // takes the name.
        WriteFile(*dir / "kept.txt", "kept");
        QStringList asked;
        // Notes the question and presses the given button. Where no message box is open it notes
        // nothing, and the count of two after the loop then fails.
        const auto answer = [&asked](QMessageBox::StandardButton button) {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                asked << box->text();
                box->button(button)->click();
            }
        };
        for (const QMessageBox::StandardButton button : {QMessageBox::No, QMessageBox::Yes}) {
            morvex::FileDialogState state{"Zapsat", Q(*dir / "kept.txt"), {}};
            const QObject scope; // a failed check leaves no timer behind
            QTimer::singleShot(0, &scope, [&] {
                QPointer dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                QVERIFY(dialog != nullptr);
                // Also set in advance: accept opens the question and returns only when that is
                // answered, so this timer has to fire inside the question's loop.
                QTimer::singleShot(0, &scope, [&answer, button, dialog] {
                    answer(button);
                    if (dialog != nullptr && dialog->isVisible()) {
                        dialog->reject(); // Ne: the dialog is still there
                    }
                });
                // accept is protected in QFileDialog, but as a slot it can be called by its name.
                QMetaObject::invokeMethod(dialog, "accept"); // as its Save button does
            });
            const bool chosen = morvex::QtDesktop().RunSaveDialog(window.get(), state);
            QTest::qWait(0);
            QCOMPARE(chosen, button == QMessageBox::Yes);
        }
        QCOMPARE(asked.size(), 2);
        QVERIFY(asked[0].contains("kept.txt"));
    }

    void startedWithAFileTheWindowLoadsIt() {
        // In Windows 1250 the bytes 9E, 9D, E8 and FD are ž, ť, č and ý. ISO 8859-2 has control
        // codes at 9E and 9D, so the text reads right only when the encoding is recognised.
        WriteFile(*dir / "dopis.txt", "\x9Elu\x9Dou\xE8k\xFD\r\nx");
        window->OpenFile(*dir / "dopis.txt");
        QCOMPARE(Memo1(window)->toPlainText(), QString("žluťoučký\nx"));
        QVERIFY(RadioButton1(window)->isChecked()); // found Windows 1250 and shown so
        QCOMPARE(Edit1(window)->text(), Q(*dir / "dopis.txt"));
        window->OpenFile(*dir / "missing.txt"); // an error box, and the window goes on
        QCOMPARE(desktop->messages.size(), std::size_t{1});
    }

    void loadingAnEmptyFileEmptiesThePane() {
        WriteFile(*dir / "empty.txt", "");
        Memo1(window)->setPlainText("old");
        Load(*dir / "empty.txt");
        // A file of 0 bytes is still a successful load and replaces the old text; a failed load,
        // as in the next test, leaves it.
        QCOMPARE(Memo1(window)->toPlainText(), QString());
        QVERIFY(desktop->messages.empty());
    }

    void loadingAMissingFileShowsTheErrorAndKeepsThePane() {
        Memo1(window)->setPlainText("old");
        Load(*dir / "missing.txt");
        QCOMPARE(desktop->messages.size(), std::size_t{1});
        // A message is a pair of its kind and its text, and the text has to name the file.
        QVERIFY(desktop->messages[0].second.contains("missing.txt"));
        QCOMPARE(Memo1(window)->toPlainText(), QString("old"));
    }

    void everyByteSurvivesLoadAndSave() {
        Bytes line;
        for (int b = 0; b < 256; ++b) {
            // CR and LF make up the line ends and are added separately; the other 254 values, the
            // zero byte among them, form the line.
            if (b != '\n' && b != '\r') {
                line += static_cast<char>(b);
            }
        }
        WriteFile(*dir / "bytes.txt", line + "\r\n" + line + "\r\n");
        Load(*dir / "bytes.txt");
        QCOMPARE(Save(BitBtn2(window)), line + "\r\n" + line + "\r\n");
        // Through the output pane too.
        const QString text = morvex::PaneText(line, Memo2(window)->Format());
        Memo2(window)->setPlainText(text + '\n' + text);
        // The pane's text has one break between the two lines and none after the second, so the
        // file does not end with CR LF.
        QCOMPARE(Save(BitBtn5(window)), line + "\r\n" + line);
    }

    // Qt Test calls this first to fill the table, then runs loadedBytesSaveBackUnchanged once for
    // each row, with init and cleanup around each run.
    void loadedBytesSaveBackUnchanged_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("trailing empty line") << QByteArray("a\r\n\r\n");
        QTest::newRow("no final line end") << QByteArray("a\r\nb");
        QTest::newRow("only line ends") << QByteArray("\r\n\r\n\r\n");
        // A lone CR, a lone LF, a CR LF pair, then a lone LF and a lone CR: the save has to write
        // each as it was and not turn them all into CR LF.
        QTest::newRow("lone CR and LF") << QByteArray("a\rb\nc\r\n\n\r");
        // The pair is the second CR with the LF; the first CR belongs to the line and has to stay
        // in it.
        QTest::newRow("CR before CR LF") << QByteArray("a\r\r\nb");
        QTest::newRow("empty") << QByteArray();
    }

    void loadedBytesSaveBackUnchanged() {
        QFETCH(QByteArray, bytes);
        WriteFile(*dir / "in.txt", bytes.toStdString());
        Load(*dir / "in.txt");
        QCOMPARE(Save(BitBtn2(window)), bytes.toStdString());
    }

    void thePartOfALargerFileGoesAfterAFinalLineBreakWithoutAnEmptyLine() {
        // "start" and CR LF take 7 of the 2300 bytes loaded, which leaves 2293 b's.
        WriteFile(*dir / "big.txt", "start\r\n" + Bytes(50000, 'b'));
        Memo1(window)->setPlainText("kept\n");
        Load(*dir / "big.txt");
        QCOMPARE(Memo1(window)->toPlainText(), "kept\nstart\n" + QString(2300 - 7, 'b'));
        // An empty pane is treated like one that ends in a line break: the loaded part begins at
        // once, with no empty line before it.
        Memo1(window)->clear();
        desktop->messages.clear();
        Load(*dir / "big.txt");
        QCOMPARE(Memo1(window)->toPlainText(), "start\n" + QString(2300 - 7, 'b'));
    }

    void savesLinesWithCarriageReturnLineFeeds() {
        QCOMPARE(Save(BitBtn2(window)), Bytes()); // an empty pane: an empty file
        // Lines are joined by CR LF, as the pane shows them: a line break typed after
        // the last line is one more CR LF.
        Memo1(window)->setPlainText("a\nb");
        QCOMPARE(Save(BitBtn2(window)), Bytes("a\r\nb"));
        Memo1(window)->setPlainText("a\nb\n");
        QCOMPARE(Save(BitBtn2(window)), Bytes("a\r\nb\r\n"));
        desktop->saveAnswers.enqueue(QString()); // Cancel saves nothing
        // The saves above wrote this same file, so it gets a content of its own that shows whether
        // Cancel left it alone.
        WriteFile(*dir / "saved.txt", "untouched");
        BitBtn2(window)->click();
        QCOMPARE(ReadFile(*dir / "saved.txt"), Bytes("untouched"));
    }

    void aWrappedPaneSavesItsDisplayedLines() {
        const QString words = "slovo slovo slovo slovo slovo slovo slovo slovo slovo slovo "
                              "slovo slovo slovo slovo slovo slovo slovo slovo slovo slovo";
        Memo1(window)->setPlainText(words);
        window->show();
        QTest::mouseClick(CheckBox1(window), Qt::RightButton);
        // 119 characters do not fit on one line of 200 pixels. The events are processed next, so
        // that the text is laid out at the new width before it is saved.
        Memo1(window)->setFixedWidth(200);
        QCoreApplication::processEvents();
        Bytes saved = Save(BitBtn2(window));
        // The text itself has no line feed, so the ones counted here come from the wrapping.
        QVERIFY(std::count(saved.begin(), saved.end(), '\n') > 2);
        Bytes joined = saved;
        std::erase(joined, '\r');
        std::replace(joined.begin(), joined.end(), '\n', '|');
        // Only the line breaks are new: the text is all there, in order.
        Bytes withoutBreaks = joined;
        // The spaces are still compared, so a wrap may add a break but may not swallow the space
        // beside it.
        std::erase(withoutBreaks, '|');
        Bytes expected = words.toStdString();
        QCOMPARE(withoutBreaks, expected);
    }

    void aLinuxTextLoadsAsItsLinesInUtf8AndConvertsAsText() {
        const Bytes text = "Žluťoučký kůň\núpěl ďábelské ódy\n";
        WriteFile(*dir / "linux.txt", text);
        Load(*dir / "linux.txt");
        QVERIFY(RadioButton20(window)->isChecked()); // found UTF-8 and shown so
        QCOMPARE(Memo1(window)->toPlainText(), QString::fromStdString(text));
        // Two lines, and the empty one after the final line feed.
        QCOMPARE(Memo1(window)->blockCount(), 3);
        // In a file with line feeds alone they are the line ends, not marks as in a CR LF file,
        // and they are written back without a CR.
        QCOMPARE(Save(BitBtn2(window)), text);
        // Into Windows 1250: the same text in the output pane, its bytes those of iconv.
        BitBtn1(window)->click();
        window->WaitForRun();
        QCOMPARE(Memo2(window)->toPlainText(), QString::fromStdString(text));
        // iconv leaves line feeds as they are, so the comparison also shows that the output pane
        // is saved without CRs.
        QCOMPARE(Save(BitBtn5(window)),
                 morvex::test::RunProgram({"iconv", "-f", "UTF-8", "-t", "CP1250"}, text).out);
    }

    void anotherEncodingShowsTheSameBytesAnew() {
        CheckBox4(window)->setChecked(false);
        // The literal is split because b and a are hexadecimal digits: written together, they
        // would be read as part of the escape before them.
        const Bytes bytes = "\x9E\xE1"
                            "ba\r\n";
        WriteFile(*dir / "w.txt", bytes);
        RadioButton1(window)->setChecked(true);
        Load(*dir / "w.txt");
        QCOMPARE(Memo1(window)->toPlainText(), QString("žába\n"));
        RadioButton2(window)->setChecked(true); // as Latin II
        // The bytes 9E and E1 are ž and á in Windows 1250 but × and ß in Latin II. The bytes stay
        // and only their reading changes, so the save below gives back the file.
        QCOMPARE(Memo1(window)->toPlainText(), QString("×ßba\n"));
        QCOMPARE(Save(BitBtn2(window)), bytes);
        // Text put into the output pane stands for bytes of the target encoding, still Windows
        // 1250 here; the change to Latin II reads those same bytes anew.
        Memo2(window)->setPlainText("žába");
        window->findChild<QRadioButton*>("RadioButton5")->setChecked(true); // target Latin II
        QCOMPARE(Memo2(window)->toPlainText(), QString("×ßba"));
        QCOMPARE(Save(BitBtn5(window)), Bytes("\x9E\xE1"
                                              "ba"));
    }

    void theStatusLineCountsCharactersTheEncodingLacks() {
        // Inserted as an edit, so that the undo below can take it back and the count with it.
        Memo1(window)->insertPlainText("Жук");
        QCOMPARE(
            StatusBar1(window)->text(),
            QString("Vstupní okno: počet znaků mimo kódování ISO 8859-2: 3 (zapíší se jako ?)"));
        // Each of the three letters becomes one question mark, so the number in the status line is
        // the number of characters lost.
        QCOMPARE(window->PaneBytes(Memo1(window)), Bytes("???"));
        Memo1(window)->undo();
        QCOMPARE(StatusBar1(window)->text(), QString());
        Memo2(window)->insertPlainText("łЖ€"); // Windows 1250 has ł and €
        QCOMPARE(
            StatusBar1(window)->text(),
            QString("Výstupní okno: počet znaků mimo kódování WINDOWS 1250: 1 (zapíší se jako ?)"));
    }

    void onlyTheRightButtonFlipsWordWrap() {
        window->show();
        QTest::mouseClick(CheckBox1(window), Qt::LeftButton);
        QVERIFY(!CheckBox1(window)->isChecked());
        QCOMPARE(Memo1(window)->lineWrapMode(), QPlainTextEdit::NoWrap);
        QTest::mouseClick(CheckBox1(window), Qt::RightButton);
        QVERIFY(CheckBox1(window)->isChecked());
        QCOMPARE(Memo1(window)->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        // The left button does not uncheck the box either: the state set by the right button
        // stays.
        QTest::mouseClick(CheckBox1(window), Qt::LeftButton);
        QVERIFY(CheckBox1(window)->isChecked());
        QTest::mouseClick(CheckBox2(window), Qt::RightButton);
        QCOMPARE(Memo2(window)->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        // The middle button flips the wrap as well, here back to NoWrap.
        QTest::mouseClick(CheckBox2(window), Qt::MiddleButton);
        QCOMPARE(Memo2(window)->lineWrapMode(), QPlainTextEdit::NoWrap);
    }

    void selectAndClear() {
        window->show();
        // A widget has the focus only while its window is active, so the focus checks below depend
        // on this wait.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        Memo1(window)->setPlainText("abc");
        BitBtn3(window)->click();
        QCOMPARE(Memo1(window)->textCursor().selectedText(), QString("abc"));
        QVERIFY(Memo1(window)->hasFocus());
        Memo2(window)->setPlainText("xyz");
        // click() does not move the focus, so it is put on the button by hand. Clearing the output
        // pane then leaves it off Memo2, while clearing the input pane brings it to Memo1.
        BitBtn7(window)->setFocus();
        BitBtn7(window)->click();
        QCOMPARE(Memo2(window)->toPlainText(), QString());
        QVERIFY(!Memo2(window)->hasFocus());
        BitBtn4(window)->click();
        QCOMPARE(Memo1(window)->toPlainText(), QString());
        QVERIFY(Memo1(window)->hasFocus());
    }

    void clearingAndLoadingCanBeUndone() {
        WriteFile(*dir / "a.txt", "loaded\r\n");
        Memo1(window)->setPlainText("typed by hand");
        Load(*dir / "a.txt");
        QCOMPARE(Memo1(window)->toPlainText(), QString("loaded\n"));
        // The load is a single step in the undo history: one undo removes the loaded text and
        // brings back what it replaced. Clearing works the same way.
        Memo1(window)->undo();
        QCOMPARE(Memo1(window)->toPlainText(), QString("typed by hand"));
        BitBtn4(window)->click();
        QCOMPARE(Memo1(window)->toPlainText(), QString());
        Memo1(window)->undo();
        QCOMPARE(Memo1(window)->toPlainText(), QString("typed by hand"));
        Memo2(window)->setPlainText("converted");
        BitBtn7(window)->click();
        Memo2(window)->undo();
        QCOMPARE(Memo2(window)->toPlainText(), QString("converted"));
        // Cancel in the dialog loads nothing, not even the name it held before.
        desktop->openAnswers.enqueue(QString());
        BitBtn8(window)->click();
        QCOMPARE(Memo1(window)->toPlainText(), QString("typed by hand"));
    }

    void printsTheChosenPaneIntoTheDefaultPrinter() {
        // With a file set here, the fake desktop's print goes into a PDF whose text can be read
        // back.
        desktop->printFile = Q(*dir / "input.pdf");
        QStringList lines;
        for (int i = 1; i <= 120; ++i) {
            lines << QString("radek %1").arg(i);
        }
        // One word with no place to break it, and a line with a form feed in its middle.
        lines << QString(400, 'w') << "konec\fnova strana";
        Memo1(window)->setPlainText(lines.join('\n'));
        Memo2(window)->setPlainText("vystup");
        BitBtn9(window)->click();
        QVERIFY(BitBtn9(window)->isEnabled());
        QCOMPARE(StatusBar1(window)->text(), QString());
        QCOMPARE(desktop->beeps, 1);

        std::string text = PdfText(*dir / "input.pdf");
        std::string info = morvex::test::RunProgram({"pdfinfo", *dir / "input.pdf"}).out;
        QVERIFY(info.find("Tisk editovacího okna") != std::string::npos);
        // The line end keeps "radek 1" from matching "radek 10" or "radek 100".
        QVERIFY(text.find("radek 1\n") < text.find("radek 2\n"));
        QVERIFY(text.find("radek 119") < text.find("radek 120"));
        QVERIFY(text.find("vystup") == std::string::npos);
        // 120 lines do not fit one page, and the form feed starts another.
        const auto pages = std::count(text.begin(), text.end(), '\f');
        // At least two pages for the lines up to the form feed and one for the text after it.
        QVERIFY(pages >= 3);
        // The last form feed before "nova strana" has to come after "konec", so a page ends
        // between the two.
        QVERIFY(text.rfind('\f', text.find("nova strana")) > text.find("konec"));
        // The 400-character line wraps: no printed line holds it whole.
        QVERIFY(text.find(std::string(400, 'w')) == std::string::npos);
        // Fifty letters still stand together, so the long word is broken near the page's width and
        // not into small pieces.
        QVERIFY(text.find(std::string(50, 'w')) != std::string::npos);

        desktop->printFile = Q(*dir / "output.pdf");
        BitBtn10(window)->click();
        QVERIFY(BitBtn10(window)->isEnabled() && BitBtn9(window)->isEnabled());
        std::string output = PdfText(*dir / "output.pdf");
        QVERIFY(output.find("vystup") != std::string::npos);
        QVERIFY(output.find("radek") == std::string::npos);
    }

    void withoutAPrinterPrintingSaysSoAndRestoresTheButtons() {
        Memo1(window)->setPlainText("text");
        // No printFile is set in this test, so the fake desktop has no printer to offer.
        BitBtn10(window)->click();
        QCOMPARE(desktop->messages.size(), std::size_t{1});
        QCOMPARE(desktop->messages[0].first, morvex::MessageKind::Error);
        QVERIFY(desktop->messages[0].second.contains("tiskárna"));
        // Both buttons are checked, since a print that fails has to give them back as one that
        // succeeds does.
        QVERIFY(BitBtn9(window)->isEnabled() && BitBtn10(window)->isEnabled());
        QCOMPARE(StatusBar1(window)->text(), QString());
    }

    void newFileEmptiesOrCreatesAndCancelDoesNothing() {
        // A file with text is emptied only when the user says so.
        WriteFile(*dir / "full.txt", "content");
        desktop->openAnswers.enqueue(Q(*dir / "full.txt"));
        Nov1(window)->trigger();
        QCOMPARE(desktop->questions, QStringList{"Soubor \"" + Q(*dir / "full.txt") +
                                                 "\" už existuje a není prázdný.\rVyprázdnit ho?"});
        QCOMPARE(ReadFile(*dir / "full.txt"), Bytes("content"));
        desktop->openAnswers.enqueue(Q(*dir / "full.txt"));
        desktop->confirmAnswers.enqueue(true);
        Nov1(window)->trigger();
        QCOMPARE(ReadFile(*dir / "full.txt"), Bytes());
        desktop->openAnswers.enqueue(Q(*dir / "full.txt")); // empty now: no question
        Nov1(window)->trigger();
        // Three openings gave two questions: the third found the file already empty.
        QCOMPARE(desktop->questions.size(), 2);
        desktop->openAnswers.enqueue(QString());
        SpeedButton2(window)->click();
        QCOMPARE(fs::directory_iterator(dir->Path()) != fs::directory_iterator(), true);
        QVERIFY(!fs::exists(*dir / "new.txt"));
        desktop->openAnswers.enqueue(Q(*dir / "new.txt"));
        SpeedButton2(window)->click();
        QVERIFY(fs::exists(*dir / "new.txt") && fs::file_size(*dir / "new.txt") == 0);
    }

    void sendingHandsThePaneToTheMailProgram() {
        Memo1(window)->setPlainText("Dobrý den\nposílám");
        Poslat1(window)->trigger();
        // The mail body has CR LF after the last line too, though the pane has no break there; a
        // save of the same pane would not add one.
        QCOMPARE(desktop->mailBodies, QStringList{"Dobrý den\r\nposílám\r\n"});
        QVERIFY(desktop->messages.empty());
        // Makes the fake desktop report a failure with this reason, which the window puts after
        // its own words.
        desktop->mailFailure = "xdg-email: nenašel potřebný program (kód 3)";
        SpeedButton1(window)->click();
        QCOMPARE(desktop->MessageTexts(),
                 QStringList{"Text nelze předat poštovnímu programu: xdg-email: nenašel "
                             "potřebný program (kód 3)"});
    }

    void aBodyTooLongToHandOverIsRefusedNotCut() {
        morvex::QtDesktop real; // the real one: it gives up before starting anything
        QString failure;
        // 200000 characters are twice the limit in the message. The callback has run by the time
        // ComposeMail returns, so failure can be compared without waiting.
        real.ComposeMail(window.get(), QString(200000, 'a'),
                         [&failure](const QString& why) { failure = why; });
        QCOMPARE(failure, QString("text je delší, než adresa mailto: unese (100000 znaků)"));
    }

    void aMessageBoxIsAsLargeAsTheWindowsText() {
        // At a large font the text wraps at about sixty characters, never a word a line,
        // and the icon is two lines high.
        QFont large = window->font();
        large.setPointSizeF(16);
        window->setFont(large);
        const QString text = "Autodetekcí nebyla nalezena správná kódová stránka (CP jako Code "
                             "Page)!\rVypněte autodetekci a vyberte správnou CP ručně!";
        QString shown;
        QSize message;
        int icon = 0;
        QFont font;
        // The box exists only while ShowMessage runs, so its measures are copied out here and
        // compared afterwards. If no box is open, shown stays empty and the first comparison
        // fails.
        QTimer::singleShot(0, window.get(), [&] {
            auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (box == nullptr) {
                return;
            }
            const auto* label = box->findChild<QLabel*>("MessageText");
            shown = label->text();
            message = label->size();
            font = box->font();
            // The icon's label is not looked up by name: the tallest pixmap of all the labels is
            // taken, and a label without one counts as 0.
            for (const QLabel* each : box->findChildren<QLabel*>()) {
                icon = std::max(icon, each->pixmap().height());
            }
            box->accept();
        });
        morvex::QtDesktop().ShowMessage(window.get(), morvex::MessageKind::Warning, text);
        QCOMPARE(shown, QString(text).replace('\r', '\n'));
        QCOMPARE(font.pointSizeF(), 16.0);
        const QFontMetrics metrics(font);
        // A width of at least 40 average characters rules out a narrow column with a word on each
        // line.
        QVERIFY(message.width() >= 40 * metrics.averageCharWidth());
        QVERIFY(message.height() <= 4 * metrics.lineSpacing()); // two lines, or three
        QVERIFY(icon >= 2 * metrics.height());
    }

    void helpOpensTheHelpPage() {
        Npovda1(window)->trigger();
        SpeedButton4(window)->click();
        // The menu item and the button each ask for the same page, so it is recorded twice.
        QCOMPARE(desktop->openedDocuments,
                 (QStringList{window->HelpIndexPath(), window->HelpIndexPath()}));
    }

    void aboutBoxShowsNameAndVersionEveryTime() {
        for (int time = 0; time < 2; ++time) {
            QTimer::singleShot(0, &window->AboutBox(), [this] {
                QCOMPARE(window->AboutBox().Label1->text(), QString("MORVEX"));
                QCOMPARE(window->AboutBox().Label2->text(), QString(MORVEX_VERSION));
                // Spoils the label, so that the second round passes only if the box sets its text
                // again when it opens.
                window->AboutBox().Label1->setText("changed");
                window->AboutBox().OKButton->click();
            });
            Oprogramu1(window)->trigger();
        }
        QCOMPARE(window->AboutBox().windowTitle(), QString("O programu"));
    }

    void theAboutBoxFollowsTheScaleOfTheWindowsContent() {
        std::vector<std::pair<double, QSize>> shown; // the box's points and size
        for (int time = 0; time < 2; ++time) {
            QTimer::singleShot(0, &window->AboutBox(), [&] {
                QCOMPARE(window->AboutBox().font().pointSizeF(), window->font().pointSizeF());
                // sizeHint is what the content asks for at this font, whatever size the box has
                // been given on the screen.
                shown.emplace_back(window->AboutBox().font().pointSizeF(),
                                   window->AboutBox().sizeHint());
                window->AboutBox().OKButton->click();
            });
            Oprogramu1(window)->trigger();
            // The four steps after the first round make the second box smaller; those after the
            // second round are not measured.
            for (int step = 0; step < 4; ++step) {
                SpeedButton6(window)->click(); // "Zmenši"
            }
        }
        QCOMPARE(shown.size(), std::size_t{2});
        QVERIFY(shown[1].first < shown[0].first);
        QVERIFY(shown[1].second.width() < shown[0].second.width());
        QVERIFY(shown[1].second.height() < shown[0].second.height());
    }
};

// Makes the QApplication that the widgets need, then runs the private slots as tests.
QTEST_MAIN(PaneCommandsTest)
#include "PaneCommandsTest.moc"
