// The main window driven through its real widgets on the offscreen platform, on
// real files in a temporary folder.

#include "FakeDesktop.h"
#include "TestSupport.h"
#include "WindowTestSupport.h"
#include "jobs/Detection.h"
#include "ui/PaneText.h"
#include "ui/WindowStyle.h"
#include "ui/morvex_u.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QSplitter>
#include <QStatusBar>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>
#include <filesystem>
#include <memory>
#include <sys/stat.h>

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

// Windows 1250 bytes as the text they stand for.
QString WindowsText(const Bytes& bytes) {
    // The line end is left at PaneFormat's default.
    return morvex::PaneText(bytes, {morvex::Encoding::W});
}

// The fourth byte, 0xB9, is the same in kLatin2: the conversion into Latin II is expected to leave
// it as it is, so this text also covers a byte that passes through unchanged.
const Bytes kWindows = "P\xF8\xED\xB9 \x9Elu\x9Dou\xE8k\xFD k\xF9\xF2 \xFApl \x9A\x9A\n";
// Ends in CR LF where kWindows ends in LF. A converted file keeps its own line end, so the file
// tests compare with this text after replacing its last two bytes with one LF.
const Bytes kLatin2 = "P\xFD\xA1\xB9 \xA7lu\x9Cou\x9Fk\xEC k\x85\xE5 \xA3pl \xE7\xE7\r\n";
// Czech letters only: typed into a pane, they come out of a conversion as the same text.
const QString kLetters = "Přímo žluťoučký kůň úpěl ďábelské ódy";
// The literal is cut where a letter that is also a hex digit follows an escape: \xA0 before "b"
// and \xA2 before "d" would otherwise swallow them.
const Bytes kLettersLatin2 = "P\xFD\xA1mo \xA7lu\x9Cou\x9Fk\xEC k\x85\xE5 \xA3p\xD8l "
                             "\xD4\xA0"
                             "belsk\x82 \xA2"
                             "dy";

} // namespace

// Each test gets a fresh window, a fake desktop and a temporary folder, and works the window by
// clicking its widgets. The desktop answers dialogs from queues, so an answer has to be queued
// before the click that asks for it, and it records the messages, titles, beeps and opened
// documents that the tests compare. A click on BitBtn1 only starts a conversion on a worker
// thread; WaitForRun has to come before a test looks at the result.
class WindowTest : public QObject {
    Q_OBJECT

private:
    // The window refers to the desktop and keeps its files in the folder. Members are destroyed in
    // reverse order of declaration, so the order here lets the window go first even without
    // cleanup.
    std::unique_ptr<TempDir> dir;
    std::unique_ptr<FakeDesktop> desktop;
    std::unique_ptr<TForm1> window;

    void Open(const std::vector<std::string>& parameters = {}) {
        // The new window is built before the old one is destroyed, so for a moment both exist.
        window = std::make_unique<TForm1>(*desktop, parameters);
    }

    void PickFile(const std::string& path) {
        // The click opens the dialog and takes the answer at once, so the answer must already be
        // in the queue. RadioButton8 then stands for the single file and its path is in Edit2.
        desktop->openAnswers.enqueue(Q(path));
        RadioButton8(window)->click();
    }

    // Writes and picks DATA.DBF, a dBASE III table of one character field and one
    // record, 0x9A (š in Windows 1250); returns its bytes.
    Bytes PickDbaseTable() {
        // A dBASE record begins with a flag for deletion. The space says the record is in use, and
        // the field's one character follows it.
        Bytes table = morvex::test::DbaseTable(0x03, {{"NAME", 'C', 1}}, {" \x9A"});
        WriteFile(*dir / "DATA.DBF", table);
        PickFile(*dir / "DATA.DBF");
        return table;
    }

private slots:
    void init() {
        dir = std::make_unique<TempDir>();
        // Comes before the window is built, so that the working files and the settings land in the
        // temporary folder and not in the user's own.
        morvex::test::UseFolderForWindows(*dir);
        desktop = std::make_unique<FakeDesktop>();
        Open();
    }

    void cleanup() {
        // The reverse of init: the window still needs the desktop and the folder while it is being
        // destroyed.
        window.reset();
        desktop.reset();
        dir.reset();
    }

    void startsInPaneModeWithItsDefaults() {
        QCOMPARE(window->windowTitle(), QString("Morvex32 v " MORVEX_VERSION));
        QVERIFY(RadioButton13(window)->isChecked() && RadioButton15(window)->isChecked());
        // RadioButton15 is checked but disabled, so both states are looked at.
        QVERIFY(!RadioButton15(window)->isEnabled());
        QVERIFY(RadioButton3(window)->isChecked() && RadioButton4(window)->isChecked());
        QVERIFY(CheckBox4(window)->isChecked() && CheckBox3(window)->isChecked() &&
                CheckBox5(window)->isChecked());
        // isHidden() instead of isVisible(), because the window has not been shown and isVisible()
        // would be false for any of its widgets.
        QVERIFY(Gauge2(window)->isHidden());
        QCOMPARE(BitBtn1(window)->text(), QString("&Převeď--->"));
        QVERIFY(BitBtn1(window)->isDefault());
        // Working files of this window's own, in the private working folder.
        QVERIFY(window->WorkFile1().startsWith(Q(*dir / "run/morvex32/xwzyx901-")));
        QVERIFY(window->WorkFile2().startsWith(Q(*dir / "run/morvex32/xwzyx902-")));
        QVERIFY(window->WorkFile1().endsWith(".tmp") && window->WorkFile2().endsWith(".tmp"));
        // A second window in the same process gets other names, which is what lets two windows
        // convert at the same time without sharing a file.
        morvex::TForm1 other(*desktop, {});
        QVERIFY(other.WorkFile1() != window->WorkFile1() &&
                other.WorkFile2() != window->WorkFile2());
        QVERIFY(window->HelpIndexPath().endsWith("/index.html"));
        QVERIFY(window->findChild<QObject*>("Konec1") != nullptr);
    }

    void withoutAPrivateWorkingFolderItWarnsAndDoesNotStart() {
        // Folders that cannot be made: the program has nowhere to keep its working files.
        qputenv("XDG_RUNTIME_DIR", "/proc/morvex-none");
        qputenv("XDG_CACHE_HOME", "/proc/morvex-none");
        Open();
        qunsetenv("XDG_CACHE_HOME");
        QVERIFY(!window->StartedUp());
        // The message text separates its lines with a CR, so the expected text does as well.
        QCOMPARE(desktop->MessageTexts(),
                 QStringList{"Nelze vytvořit pracovní adresář \"/proc/morvex-none/morvex32/\"!\r"
                             "Vytvořte pracovní adresář /proc/morvex-none/morvex32/ "
                             "ručně a přiřaďte mu prava RWC!"});
    }

    void paneModeTellsWhatTheTargetLacks() {
        // Out of UTF-8 a character Windows 1250 lacks stays as it was, and the status
        // line says so once the run has ended.
        RadioButton20(window)->setChecked(true); // source UTF-8
        RadioButton4(window)->setChecked(true);  // target Windows 1250
        Memo1(window)->setPlainText("Žluť\nkůň ☺ a ☺");
        BitBtn1(window)->click();
        window->WaitForRun();
        // Columns count characters, not bytes: in "kůň ☺" the sign is the fifth character,
        // although in UTF-8 it starts at the seventh byte.
        QCOMPARE(StatusBar1(window)->text(),
                 QString("Převod: 2 znaky nemají v kódování WINDOWS 1250 obdobu (první na řádku "
                         "2, sloupci 5), ponechány jako UTF-8"));
        // The character without a counterpart stays as its three UTF-8 bytes among single Windows
        // 1250 bytes, and the pane's line break comes out as CR LF.
        QVERIFY(
            window->PaneBytes(Memo2(window)).starts_with("\x8Elu\x9D\r\nk\xF9\xF2 \xE2\x98\xBA"));
        // A text that converts whole leaves the line empty.
        Memo1(window)->setPlainText("Žluť");
        BitBtn1(window)->click();
        window->WaitForRun();
        // The second run must clear what the first one wrote: a status left over would speak of
        // the wrong text.
        QCOMPARE(StatusBar1(window)->text(), QString());
    }

    void paneModeConvertsIntoTheOutputPane() {
        // Typed text is text: the input pane writes it in the source encoding (ISO
        // 8859-2 at start), the output pane shows the Latin II bytes as the same text.
        Memo1(window)->setPlainText(kLetters);
        RadioButton5(window)->setChecked(true); // target Latin II 852
        BitBtn1(window)->click();
        window->WaitForRun();
        QCOMPARE(Memo2(window)->toPlainText(), kLetters);
        // The text check alone would pass if the input had merely been copied into the output
        // pane; the bytes show that it was converted.
        QCOMPARE(window->PaneBytes(Memo2(window)), kLettersLatin2);
        QVERIFY(RadioButton3(window)->isChecked()); // detected ISO 8859-2
        // Both working files are gone once the run has ended, not just when the window closes.
        QVERIFY(!fs::exists(window->WorkFile1().toStdString()));
        QVERIFY(!fs::exists(window->WorkFile2().toStdString()));
        QCOMPARE(desktop->beeps, 1);
        QVERIFY(desktop->messages.empty());
        QCOMPARE(StatusBar1(window)->text(), QString());
        QCOMPARE(window->windowTitle(), QString("Morvex32 v " MORVEX_VERSION));
    }

    void paneConversionKeepsEveryLineEnd() {
        // Windows 1250 with a trailing empty line and a lone CR, into Latin II.
        CheckBox4(window)->setChecked(false);
        RadioButton1(window)->setChecked(true);
        Memo1(window)->setPlainText(WindowsText("\x9A\r\n\xE1\rx\r\n\r\n"));
        RadioButton5(window)->setChecked(true);
        BitBtn1(window)->click();
        window->WaitForRun();
        // Three CR LF and a lone CR go in, and the same ends come out in the same places. The last
        // CR LF closes an empty line, which a careless split and join would lose; the lone CR has
        // to pass through the panes without becoming a line break.
        QCOMPARE(window->PaneBytes(Memo2(window)), Bytes("\xE7\r\n\xA0\rx\r\n\r\n"));
    }

    void twoWindowsConvertingTheirPanesAtOnceKeepTheirOwnTexts() {
        // Each window converts on its own worker thread, both at once.
        // "žluťoučký kůň " over and over, in Windows 1250 and in Latin II.
        Bytes windows;
        Bytes latin2;
        // One round is 14 bytes, so the first window gets 11229 * 14 = 157206 bytes, while the
        // second gets a single short sentence.
        for (int i = 0; i < 11229; ++i) {
            windows += "\x9Elu\x9Dou\xE8k\xFD k\xF9\xF2 ";
            latin2 += "\xA7lu\x9Cou\x9Fk\xEC k\x85\xE5 ";
        }
        const QString first = WindowsText(windows);
        const QString second = kLetters;
        TForm1 other(*desktop, {});
        Memo1(window)->setPlainText(first);
        RadioButton5(window)->setChecked(true);
        Memo1(&other)->setPlainText(second);
        RadioButton5(&other)->setChecked(true);
        BitBtn1(window)->click();
        BitBtn1(&other)->click();
        // No events are handled between the two clicks and this check, so both runs still count as
        // running, however soon their workers finish.
        QVERIFY(window->Running() && other.Running());
        window->WaitForRun();
        other.WaitForRun();
        // Texts of such different length and content show at once if one window has read or
        // written the other's working file.
        QCOMPARE(Memo2(window)->toPlainText(), first);
        QCOMPARE(Memo2(&other)->toPlainText(), second);
        QCOMPARE(window->PaneBytes(Memo2(window)), latin2);
        QVERIFY(desktop->messages.empty());
    }

    void paneModeWithNothingToDetectWarnsAndKeepsTheOutput() {
        Memo1(window)->setPlainText("plain ASCII");
        Memo2(window)->setPlainText("kept");
        BitBtn1(window)->click();
        window->WaitForRun();
        QCOMPARE(desktop->MessageTexts(),
                 QStringList{QString::fromStdString(std::string(morvex::kNoEncodingFoundMessage))});
        // The message does not stop the run. It goes on with the pair that is set, and the
        // converted text replaces "kept".
        QCOMPARE(Memo2(window)->toPlainText(), QString("plain ASCII")); // ISO -> W, ASCII stays
    }

    void paneModeSaysWhenDetectionIsInDoubt() {
        // "maľ" in Windows 1250 is "maž" in ISO 8859-2 and "maż" in Latin II: detection
        // chooses as ever, and the status line says how little sure it is.
        Memo1(window)->setPlainText(WindowsText("ma\xBE\n"));
        BitBtn1(window)->click();
        window->WaitForRun();
        QVERIFY(desktop->messages.empty());
        const QString status = StatusBar1(window)->text();
        // Only the beginning of the text and the label of the figure are compared, so the figure
        // itself may change with the detection.
        QVERIFY2(status.startsWith("kódování nejisté: ") && status.contains(", jistota "),
                 qPrintable(status));
        // A sure choice says nothing of it.
        Memo1(window)->setPlainText(WindowsText(kWindows));
        BitBtn1(window)->click();
        window->WaitForRun();
        // The doubt of the run before must be gone as well.
        QCOMPARE(StatusBar1(window)->text(), QString());
    }

    void fileModeKeepsTheOriginalAsBackup() {
        WriteFile(*dir / "text.txt", kWindows);
        // The mode is 0740, which a newly created file would hardly get by default. The check
        // further down passes only if the converted file takes over the mode of the original.
        fs::permissions(*dir / "text.txt", fs::perms::owner_all | fs::perms::group_read);
        PickFile(*dir / "text.txt");
        QCOMPARE(desktop->dialogTitles, QStringList{"Zadejte soubor pro převod"});
        QVERIFY(RadioButton14(window)->isChecked());
        RadioButton5(window)->setChecked(true);
        BitBtn1(window)->click();
        window->WaitForRun();
        QCOMPARE(ReadFile(*dir / "text.bak"), kWindows);
        // Starts at the size minus 2 and replaces two bytes, CR and LF, with one LF: the file had
        // LF and keeps it.
        QCOMPARE(ReadFile(*dir / "text.txt"), Bytes(kLatin2).replace(kLatin2.size() - 2, 2, "\n"));
        QCOMPARE(fs::status(*dir / "text.txt").permissions() & fs::perms::all,
                 fs::perms::owner_all | fs::perms::group_read);
        // A finished file run puts the window back to the pane and empties both path fields, so
        // the next click on Convert cannot repeat it.
        QVERIFY(RadioButton13(window)->isChecked());
        QVERIFY(Edit1(window)->text().isEmpty() && Edit2(window)->text().isEmpty());
    }

    void enterConvertsWhatTheModesDialogChose() {
        // Chosen from the keyboard, the mode's dialog leaves the focus on Convert.
        window->show();
        // focusWidget() is null while no window of the program is active, and the key below would
        // have nowhere to go.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        WriteFile(*dir / "text.txt", kWindows);
        RadioButton8(window)->setFocus();
        PickFile(*dir / "text.txt");
        RadioButton5(window)->setChecked(true);
        // The key goes to whichever widget has the focus, not to BitBtn1 by name; that way the
        // test depends on where the dialog left the focus.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        window->WaitForRun();
        QVERIFY(fs::exists(*dir / "text.bak"));
        QCOMPARE(ReadFile(*dir / "text.bak"), kWindows);
    }

    void fileModeTellsWhatTheTargetLacks() {
        WriteFile(*dir / "text.txt", "Žluť ☺\n");
        PickFile(*dir / "text.txt");
        RadioButton4(window)->setChecked(true); // target Windows 1250, the source detected
        BitBtn1(window)->click();
        window->WaitForRun();
        // The letters become single bytes, while the sign without a counterpart keeps its three
        // UTF-8 bytes. The file's own LF stays.
        QCOMPARE(ReadFile(*dir / "text.txt"), Bytes("\x8Elu\x9D \xE2\x98\xBA\n"));
        // The wording follows the number: one file and one character use the singular, where the
        // pane test with two characters has the plural.
        QCOMPARE(StatusBar1(window)->text(),
                 "Převedeno: 1 soubor; \"" + Q(*dir / "text.txt") +
                     "\": 1 znak nemá v kódování WINDOWS 1250 obdobu (první na řádku 1, sloupci "
                     "6), ponechán jako UTF-8");
    }

    void fileModeLeavesAFileWhoseBackupNameIsTaken() {
        WriteFile(*dir / "text.txt", kWindows);
        WriteFile(*dir / "text.bak", "older backup");
        PickFile(*dir / "text.txt");
        RadioButton5(window)->setChecked(true);
        BitBtn1(window)->click();
        window->WaitForRun();
        // The older backup is kept at the price of not converting: without a free backup name the
        // original would have no copy. The run ends with its usual beep and no message.
        QCOMPARE(ReadFile(*dir / "text.bak"), Bytes("older backup"));
        QCOMPARE(ReadFile(*dir / "text.txt"), kWindows);
        QVERIFY(desktop->messages.empty());
        QCOMPARE(desktop->beeps, 1);
    }

    void fileModeOnAnEmptyFileDoesNothing() {
        WriteFile(*dir / "empty.txt", "");
        PickFile(*dir / "empty.txt");
        BitBtn1(window)->click();
        window->WaitForRun();
        // No backup either: an empty file is left before anything is renamed or written.
        QVERIFY(!fs::exists(*dir / "empty.bak"));
        QVERIFY(desktop->messages.empty());
    }

    void fileModeRefusesABackupFile() {
        WriteFile(*dir / "B.BAK", kWindows);
        PickFile(*dir / "B.BAK");
        BitBtn1(window)->click();
        window->WaitForRun();
        // The backup of B.BAK would be B.bak. The two names differ only in case and are treated as
        // the same, so the run is refused.
        QCOMPARE(desktop->MessageTexts(),
                 QStringList{"Zdrojový a cílový soubor nemohou mít stejné jméno!"});
        QCOMPARE(ReadFile(*dir / "B.BAK"), kWindows);
        // On a file system that ignores case, B.bak is found because it is B.BAK itself; that is
        // allowed, a second file is not.
        QVERIFY(!fs::exists(*dir / "B.bak") || fs::equivalent(*dir / "B.bak", *dir / "B.BAK"));
        QVERIFY(RadioButton8(window)->isChecked()); // nothing reset
    }

    void cancelInAFileDialogLeavesTheWindowAsItWas() {
        WriteFile(*dir / "a.txt", kWindows);
        WriteFile(*dir / "d.txt", kWindows);
        // A text in the path field that no dialog put there, to show that a cancelled dialog
        // leaves it alone.
        Edit1(window)->setText(Q(*dir / "typed.txt"));
        for (QRadioButton* picking : {RadioButton8(window), RadioButton18(window)}) {
            // An empty answer stands for Cancel. The click itself already checks the button, so
            // the window has to put the earlier choice back.
            desktop->openAnswers.enqueue(QString()); // Cancel
            picking->click();
            QVERIFY(RadioButton13(window)->isChecked()); // still the pane
            QVERIFY(RadioButton15(window)->isChecked());
            QCOMPARE(Edit1(window)->text(), Q(*dir / "typed.txt"));
        }
        // Cancel after a file was picked keeps that file; after a folder, that folder.
        PickFile(*dir / "a.txt");
        desktop->openAnswers.enqueue(QString());
        RadioButton18(window)->click();
        QVERIFY(RadioButton8(window)->isChecked());
        QCOMPARE(Edit2(window)->text(), Q(*dir / "a.txt"));
        // The answer is a file, and the window takes the folder it lies in: Edit1 gets that folder
        // with "*.*" at its end.
        desktop->openAnswers.enqueue(Q(*dir / "d.txt"));
        RadioButton18(window)->click();
        // Now the other way round: with a folder chosen, cancelling the single file's dialog has
        // to return to the folder.
        desktop->openAnswers.enqueue(QString());
        RadioButton8(window)->click();
        QVERIFY(RadioButton18(window)->isChecked());
        QCOMPARE(Edit1(window)->text(), Q(*dir / "*.*"));
        QCOMPARE(ReadFile(*dir / "a.txt"), kWindows); // nothing converted
        QVERIFY(desktop->messages.empty());
    }

    void undefinedPairTouchesNothing() {
        WriteFile(*dir / "text.txt", kWindows);
        PickFile(*dir / "text.txt");
        CheckBox4(window)->setChecked(false);
        RadioButton20(window)->setChecked(true); // UTF-8 into Latin II: no conversion
        RadioButton5(window)->setChecked(true);
        BitBtn1(window)->click();
        window->WaitForRun();
        // The pair is refused before the file is touched, so there is no backup and the bytes are
        // the same. The window still goes back to the pane as after a run that converted.
        QCOMPARE(desktop->MessageTexts(), QStringList{"Tato kombinace není definována!"});
        QCOMPARE(ReadFile(*dir / "text.txt"), kWindows);
        QVERIFY(!fs::exists(*dir / "text.bak"));
        QVERIFY(RadioButton13(window)->isChecked()); // the final reset ran

        // The refusal above is still recorded and is dropped first. The pane run then uses the
        // same pair, whose buttons were left as they were.
        desktop->messages.clear();
        Memo1(window)->setPlainText("text");
        Memo2(window)->setPlainText("kept");
        BitBtn1(window)->click();
        window->WaitForRun();
        // Unlike a run in which detection finds nothing, a refused pair leaves the output pane as
        // it was.
        QCOMPARE(Memo2(window)->toPlainText(), QString("kept"));
    }

    void dbaseHeaderInFileMode() {
        PickDbaseTable();
        CheckBox4(window)->setChecked(false);
        RadioButton1(window)->setChecked(true);
        RadioButton5(window)->setChecked(true);
        BitBtn1(window)->click();
        window->WaitForRun();
        // The expected table is built anew with the converted record. The conversion also writes
        // header bytes 28 and 29, so these two are set by hand; the rest of the header has to stay
        // the same.
        Bytes expected = morvex::test::DbaseTable(0x03, {{"NAME", 'C', 1}}, {" \xE7"});
        expected[28] = '\0';
        expected[29] = '\x1F';
        QCOMPARE(ReadFile(*dir / "DATA.DBF"), expected);
    }

    void aDbaseTableIntoUtf8IsRefusedWithAnErrorBox() {
        const Bytes table = PickDbaseTable();
        CheckBox4(window)->setChecked(false);
        RadioButton1(window)->setChecked(true);
        RadioButton21(window)->setChecked(true); // UTF-8
        BitBtn1(window)->click();
        window->WaitForRun();
        QCOMPARE(desktop->messages.size(), std::size_t{1});
        // The refusal is an error box, and the table keeps its bytes. No backup is made, so the
        // refusal comes before the rename.
        QCOMPARE(desktop->messages[0].first, morvex::MessageKind::Error);
        QVERIFY(desktop->messages[0].second.contains("nelze převést do UTF-8"));
        QCOMPARE(ReadFile(*dir / "DATA.DBF"), table);
        QVERIFY(!fs::exists(*dir / "DATA.bak"));
        // A directory run passes it over, and says so at its end.
        desktop->openAnswers.enqueue(Q(*dir / "DATA.DBF"));
        RadioButton18(window)->click();
        RadioButton21(window)->setChecked(true);
        BitBtn1(window)->click();
        window->WaitForRun();
        // Still the one box from the single file: the folder run adds none, and its count of
        // skipped tables goes to the status line.
        QCOMPARE(desktop->messages.size(), std::size_t{1});
        QCOMPARE(ReadFile(*dir / "DATA.DBF"), table);
        QVERIFY2(StatusBar1(window)->text().contains("tabulky dBASE 1"),
                 qPrintable(StatusBar1(window)->text() + desktop->MessageTexts().join("|")));
    }

    void directoryModeConvertsEachFileOnce() {
        fs::create_directory(*dir / "d");
        fs::create_directory(*dir / "d/sub");
        // Both a.txt and a.htm would have a.bak as their backup, and b.bak already has the ending
        // of a backup. The file in the subfolder is there to show that the run does not go down
        // into it.
        WriteFile(*dir / "d/a.txt", kWindows);
        WriteFile(*dir / "d/a.htm", kWindows);
        WriteFile(*dir / "d/b.bak", kWindows);
        WriteFile(*dir / "d/sub/c.txt", kWindows);
        desktop->openAnswers.enqueue(Q(*dir / "d/a.txt"));
        RadioButton18(window)->click();
        QCOMPARE(Edit1(window)->text(), Q(*dir / "d/*.*"));
        RadioButton1(window)->setChecked(true);
        RadioButton5(window)->setChecked(true);
        BitBtn1(window)->click();
        window->WaitForRun();
        const Bytes converted = Bytes(kLatin2).replace(kLatin2.size() - 2, 2, "\n");
        // Files are taken in order of name, so a.htm comes before a.txt and gets a.bak. When a.txt
        // has its turn the name is in use, and the file is left alone.
        QCOMPARE(ReadFile(*dir / "d/a.htm"), converted); // first by name
        QCOMPARE(ReadFile(*dir / "d/a.bak"), kWindows);
        QCOMPARE(ReadFile(*dir / "d/a.txt"), kWindows); // its backup name was taken
        QCOMPARE(ReadFile(*dir / "d/b.bak"), kWindows);
        QCOMPARE(ReadFile(*dir / "d/sub/c.txt"), kWindows);
        QVERIFY(Gauge2(window)->isHidden());

        // A second run converts nothing.
        desktop->openAnswers.enqueue(Q(*dir / "d/a.txt"));
        RadioButton18(window)->click();
        RadioButton1(window)->setChecked(true);
        RadioButton5(window)->setChecked(true);
        BitBtn1(window)->click();
        window->WaitForRun();
        QCOMPARE(ReadFile(*dir / "d/a.htm"), converted);
        QCOMPARE(ReadFile(*dir / "d/a.txt"), kWindows);
        QCOMPARE(ReadFile(*dir / "d/a.bak"), kWindows);
    }

    void directoryModeRewritesCharsetsIntoUtf8() {
        fs::create_directory(*dir / "web");
        // The three names have different stems, so no backup name is in another's way and all
        // three files are converted.
        WriteFile(*dir / "web/page.html", "<meta charset=windows-1250>\x9E");
        WriteFile(*dir / "web/other.htm", "<meta charset=windows-1250>\x9E");
        WriteFile(*dir / "web/styl.css", "@charset \"windows-1250\";\x9E");
        desktop->openAnswers.enqueue(Q(*dir / "web/page.html"));
        RadioButton18(window)->click();
        QCOMPARE(Edit1(window)->text(), Q(*dir / "web/*.*"));
        RadioButton1(window)->setChecked(true);
        RadioButton21(window)->setChecked(true);
        BitBtn1(window)->click();
        window->WaitForRun();
        // Two things change together: the name of the encoding in the file and the byte 0x9E,
        // which becomes the two UTF-8 bytes of ž. With one changed and not the other, a browser
        // would misread the page.
        QCOMPARE(ReadFile(*dir / "web/page.html"), Bytes("<meta charset=utf-8>ž"));
        QCOMPARE(ReadFile(*dir / "web/other.htm"), Bytes("<meta charset=utf-8>ž"));
        QCOMPARE(ReadFile(*dir / "web/styl.css"), Bytes("@charset \"utf-8\";ž"));
    }

    void commandLineConvertsAndCloses() {
        WriteFile(*dir / "in.txt", "\xE1\xB9");
        // Source, target and a code for the two encodings. The code is in lower case here and in
        // upper case in the tests below.
        Open({*dir / "in.txt", *dir / "out.txt", "iw"});
        window->show();
        // The work starts with the window's activation, so events have to be handled until the
        // window has closed itself.
        QTRY_VERIFY(!window->isVisible());
        // 0xE1 is the same letter in both encodings and stays, while š moves from 0xB9 to 0x9A.
        QCOMPARE(ReadFile(*dir / "out.txt"), Bytes("\xE1\x9A"));
    }

    void commandLineWithAnUnknownCodeOpensTheHelp() {
        WriteFile(*dir / "in.txt", "\xE1");
        WriteFile(*dir / "out.txt", "keep");
        Open({*dir / "in.txt", *dir / "out.txt", "XX"});
        window->show();
        QTRY_VERIFY(!window->isVisible());
        // The window closes by itself here as well, but the target keeps its old content: an
        // unknown code stops the run before the target is opened.
        QCOMPARE(desktop->openedDocuments, QStringList{window->HelpIndexPath()});
        QCOMPARE(ReadFile(*dir / "out.txt"), Bytes("keep"));
    }

    void commandLineWithEqualNamesRefusesAndCloses() {
        WriteFile(*dir / "in.txt", "\xE1");
        Open({*dir / "in.txt", *dir / "in.txt", "WL"});
        window->show();
        QTRY_VERIFY(!window->isVisible());
        QCOMPARE(desktop->MessageTexts(),
                 QStringList{" Cilovy soubor nesmi mit stejne jmeno jako zdrojovy!"});
        // Had the target been opened for writing, the source would have been emptied, so the names
        // are compared first.
        QCOMPARE(ReadFile(*dir / "in.txt"), Bytes("\xE1"));
    }

    void commandLineWithAMissingSourceStaysOpen() {
        Open({*dir / "missing.txt", *dir / "out.txt", "WL"});
        window->show();
        window->FormActivate(); // the activation's check, run now rather than waited for
        window->WaitForRun();
        // A missing source leaves no outcome at all. That is why a later activation may try again,
        // where a recorded failure would prevent it.
        QVERIFY(!window->CommandLineOutcome());
        QVERIFY(window->isVisible());
        QVERIFY(!fs::exists(*dir / "out.txt"));
        // Once the source is there, the next activation converts it.
        WriteFile(*dir / "missing.txt", "\xE1");
        window->FormActivate();
        window->WaitForRun();
        QCOMPARE(window->CommandLineOutcome(), morvex::ThreeParameterOutcome::Converted);
        // In Latin II the letter 0xE1 is 0xA0.
        QCOMPARE(ReadFile(*dir / "out.txt"), Bytes("\xA0"));
    }

    void commandLineAfterAFileErrorStaysOpenAndDoesNotRunAgain() {
        WriteFile(*dir / "in.txt", "\xE1");
        // The folder of the target does not exist, so the source can be read but the target cannot
        // be created.
        Open({*dir / "in.txt", *dir / "no/such/out.txt", "WL"});
        window->show();
        QTRY_COMPARE(desktop->messages.size(), std::size_t{1});
        QCOMPARE(desktop->messages[0].first, morvex::MessageKind::Error);
        // Closing the error box activates the window again. If that started the run anew, the same
        // error would come back without end, so the recorded failure has to stop it.
        window->FormActivate(); // a later activation, after a dialog closed
        window->WaitForRun();
        window->FormActivate();
        window->WaitForRun();
        QCOMPARE(desktop->messages.size(), std::size_t{1});
        QVERIFY(window->isVisible());
        QCOMPARE(window->CommandLineOutcome(), morvex::ThreeParameterOutcome::Failed);
    }

    void enterInAPathFieldPressesConvert() {
        for (QLineEdit* field : {Edit1(window), Edit2(window)}) {
            desktop->messages.clear();
            // setChecked() does not emit clicked(), so the mode changes without a dialog and no
            // answer has to be queued.
            RadioButton8(window)->setChecked(true); // file mode, no file: the same-name refusal
            RadioButton14(window)->setChecked(true);
            QTest::keyClick(field, Qt::Key_Return);
            // There is no WaitForRun here: the refusal comes while the key is being handled,
            // before any run starts. Two empty paths count as the same name.
            QCOMPARE(desktop->MessageTexts(),
                     QStringList{"Zdrojový a cílový soubor nemohou mít stejné jméno!"});
        }
    }

    void fileModeWithATakenBackupNameDetectsNothingAndSaysNothing() {
        WriteFile(*dir / "text.txt", kWindows);
        WriteFile(*dir / "text.bak", "older backup");
        PickFile(*dir / "text.txt");
        QVERIFY(CheckBox4(window)->isChecked() && RadioButton3(window)->isChecked());
        RadioButton11(window)->setChecked(true); // an undefined pair would say so
        BitBtn1(window)->click();
        window->WaitForRun();
        // The taken backup name is found before detection and before the pair is looked at, so
        // neither has a chance to speak. Checked in another order, the undefined pair would bring
        // up its message.
        QVERIFY(desktop->messages.empty());
        QCOMPARE(desktop->beeps, 1);
        QVERIFY(RadioButton3(window)->isChecked()); // the source button as it was
        QCOMPARE(ReadFile(*dir / "text.txt"), kWindows);
        QCOMPARE(ReadFile(*dir / "text.bak"), Bytes("older backup"));
    }

    void aFifoIsRefusedEverywhereWithoutBlocking() {
        const std::string fifo = *dir / "fifo";
        // Opening a FIFO to read waits until something opens it to write. Nothing does so here, so
        // a plain open anywhere below would hang the test instead of failing it.
        QCOMPARE(::mkfifo(fifo.c_str(), 0600), 0);
        desktop->openAnswers.enqueue(Q(fifo));
        BitBtn8(window)->click(); // load into the input pane
        QCOMPARE(desktop->messages.size(), std::size_t{1});
        QVERIFY(desktop->messages[0].second.contains("není obyčejný soubor"));

        desktop->messages.clear();
        Edit1(window)->setText(Q(fifo));
        Edit2(window)->setText(Q(*dir / "out.txt"));
        // The line-end command refuses the FIFO with the same message as loading into the pane,
        // and does so before it creates the target.
        LinuxWin1(window)->trigger();
        window->WaitForRun();
        QCOMPARE(desktop->messages.size(), std::size_t{1});
        QVERIFY(desktop->messages[0].second.contains("není obyčejný soubor"));
        QVERIFY(!fs::exists(*dir / "out.txt"));

        desktop->messages.clear();
        // Takes away the source typed for the command above, so that file mode sees just the
        // picked path.
        Edit1(window)->clear();
        PickFile(fifo); // file mode: nothing to convert, detection does not block
        BitBtn1(window)->click();
        window->WaitForRun();
        QVERIFY(desktop->messages.empty());
        // The FIFO has not been replaced by a regular file.
        QVERIFY(fs::is_fifo(fifo));
    }

    void hintsShowAsPlainText() {
        // Qt takes this hint for rich text, so a "<meta" that was not escaped would be read as a
        // tag and vanish. Setting the hint as HTML on a document shows what the user would see.
        QVERIFY(Qt::mightBeRichText(CheckBox5(window)->toolTip()));
        QTextDocument shown;
        shown.setHtml(CheckBox5(window)->toolTip());
        QVERIFY(shown.toPlainText().contains("<meta"));
        shown.setHtml(BitBtn1(window)->toolTip());
        QCOMPARE(shown.toPlainText(), QString("Spustí akci převedení kódu"));
    }

    void theApplicationGivesWindowTitlesNothingOfItsOwn() {
        morvex::SetUpApplication();
        // A display name would be appended to every title: "46% převádění — Morvex32 v 5.2".
        QCOMPARE(QGuiApplication::applicationDisplayName(), QGuiApplication::applicationName());
    }

    void directoryModeSkipsSymbolicLinks() {
        fs::create_directory(*dir / "d");
        WriteFile(*dir / "d/a.txt", kWindows);
        // The link leads to a.txt in the same folder. A run that followed it would read the same
        // text a second time under another name.
        fs::create_symlink("a.txt", *dir / "d/b.txt");
        desktop->openAnswers.enqueue(Q(*dir / "d/a.txt"));
        RadioButton18(window)->click();
        Edit1(window)->setText(Q(*dir / "d/*.*"));
        RadioButton1(window)->setChecked(true);
        RadioButton5(window)->setChecked(true);
        BitBtn1(window)->click();
        window->WaitForRun();
        QCOMPARE(ReadFile(*dir / "d/a.txt"), Bytes(kLatin2).replace(kLatin2.size() - 2, 2, "\n"));
        QCOMPARE(ReadFile(*dir / "d/a.bak"), kWindows);
        // The link is still a link: it was neither replaced by a converted copy nor renamed to a
        // backup.
        QVERIFY(fs::is_symlink(*dir / "d/b.txt"));
        QVERIFY(!fs::exists(*dir / "d/b.bak"));
    }

    void directoryModeTellsTheBinaryFilesItPassesOver() {
        fs::create_directory(*dir / "d");
        WriteFile(*dir / "d/a.txt", kWindows);
        // The length is given because the data holds NUL bytes; without it the string would end
        // after the first 8 of its 18 bytes.
        const Bytes png = Bytes("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR\x8E\xE8", 18);
        WriteFile(*dir / "d/b.png", png);
        WriteFile(*dir / "d/c.txt", kWindows);
        // A PDF with a Windows 1250 text stream and no NUL byte: known by its signature.
        const Bytes pdf = "%PDF-1.4\n(P\xF8\xEDli\x9A)\r\n%%EOF\n";
        WriteFile(*dir / "d/f.pdf", pdf);

        WriteFile(*dir / "d/empty.txt", "");
        desktop->openAnswers.enqueue(Q(*dir / "d/a.txt"));
        RadioButton18(window)->click();
        Edit1(window)->setText(Q(*dir / "d/*.*"));
        RadioButton1(window)->setChecked(true);
        RadioButton5(window)->setChecked(true);
        BitBtn1(window)->click();
        window->WaitForRun();
        QCOMPARE(ReadFile(*dir / "d/b.png"), png);
        QCOMPARE(ReadFile(*dir / "d/f.pdf"), pdf);
        QVERIFY(!fs::exists(*dir / "d/b.bak"));
        QVERIFY(!fs::exists(*dir / "d/f.bak"));
        QVERIFY(fs::exists(*dir / "d/a.bak"));
        // One message lists both binary files, not one for each of them.
        QCOMPARE(desktop->messages.size(), std::size_t{1});
        QVERIFY(desktop->messages[0].second.startsWith("Binární soubory se nepřevádějí:"));
        QVERIFY(desktop->messages[0].second.contains(Q(*dir / "d/b.png")));
        QVERIFY(desktop->messages[0].second.contains(Q(*dir / "d/f.pdf")));
        // The status line says what the run did, once the mode is back at the pane.
        QVERIFY(RadioButton13(window)->isChecked());
        // Five files were picked up: a.txt and c.txt are converted, b.png and f.pdf are skipped as
        // binary and empty.txt as empty. So 2 + 3 covers the whole folder.
        QCOMPARE(StatusBar1(window)->text(),
                 QString("Převedeno: 2 soubory, přeskočeno 3 (binární 2, prázdné 1)"));
        QVERIFY(fs::exists(*dir / "d/c.bak"));
        // A single file's run says so too.
        WriteFile(*dir / "one.txt", kWindows);
        PickFile(*dir / "one.txt");
        BitBtn1(window)->click();
        window->WaitForRun();
        QCOMPARE(StatusBar1(window)->text(), QString("Převedeno: 1 soubor"));
    }

    void lineEndCommandsWriteBesideTheSource() {
        WriteFile(*dir / "a.txt", "a\nb\n");
        Edit1(window)->setText(Q(*dir / "a.txt"));
        LinuxWin1(window)->trigger();
        window->WaitForRun();
        // With no target given, the command makes one from the source's name and an underscore,
        // and shows it in Edit2.
        QCOMPARE(Edit2(window)->text(), Q(*dir / "a.txt_"));
        QCOMPARE(ReadFile(*dir / "a.txt_"), Bytes("a\r\nb\r\n"));
        QCOMPARE(desktop->beeps, 1);

        // Takes the output of the first command as its source. The way back gives the original
        // bytes, this time under a target name that was typed in.
        Edit1(window)->setText(Q(*dir / "a.txt_"));
        Edit2(window)->setText(Q(*dir / "back.txt"));
        WinLinux1(window)->trigger();
        window->WaitForRun();
        QCOMPARE(ReadFile(*dir / "back.txt"), Bytes("a\nb\n"));
    }

    void lineEndCommandsRefuseMissingSourcesAndTheSourceAsTarget() {
        Edit1(window)->setText(Q(*dir / "missing.txt"));
        SpeedButton8(window)->click();
        window->WaitForRun();
        QCOMPARE(desktop->MessageTexts(), QStringList{"Soubor \"" + Q(*dir / "missing.txt") +
                                                      "\" z edit pole ZDROJ! neexistuje!"});
        // After the refusal the missing path is replaced with this sample path.
        QCOMPARE(Edit1(window)->text(), QString("c:\\text.txt"));

        desktop->messages.clear();
        WriteFile(*dir / "a.txt", "a\r\n");
        Edit1(window)->setText(Q(*dir / "a.txt"));
        // The path keeps its "/./", since joining does not shorten it. As strings the two paths
        // differ, so the command has to see that they lead to the same file.
        Edit2(window)->setText(Q((dir->Path() / "." / "a.txt").string()));
        SpeedButton9(window)->click();
        window->WaitForRun();
        QCOMPARE(desktop->MessageTexts(),
                 QStringList{"Zdrojový a cílový soubor nemohou mít stejné jméno!"});
        // Opening the target first would have emptied the source.
        QCOMPARE(ReadFile(*dir / "a.txt"), Bytes("a\r\n"));
    }

    void paneModeRemovesTheWorkingFilesAfterAnError() {
        // The working file's name is fixed as long as the window lives, so a folder can be put in
        // its place beforehand; opening it for writing then fails in the middle of the run.
        fs::create_directories(window->WorkFile2().toStdString()); // cannot be created as a file
        Memo1(window)->setPlainText(kLetters);
        RadioButton5(window)->setChecked(true);
        BitBtn1(window)->click();
        window->WaitForRun();
        QCOMPARE(desktop->messages.size(), std::size_t{1});
        QCOMPARE(desktop->messages[0].first, morvex::MessageKind::Error);
        QVERIFY(desktop->messages[0].second.contains(QFileInfo(window->WorkFile2()).fileName()));
        // The input's working file was written before the error and has to be removed on this way
        // out too.
        QVERIFY(!fs::exists(window->WorkFile1().toStdString()));
        // The window works on: the next run converts.
        fs::remove(window->WorkFile2().toStdString());
        BitBtn1(window)->click();
        window->WaitForRun();
        QCOMPARE(Memo2(window)->toPlainText(), kLetters);
    }

    void noSecondCommandStartsWhileAConversionRuns() {
        // 5 * 31440 = 157200 bytes of one letter, so the result is easy to state: the same number
        // of 0xE7.
        WriteFile(*dir / "big.txt", Bytes(std::size_t{5} * 31440, '\x9A'));
        WriteFile(*dir / "other.txt", "a\n");
        PickFile(*dir / "big.txt");
        RadioButton5(window)->setChecked(true);
        BitBtn1(window)->click();
        // The run is on the worker until the window's events take its end.
        QVERIFY(window->Running());
        for (QWidget* command : std::initializer_list<QWidget*>{
                 BitBtn1(window), BitBtn8(window), BitBtn2(window), BitBtn4(window),
                 BitBtn7(window), RadioButton1(window), RadioButton13(window), Edit1(window)}) {
            QVERIFY2(!command->isEnabled(), qPrintable(command->objectName()));
        }
        QVERIFY(!LinuxWin1(window)->isEnabled());
        QVERIFY(Memo2(window)->isReadOnly());
        // A disabled button ignores click() and a disabled action ignores trigger(). No events are
        // handled before this, so the run cannot have ended and enabled them again.
        BitBtn1(window)->click();
        LinuxWin1(window)->trigger();
        window->WaitForRun();
        // One beep stands for one finished run, and the missing big.txt_ shows that the line-end
        // command did nothing.
        QCOMPARE(desktop->beeps, 1);
        QVERIFY(!fs::exists(*dir / "big.txt_"));
        QCOMPARE(ReadFile(*dir / "big.txt"), Bytes(std::size_t{5} * 31440, '\xE7'));
        // The end of the run has to give back what its start took away, the menu action and the
        // output pane included.
        QVERIFY(BitBtn1(window)->isEnabled() && LinuxWin1(window)->isEnabled());
        QVERIFY(!Memo2(window)->isReadOnly());
    }

    void closingDuringARunWaitsForItsEnd() {
        WriteFile(*dir / "big.txt", Bytes(std::size_t{5} * 31440, '\x9A'));
        PickFile(*dir / "big.txt");
        RadioButton5(window)->setChecked(true);
        window->show();
        BitBtn1(window)->click();
        // The window refuses this close because the worker is still busy with the file, but it
        // remembers the wish.
        QVERIFY(!window->close());
        // The window stays, its gauge going on, and says why until the run has ended.
        while (window->Running()) {
            QVERIFY(!window->Closed() && window->isVisible());
            QCOMPARE(StatusBar1(window)->text(), QString("Dokončuji převod…"));
            // Sleeps until an event arrives. The end of the run reaches the window as an event, so
            // the loop goes on to its condition and does not spin.
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        // There has been no second close(): the window closes by itself when the run ends, and by
        // then the whole file is converted.
        QVERIFY(window->Closed());
        QCOMPARE(ReadFile(*dir / "big.txt"), Bytes(std::size_t{5} * 31440, '\xE7'));
    }

    void theWindowFitsTheScreenWhateverTheZoom() {
        // The start-up scale leaves the whole window on the screen (800 x 800 here),
        // and no zoom step may push it past: zooming in stops where the screen ends,
        // rather than making the content scroll.
        const QRect screen = window->screen()->availableGeometry();
        const auto* content = window->findChild<QWidget*>("Content");
        // Adds the heights of the menu and status bars to the least size of the content, since all
        // three share the height of the screen.
        auto fits = [&] {
            const QSize needed =
                content->minimumSizeHint() + QSize(0, window->menuWidget()->sizeHint().height() +
                                                          window->statusBar()->sizeHint().height());
            return needed.width() <= screen.width() && needed.height() <= screen.height();
        };
        QVERIFY(fits());
        // Thirty steps of 5 percent would enlarge the content about 4.3 times if nothing held them
        // back.
        for (int step = 0; step < 30; ++step) {
            SpeedButton5(window)->click();
            QVERIFY2(fits(), qPrintable(QString("scale %1").arg(window->ContentScale())));
        }
        // The scale must have grown, but to less than 1.22 * 2.5 = 3.05, so the zooming stopped on
        // the way.
        QVERIFY(window->ContentScale() > 1.22 && window->ContentScale() < 1.22 * 2.5);
        // The panes keep room for several lines.
        QVERIFY(Memo1(window)->minimumHeight() >= 5 * Memo1(window)->fontMetrics().height());
    }

    void startUpScalingAndZoomSteps() {
        // The offscreen screen is 800 pixels wide at 96 per inch: 122/100 only.
        QCOMPARE(window->ContentScale(), 1.22);
        // 8 points times 1.22 are 9.76, and one zoom step makes that 10.248.
        QCOMPARE(Memo1(window)->font().pointSizeF(), 8 * 1.22);
        SpeedButton5(window)->click();
        QCOMPARE(Memo1(window)->font().pointSizeF(), 8 * 1.22 * 1.05);
        Zmeni1(window)->trigger();
        // Going up and down by 1.05 need not give exactly the same double, so a small difference
        // is allowed.
        QVERIFY(qAbs(window->ContentScale() - 1.22) < 1e-9);
        QVERIFY(qAbs(Memo1(window)->font().pointSizeF() - 8 * 1.22) < 1e-9);
        Zvti1(window)->trigger();
        // The menu's step is the same as the button's: 1.05 from the start-up scale.
        QVERIFY(qAbs(window->ContentScale() - 1.22 * 1.05) < 1e-9);
    }

    void theKeyboardReachesEveryPartOfTheWindow() {
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        // Tab leaves a pane; Ctrl+Tab writes a tab into it.
        Memo1(window)->setFocus();
        QTest::keyClick(Memo1(window), Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(Memo1(window)->toPlainText(), QString("\t"));
        // The plain Tab must move the focus without writing a second tab into the text.
        QTest::keyClick(Memo1(window), Qt::Key_Tab);
        QVERIFY(!Memo1(window)->hasFocus());
        // A group of choices is entered at its checked button, from either side, and
        // the arrows choose within it.
        QCOMPARE(QApplication::focusWidget(), RadioButton3(window));
        CheckBox4(window)->setFocus();
        // CheckBox4 follows the group in the tab order. Coming from behind has to lead to the
        // checked button as well, not to the last one.
        QTest::keyClick(CheckBox4(window), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), RadioButton3(window));
        QTest::keyClick(RadioButton3(window), Qt::Key_Down);
        QVERIFY(RadioButton9(window)->hasFocus());
        QVERIFY(RadioButton9(window)->isChecked());
        // The choice has moved to RadioButton9, and one Tab leaves the group from there: for the
        // Tab key the whole group is a single stop.
        QTest::keyClick(RadioButton9(window), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), CheckBox4(window));
        // F1 opens help; F10 and Alt alone open the menus.
        QTest::keyClick(window.get(), Qt::Key_F1);
        QCOMPARE(desktop->openedDocuments, QStringList{window->HelpIndexPath()});
        QTest::keyClick(window.get(), Qt::Key_F10);
        QVERIFY(window->menuBar()->activeAction() != nullptr);
        // One Escape goes to the menu bar and one to whatever has the focus afterwards, so that no
        // open menu is left to take the keys that follow.
        QTest::keyClick(window->menuBar(), Qt::Key_Escape);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        CheckBox4(window)->setFocus();
        QTest::keyClick(CheckBox4(window), Qt::Key_Alt);
        // Either sign will do, the focus or an active entry, as both mean that the keyboard is in
        // the menus.
        QVERIFY(window->menuBar()->hasFocus() || window->menuBar()->activeAction() != nullptr);
        QTest::keyClick(window->menuBar(), Qt::Key_Escape);
        // "Převeď", the default button, shows when it has the focus.
        Memo1(window)->setFocus();
        const QImage without = BitBtn1(window)->grab().toImage();
        // The reason given is that of the Tab key, because a style may draw its focus frame just
        // for the keyboard.
        BitBtn1(window)->setFocus(Qt::TabFocusReason);
        QVERIFY(BitBtn1(window)->hasFocus());
        QVERIFY(BitBtn1(window)->grab().toImage() != without);
    }

    void dialogsAndGaugesSayWhatTheyShow() {
        // "Nový..." and "Načti" title the dialog for themselves, and the title of the
        // input modes stays for them.
        desktop->openAnswers.enqueue(Q(*dir / "folder/a.txt"));
        RadioButton18(window)->click();
        desktop->openAnswers.enqueue(QString());
        Nov1(window)->trigger();
        desktop->openAnswers.enqueue(QString());
        BitBtn8(window)->click();
        // Asks the folder dialog again after two others. Its title must be its own once more and
        // not the one left by "Načti".
        desktop->openAnswers.enqueue(QString());
        RadioButton18(window)->click();
        QCOMPARE(desktop->dialogTitles,
                 (QStringList{"Výběr adresáře", "Nový soubor", "Načíst soubor", "Výběr adresáře"}));
        // The pie is wide enough for "100 %"; the bar's text is white where it is blue.
        morvex::Gauge* pie = Gauge2(window);
        QVERIFY(pie->sizeHint().width() > pie->fontMetrics().horizontalAdvance("100 %"));
        morvex::Gauge bar(morvex::Gauge::Shape::Bar, QColor(0, 0, 255));
        // At 400 pixels wide and value 100 the whole bar is filled, so the middle hundred columns
        // searched below hold blue and the text on it.
        bar.resize(400, bar.sizeHint().height());
        bar.setValue(100);
        const QImage image = bar.grab().toImage();
        bool light = false; // a pixel of the text, in the middle of the blue
        for (int y = 0; y < image.height() && !light; ++y) {
            for (int x = 150; x < 250 && !light; ++x) {
                const QColor pixel = image.pixelColor(x, y);
                // Pure blue has no red or green at all, so a pixel that is bright in all three can
                // come only from the text.
                light = pixel.red() > 200 && pixel.green() > 200 && pixel.blue() > 200;
            }
        }
        QVERIFY(light);
    }

    void radioAndCheckMarksGrowWithTheText() {
        // The window's buttons draw with its style, whose marks follow the content's
        // scale: at twice the start-up scale they are twice as large.
        auto* style = dynamic_cast<morvex::WindowStyle*>(RadioButton1(window)->style());
        QVERIFY(style != nullptr);
        // The same object, not just the same kind: one SetScale reaches the radio buttons and the
        // check boxes together.
        QCOMPARE(CheckBox4(window)->style(), style);
        const auto marks = [style, this] {
            return std::pair{
                style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr,
                                   RadioButton1(window)),
                style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, CheckBox4(window))};
        };
        style->SetScale(1.22);
        const auto [radio, check] = marks();
        style->SetScale(2.44);
        // The 1 allows for whole pixels. A mark of 12.6 pixels rounds to 13 and its double, 25.2,
        // to 25, one less than 2 * 13.
        QVERIFY(marks().first >= 2 * radio - 1);
        QVERIFY(marks().second >= 2 * check - 1);
    }

    void aFileDroppedOnTheInputPaneLoadsAndTheWindowRemembersItsPlace() {
        WriteFile(*dir / "dropped.txt", "P\xF8\xEDli\x9A\r\n");
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(Q(*dir / "dropped.txt"))});
        // In a scrolling widget the viewport under the pointer receives the drag events, so they
        // are sent there and not to the pane.
        QWidget* viewport = Memo1(window)->viewport();
        // A source that offers only a move gets no drop: the file could go.
        QDragEnterEvent moveOnly(QPoint(5, 5), Qt::MoveAction, &data, Qt::LeftButton,
                                 Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &moveOnly);
        QVERIFY(!moveOnly.isAccepted());
        QDropEvent movedOnly(QPointF(5, 5), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &movedOnly);
        QVERIFY(!movedOnly.isAccepted());
        QCOMPARE(Memo1(window)->toPlainText(), QString());
        // One that offers copy, move and link and proposes a move (Shift held, or a
        // file manager's plain drag) is told "copied".
        const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
        QDragEnterEvent enter(QPoint(5, 5), offered, &data, Qt::LeftButton, Qt::ShiftModifier);
        // Checks the test's own premise: the source really does propose a move here.
        QCOMPARE(enter.proposedAction(), Qt::MoveAction);
        QCoreApplication::sendEvent(viewport, &enter);
        QVERIFY(enter.isAccepted());
        // The answer has to change the action and not merely accept. A source that is told "move"
        // may delete its file after the drop.
        QCOMPARE(enter.dropAction(), Qt::CopyAction);
        QDragMoveEvent move(QPoint(6, 6), offered, &data, Qt::LeftButton, Qt::ShiftModifier);
        QCoreApplication::sendEvent(viewport, &move);
        QVERIFY(move.isAccepted());
        QCOMPARE(move.dropAction(), Qt::CopyAction);
        QDropEvent drop(QPointF(5, 5), offered, &data, Qt::LeftButton, Qt::ShiftModifier);
        QCOMPARE(drop.proposedAction(), Qt::MoveAction);
        QCoreApplication::sendEvent(viewport, &drop);
        QVERIFY(drop.isAccepted());
        QCOMPARE(drop.dropAction(), Qt::CopyAction);
        // The bytes are read as Windows 1250 although the window starts with ISO 8859-2 as its
        // source, and CR LF becomes one line break.
        QCOMPARE(Memo1(window)->toPlainText(), QString("Příliš\n"));
        QCOMPARE(Edit1(window)->text(), Q(*dir / "dropped.txt"));
        // Closing stores the zoom as "velik", the window's place and the splitter; a new
        // window takes the place back and starts at zoom 100 all the same.
        SpeedButton5(window)->click();
        auto* splitter = window->findChild<QSplitter*>("Splitter1");
        splitter->setSizes({300, 700});
        // Reads the sizes back because the splitter fits the requested numbers to the room it has;
        // just their proportion is kept.
        const QList<int> sizes = splitter->sizes();
        window->close();
        // Read after close(), which writes the file.
        const QSettings settings(Q(*dir / "config/morvex32/morvex32.conf"), QSettings::IniFormat);
        QCOMPARE(settings.value("velik").toInt(), window->ZoomPercent());
        Open();
        // Building a window does not take the settings back; this call does, and it comes before
        // show() so that the place is right from the start.
        window->RestoreSettings();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        const QList<int> restored = window->findChild<QSplitter*>("Splitter1")->sizes();
        const auto share = [](const QList<int>& two) { return double(two[0]) / (two[0] + two[1]); };
        // Compares the first pane's share instead of its pixels: 300 of 1000 and 240 of 800 are
        // both 0.3. A twentieth is allowed for rounding and least sizes.
        QVERIFY2(qAbs(share(restored) - share(sizes)) < 0.05,
                 qPrintable(QString("%1 against %2").arg(share(restored)).arg(share(sizes))));
        // The stored zoom is 105 after the one step, yet it is not applied again.
        QCOMPARE(window->ZoomPercent(), 100);
    }

    void closingAsksAboutTextThatNoFileHolds() {
        using morvex::UnsavedAnswer;
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        const QString aboutInput = "Vstupní okno obsahuje neuložený text.\rUložit ho před "
                                   "ukončením programu?";
        WriteFile(*dir / "dopis.txt", "dopis\r\n");
        desktop->openAnswers.enqueue(Q(*dir / "dopis.txt"));
        BitBtn8(window)->click();
        // Typed text is kept open by Zrušit, whichever way the window is closed.
        Memo1(window)->setFocus();
        // After loading, the cursor stands at the start, so the typed words end up in front of the
        // file's text: "a psanodopis".
        QTest::keyClicks(Memo1(window), "a psano");
        const std::function<void()> closings[] = {
            [this] { window->close(); }, // Alt+F4, the title bar's X
            [this] { Konec1(window)->trigger(); },
            [this] { SpeedButton3(window)->click(); },
            [this] {
                // The focus must be outside the panes and path fields, where Ctrl+X would cut
                // instead of closing.
                RadioButton13(window)->setFocus();
                QTest::keyClick(RadioButton13(window), Qt::Key_X, Qt::ControlModifier);
            },
        };
        for (const auto& close : closings) {
            desktop->unsavedAnswers.enqueue(UnsavedAnswer::Cancel);
            close();
            QVERIFY(!window->Closed());
            // Takes the recorded questions and leaves the list empty, so each way of closing is
            // shown to ask exactly once.
            QCOMPARE(std::exchange(desktop->unsavedQuestions, {}), QStringList{aboutInput});
        }
        // Uložit: a cancelled save dialog keeps the window; a save closes it.
        desktop->unsavedAnswers.enqueue(UnsavedAnswer::Save);
        // The save dialog is cancelled, so the text is still in no file. Closing now would lose
        // it, although the user had asked for it to be saved.
        desktop->saveAnswers.enqueue(QString());
        window->close();
        QVERIFY(!window->Closed());
        desktop->unsavedAnswers.enqueue(UnsavedAnswer::Save);
        desktop->saveAnswers.enqueue(Q(*dir / "saved.txt"));
        window->close();
        QVERIFY(window->Closed());
        // The CR LF of the loaded file is kept, and the typed words are in the new file.
        QCOMPARE(ReadFile(*dir / "saved.txt"), Bytes("a psanodopis\r\n"));
        // Two, because the loop above emptied the list: one question for the cancelled save and
        // one for the save that worked.
        QCOMPARE(desktop->unsavedQuestions.size(), 2);
    }

    void closingAsksAboutAConversionNotSavedAndZahoditThrowsItAway() {
        Memo1(window)->setPlainText("š");
        BitBtn1(window)->click();
        window->WaitForRun();
        // Without this the input pane could raise a question of its own, and the single queued
        // answer would not do for both.
        Memo1(window)->MarkSaved(); // the output alone holds text of its own
        desktop->unsavedAnswers.enqueue(morvex::UnsavedAnswer::Discard);
        window->close();
        QVERIFY(window->Closed());
        QCOMPARE(desktop->unsavedQuestions,
                 QStringList{"Výstupní okno obsahuje neuložený text.\rUložit ho před ukončením "
                             "programu?"});
        // An empty pane has nothing to lose; text loaded and not changed is in its file,
        // shown in another encoding too.
        Open();
        // The letter is typed and then cleared with BitBtn7, so the pane has been changed and yet
        // holds nothing to save.
        QTest::keyClicks(Memo2(window), "x");
        BitBtn7(window)->click();
        WriteFile(*dir / "dopis.txt", "\x9Alu\r\n");
        desktop->openAnswers.enqueue(Q(*dir / "dopis.txt"));
        BitBtn8(window)->click();
        // Shows the loaded bytes as Latin II, where 0x9A is Ü. The text in the pane changes but
        // the bytes do not, so it does not count as an edit.
        RadioButton2(window)->setChecked(true);
        QCOMPARE(Memo1(window)->toPlainText(), QString("Ülu\n"));
        QVERIFY(window->close());
        // The desktop outlives the window that Open() replaced, so this is still the one question
        // from the first half.
        QCOMPARE(desktop->unsavedQuestions.size(), 1);
    }

    void controlXCutsInAPaneAndEndsTheProgramElsewhere() {
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        for (QWidget* field : std::initializer_list<QWidget*>{Memo1(window), Edit1(window)}) {
            // Both fields are filled in each round, so it is the focus alone that decides which of
            // them loses its text.
            Memo1(window)->setPlainText("text");
            Memo1(window)->selectAll();
            Edit1(window)->setText("text");
            Edit1(window)->selectAll();
            field->setFocus();
            QTest::keyClick(field, Qt::Key_X, Qt::ControlModifier);
            QVERIFY(!window->Closed());
            QCOMPARE(field == Memo1(window) ? Memo1(window)->toPlainText() : Edit1(window)->text(),
                     QString()); // cut, as in every editor
            QCOMPARE(QGuiApplication::clipboard()->text(), QString("text"));
        }
        // A button has nothing to cut, so the same keys reach the window's command to end the
        // program.
        BitBtn1(window)->setFocus();
        QTest::keyClick(BitBtn1(window), Qt::Key_X, Qt::ControlModifier);
        QVERIFY(window->Closed());
    }
};

QTEST_MAIN(WindowTest)
#include "WindowTest.moc"
