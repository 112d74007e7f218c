// The main window driven through its real widgets on the offscreen platform, on
// real files in a temporary folder.

#include "FakeDesktop.h"
#include "TestSupport.h"
#include "WindowTestSupport.h"
#include "jobs/Detection.h"
#include "tools/Settings.h"
#include "ui/PaneText.h"
#include "ui/morvex_u.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <filesystem>
#include <memory>
#include <sys/stat.h>

using morvex::TForm1;
using morvex::test::Bytes;
using morvex::test::FakeDesktop;
using morvex::test::Q;
using morvex::test::ReadFile;
using morvex::test::TempDir;
using morvex::test::WriteFile;
namespace fs = std::filesystem;

namespace {

const Bytes kWindows = "P\xF8\xED\xB9 \x9Elu\x9Dou\xE8k\xFD k\xF9\xF2 \xFApl \x9A\x9A\n";
const Bytes kLatin2 = "P\xFD\xA1\xB9 \xA7lu\x9Cou\x9Fk\xEC k\x85\xE5 \xA3pl \xE7\xE7\r\n";

} // namespace

class WindowTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TempDir> dir;
    std::unique_ptr<FakeDesktop> desktop;
    std::unique_ptr<TForm1> window;

    void Open(const std::vector<std::string>& parameters = {}) {
        window = std::make_unique<TForm1>(*desktop, parameters);
    }

    void PickFile(const std::string& path) {
        desktop->openAnswers.enqueue(Q(path));
        window->RadioButton8->click();
    }

    // Writes and picks DATA.DBF, a 32-byte header of 0xE1 bytes stating its own length
    // and one record byte, 0x9A (š in Windows 1250); returns its bytes.
    Bytes PickDbaseTable() {
        Bytes table(32, '\xE1');
        table[8] = 32;
        table[9] = 0;
        table += "\x9A";
        WriteFile(*dir / "DATA.DBF", table);
        PickFile(*dir / "DATA.DBF");
        return table;
    }

private slots:
    void init() {
        dir = std::make_unique<TempDir>();
        morvex::test::UseFolderForWindows(*dir);
        desktop = std::make_unique<FakeDesktop>();
        Open();
    }

    void cleanup() {
        window.reset();
        desktop.reset();
        dir.reset();
    }

    void startsInPaneModeWithItsDefaults() {
        QCOMPARE(window->windowTitle(), QString("Morvex32 v 5.2"));
        QVERIFY(window->RadioButton13->isChecked() && window->RadioButton15->isChecked());
        QVERIFY(!window->RadioButton15->isEnabled());
        QVERIFY(window->RadioButton3->isChecked() && window->RadioButton4->isChecked());
        QVERIFY(window->CheckBox4->isChecked() && window->CheckBox3->isChecked() &&
                window->CheckBox5->isChecked());
        QVERIFY(window->Gauge2->isHidden());
        QCOMPARE(window->BitBtn1->text(), QString("&Převeď--->"));
        QVERIFY(window->BitBtn1->isDefault());
        // Working files of this window's own, in the private working folder.
        QVERIFY(window->WorkFile1.startsWith(Q(*dir / "run/morvex32/xwzyx901-")));
        QVERIFY(window->WorkFile2.startsWith(Q(*dir / "run/morvex32/xwzyx902-")));
        QVERIFY(window->WorkFile1.endsWith(".tmp") && window->WorkFile2.endsWith(".tmp"));
        morvex::TForm1 other(*desktop, {});
        QVERIFY(other.WorkFile1 != window->WorkFile1 && other.WorkFile2 != window->WorkFile2);
        QVERIFY(window->HelpIndexPath.endsWith("/index.html"));
        QVERIFY(window->findChild<QObject*>("Konec1") != nullptr);
    }

    void withoutAPrivateWorkingFolderItWarnsAndDoesNotStart() {
        // Folders that cannot be made: the program has nowhere to keep its working files.
        qputenv("XDG_RUNTIME_DIR", "/proc/morvex-none");
        qputenv("XDG_CACHE_HOME", "/proc/morvex-none");
        Open();
        qunsetenv("XDG_CACHE_HOME");
        QVERIFY(!window->StartedUp());
        QCOMPARE(desktop->MessageTexts(),
                 QStringList{"Nelze vytvořit pracovní adresář \"/proc/morvex-none/morvex32/\"!\r"
                             "Vytvořte pracovní adresář /proc/morvex-none/morvex32/ "
                             "ručně a přiřaďte mu prava RWC!"});
    }

    void paneModeConvertsIntoTheOutputPane() {
        window->Memo1->setPlainText(morvex::DecodePaneBytes(kWindows).trimmed());
        window->RadioButton5->setChecked(true); // target Latin II 852
        window->BitBtn1->click();
        QCOMPARE(window->Memo2->toPlainText(), morvex::DecodePaneBytes(kLatin2).trimmed());
        QVERIFY(window->RadioButton1->isChecked()); // detected Windows 1250
        QVERIFY(!fs::exists(window->WorkFile1.toStdString()));
        QVERIFY(!fs::exists(window->WorkFile2.toStdString()));
        QCOMPARE(desktop->beeps, 1);
        QVERIFY(desktop->messages.empty());
        QCOMPARE(window->StatusBar1->text(), QString());
        QCOMPARE(window->windowTitle(), QString("Morvex32 v 5.2"));
    }

    void paneConversionKeepsEveryLineEnd() {
        // Windows 1250 with a trailing empty line and a lone CR, into Latin II.
        window->Memo1->setPlainText(morvex::PaneText("\x9A\r\n\xE1\rx\r\n\r\n"));
        window->CheckBox4->setChecked(false);
        window->RadioButton1->setChecked(true);
        window->RadioButton5->setChecked(true);
        window->BitBtn1->click();
        QCOMPARE(window->PaneBytes(window->Memo2), Bytes("\xE7\r\n\xA0\rx\r\n\r\n"));
    }

    void twoWindowsConvertingTheirPanesAtOnceKeepTheirOwnTexts() {
        // The second window converts while the first one's kernel processes messages.
        const QString first = morvex::DecodePaneBytes(Bytes(5 * 31440, '\x9A'));
        const QString second = morvex::DecodePaneBytes(kWindows).trimmed();
        TForm1 other(*desktop, {});
        window->Memo1->setPlainText(first);
        window->RadioButton5->setChecked(true);
        other.Memo1->setPlainText(second);
        other.RadioButton5->setChecked(true);
        bool ran = false;
        QTimer::singleShot(0, &other, [&] {
            other.BitBtn1->click();
            ran = true;
        });
        window->BitBtn1->click();
        QVERIFY(ran);
        QCOMPARE(window->Memo2->toPlainText(),
                 morvex::DecodePaneBytes(Bytes(5 * 31440, '\xE7') + "\r\n").trimmed());
        QCOMPARE(other.Memo2->toPlainText(), morvex::DecodePaneBytes(kLatin2).trimmed());
        QVERIFY(desktop->messages.empty());
    }

    void paneModeWithNothingToDetectWarnsAndKeepsTheOutput() {
        window->Memo1->setPlainText("plain ASCII");
        window->Memo2->setPlainText("kept");
        window->BitBtn1->click();
        QCOMPARE(desktop->MessageTexts(),
                 QStringList{QString::fromStdString(std::string(morvex::kNoEncodingFoundMessage))});
        QCOMPARE(window->Memo2->toPlainText(), QString("plain ASCII")); // ISO -> W, ASCII stays
    }

    void fileModeKeepsTheOriginalAsBackup() {
        WriteFile(*dir / "text.txt", kWindows);
        fs::permissions(*dir / "text.txt", fs::perms::owner_all | fs::perms::group_read);
        PickFile(*dir / "text.txt");
        QCOMPARE(desktop->dialogTitles, QStringList{"Zadejte soubor pro převod"});
        QVERIFY(window->RadioButton14->isChecked());
        window->RadioButton5->setChecked(true);
        window->BitBtn1->click();
        QCOMPARE(ReadFile(*dir / "text.bak"), kWindows);
        QCOMPARE(ReadFile(*dir / "text.txt"), Bytes(kLatin2).replace(kLatin2.size() - 2, 2, "\n"));
        QCOMPARE(fs::status(*dir / "text.txt").permissions() & fs::perms::all,
                 fs::perms::owner_all | fs::perms::group_read);
        QVERIFY(window->RadioButton13->isChecked());
        QVERIFY(window->Edit1->text().isEmpty() && window->Edit2->text().isEmpty());
    }

    void fileModeLeavesAFileWhoseBackupNameIsTaken() {
        WriteFile(*dir / "text.txt", kWindows);
        WriteFile(*dir / "text.bak", "older backup");
        PickFile(*dir / "text.txt");
        window->RadioButton5->setChecked(true);
        window->BitBtn1->click();
        QCOMPARE(ReadFile(*dir / "text.bak"), Bytes("older backup"));
        QCOMPARE(ReadFile(*dir / "text.txt"), kWindows);
        QVERIFY(desktop->messages.empty());
        QCOMPARE(desktop->beeps, 1);
    }

    void fileModeOnAnEmptyFileDoesNothing() {
        WriteFile(*dir / "empty.txt", "");
        PickFile(*dir / "empty.txt");
        window->BitBtn1->click();
        QVERIFY(!fs::exists(*dir / "empty.bak"));
        QVERIFY(desktop->messages.empty());
    }

    void fileModeRefusesABackupFile() {
        WriteFile(*dir / "B.BAK", kWindows);
        PickFile(*dir / "B.BAK");
        window->BitBtn1->click();
        QCOMPARE(desktop->MessageTexts(),
                 QStringList{"Zdrojový a cílový soubor nemohou mít stejné jméno!"});
        QCOMPARE(ReadFile(*dir / "B.BAK"), kWindows);
        QVERIFY(!fs::exists(*dir / "B.bak") || fs::equivalent(*dir / "B.bak", *dir / "B.BAK"));
        QVERIFY(window->RadioButton8->isChecked()); // nothing reset
    }

    void fileModeWithNoFilePickedRefuses() {
        desktop->openAnswers.enqueue(QString()); // Cancel
        window->RadioButton8->click();
        window->BitBtn1->click();
        QCOMPARE(desktop->MessageTexts(),
                 QStringList{"Zdrojový a cílový soubor nemohou mít stejné jméno!"});
    }

    void undefinedPairTouchesNothing() {
        WriteFile(*dir / "text.txt", kWindows);
        PickFile(*dir / "text.txt");
        window->CheckBox4->setChecked(false);
        window->RadioButton20->setChecked(true); // UTF-8 into Latin II: no conversion
        window->RadioButton5->setChecked(true);
        window->BitBtn1->click();
        QCOMPARE(desktop->MessageTexts(), QStringList{"Tato kombinace není definována!"});
        QCOMPARE(ReadFile(*dir / "text.txt"), kWindows);
        QVERIFY(!fs::exists(*dir / "text.bak"));
        QVERIFY(window->RadioButton13->isChecked()); // the final reset ran

        desktop->messages.clear();
        window->Memo1->setPlainText("text");
        window->Memo2->setPlainText("kept");
        window->BitBtn1->click();
        QCOMPARE(window->Memo2->toPlainText(), QString("kept"));
    }

    void dbaseHeaderInFileMode() {
        PickDbaseTable();
        window->CheckBox4->setChecked(false);
        window->RadioButton1->setChecked(true);
        window->RadioButton5->setChecked(true);
        window->BitBtn1->click();
        Bytes converted = ReadFile(*dir / "DATA.DBF");
        QCOMPARE(converted.size(), std::size_t{33});
        QCOMPARE(converted[28], '\0');
        QCOMPARE(converted[29], '\x1F');
        QCOMPARE(converted.substr(30), Bytes("\xE1\xE1\xE7"));
    }

    void aDbaseTableIntoUtf8IsRefusedWithAnErrorBox() {
        const Bytes table = PickDbaseTable();
        window->CheckBox4->setChecked(false);
        window->RadioButton1->setChecked(true);
        window->RadioButton21->setChecked(true); // UTF-8
        window->BitBtn1->click();
        QCOMPARE(desktop->messages.size(), std::size_t{1});
        QCOMPARE(desktop->messages[0].first, morvex::MessageKind::Error);
        QVERIFY(desktop->messages[0].second.contains("nelze převést do UTF-8"));
        QCOMPARE(ReadFile(*dir / "DATA.DBF"), table);
        QVERIFY(!fs::exists(*dir / "DATA.bak"));
    }

    void directoryModeConvertsEachFileOnce() {
        fs::create_directory(*dir / "d");
        fs::create_directory(*dir / "d/sub");
        WriteFile(*dir / "d/a.txt", kWindows);
        WriteFile(*dir / "d/a.htm", kWindows);
        WriteFile(*dir / "d/b.bak", kWindows);
        WriteFile(*dir / "d/sub/c.txt", kWindows);
        desktop->openAnswers.enqueue(Q(*dir / "d/a.txt"));
        window->RadioButton18->click();
        QCOMPARE(window->Edit1->text(), Q(*dir / "d/*.*"));
        window->RadioButton1->setChecked(true);
        window->RadioButton5->setChecked(true);
        window->BitBtn1->click();
        const Bytes converted = Bytes(kLatin2).replace(kLatin2.size() - 2, 2, "\n");
        QCOMPARE(ReadFile(*dir / "d/a.htm"), converted); // first by name
        QCOMPARE(ReadFile(*dir / "d/a.bak"), kWindows);
        QCOMPARE(ReadFile(*dir / "d/a.txt"), kWindows); // its backup name was taken
        QCOMPARE(ReadFile(*dir / "d/b.bak"), kWindows);
        QCOMPARE(ReadFile(*dir / "d/sub/c.txt"), kWindows);
        QVERIFY(window->Gauge2->isHidden());

        // A second run converts nothing.
        desktop->openAnswers.enqueue(Q(*dir / "d/a.txt"));
        window->RadioButton18->click();
        window->RadioButton1->setChecked(true);
        window->RadioButton5->setChecked(true);
        window->BitBtn1->click();
        QCOMPARE(ReadFile(*dir / "d/a.htm"), converted);
        QCOMPARE(ReadFile(*dir / "d/a.txt"), kWindows);
        QCOMPARE(ReadFile(*dir / "d/a.bak"), kWindows);
    }

    void directoryModeRewritesCharsetsIntoUtf8() {
        fs::create_directory(*dir / "web");
        WriteFile(*dir / "web/page.html", "<meta charset=windows-1250>\x9E");
        WriteFile(*dir / "web/other.htm", "<meta charset=windows-1250>\x9E");
        window->RadioButton18->click(); // the dialog is cancelled: the mask is typed
        window->Edit1->setText(Q(*dir / "web/*.*"));
        window->RadioButton1->setChecked(true);
        window->RadioButton21->setChecked(true);
        window->BitBtn1->click();
        QCOMPARE(ReadFile(*dir / "web/page.html"), Bytes("<meta charset=utf-8\" />ž"));
        QCOMPARE(ReadFile(*dir / "web/other.htm"), Bytes("<meta charset=windows-1250>ž"));
    }

    void commandLineConvertsAndCloses() {
        WriteFile(*dir / "in.txt", "\xE1\xB9");
        Open({*dir / "in.txt", *dir / "out.txt", "iw"});
        window->show();
        QTRY_VERIFY(!window->isVisible());
        QCOMPARE(ReadFile(*dir / "out.txt"), Bytes("\xE1\x9A"));
    }

    void commandLineWithAnUnknownCodeOpensTheHelp() {
        WriteFile(*dir / "in.txt", "\xE1");
        WriteFile(*dir / "out.txt", "keep");
        Open({*dir / "in.txt", *dir / "out.txt", "XX"});
        window->show();
        QTRY_VERIFY(!window->isVisible());
        QCOMPARE(desktop->openedDocuments, QStringList{window->HelpIndexPath});
        QCOMPARE(ReadFile(*dir / "out.txt"), Bytes("keep"));
    }

    void commandLineWithEqualNamesRefusesAndCloses() {
        WriteFile(*dir / "in.txt", "\xE1");
        Open({*dir / "in.txt", *dir / "in.txt", "WL"});
        window->show();
        QTRY_VERIFY(!window->isVisible());
        QCOMPARE(desktop->MessageTexts(),
                 QStringList{" Cilovy soubor nesmi mit stejne jmeno jako zdrojovy!"});
        QCOMPARE(ReadFile(*dir / "in.txt"), Bytes("\xE1"));
    }

    void commandLineWithAMissingSourceStaysOpen() {
        Open({*dir / "missing.txt", *dir / "out.txt", "WL"});
        window->show();
        QTest::qWait(50);
        QVERIFY(window->isVisible());
        QVERIFY(!fs::exists(*dir / "out.txt"));
    }

    void commandLineAfterAFileErrorStaysOpenAndDoesNotRunAgain() {
        WriteFile(*dir / "in.txt", "\xE1");
        Open({*dir / "in.txt", *dir / "no/such/out.txt", "WL"});
        window->show();
        QTRY_COMPARE(desktop->messages.size(), std::size_t{1});
        QCOMPARE(desktop->messages[0].first, morvex::MessageKind::Error);
        window->FormActivate(); // a later activation, after a dialog closed
        window->FormActivate();
        QTest::qWait(20);
        QCOMPARE(desktop->messages.size(), std::size_t{1});
        QVERIFY(window->isVisible());
        QCOMPARE(window->CommandLineOutcome(), morvex::ThreeParameterOutcome::Failed);
    }

    void enterInAPathFieldPressesConvert() {
        for (QLineEdit* field : {window->Edit1, window->Edit2}) {
            desktop->messages.clear();
            window->RadioButton8->setChecked(true); // file mode, no file: the same-name refusal
            window->RadioButton14->setChecked(true);
            QTest::keyClick(field, Qt::Key_Return);
            QCOMPARE(desktop->MessageTexts(),
                     QStringList{"Zdrojový a cílový soubor nemohou mít stejné jméno!"});
        }
    }

    void fileModeWithATakenBackupNameDetectsNothingAndSaysNothing() {
        WriteFile(*dir / "text.txt", kWindows);
        WriteFile(*dir / "text.bak", "older backup");
        PickFile(*dir / "text.txt");
        QVERIFY(window->CheckBox4->isChecked() && window->RadioButton3->isChecked());
        window->RadioButton11->setChecked(true); // an undefined pair would say so
        window->BitBtn1->click();
        QVERIFY(desktop->messages.empty());
        QCOMPARE(desktop->beeps, 1);
        QVERIFY(window->RadioButton3->isChecked()); // the source button as it was
        QCOMPARE(ReadFile(*dir / "text.txt"), kWindows);
        QCOMPARE(ReadFile(*dir / "text.bak"), Bytes("older backup"));
    }

    void aFifoIsRefusedEverywhereWithoutBlocking() {
        const std::string fifo = *dir / "fifo";
        QCOMPARE(::mkfifo(fifo.c_str(), 0600), 0);
        desktop->openAnswers.enqueue(Q(fifo));
        window->BitBtn8->click(); // load into the input pane
        QCOMPARE(desktop->messages.size(), std::size_t{1});
        QVERIFY(desktop->messages[0].second.contains("není obyčejný soubor"));

        desktop->messages.clear();
        window->Edit1->setText(Q(fifo));
        window->Edit2->setText(Q(*dir / "out.txt"));
        window->LinuxWin1->trigger();
        QCOMPARE(desktop->messages.size(), std::size_t{1});
        QVERIFY(desktop->messages[0].second.contains("není obyčejný soubor"));
        QVERIFY(!fs::exists(*dir / "out.txt"));

        desktop->messages.clear();
        window->Edit1->clear();
        PickFile(fifo); // file mode: nothing to convert, detection does not block
        window->BitBtn1->click();
        QVERIFY(desktop->messages.empty());
        QVERIFY(fs::is_fifo(fifo));
    }

    void hintsShowAsPlainText() {
        QVERIFY(Qt::mightBeRichText(window->CheckBox5->toolTip()));
        QTextDocument shown;
        shown.setHtml(window->CheckBox5->toolTip());
        QVERIFY(shown.toPlainText().contains("<meta"));
        shown.setHtml(window->BitBtn1->toolTip());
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
        fs::create_symlink("a.txt", *dir / "d/b.txt");
        window->RadioButton18->click();
        window->Edit1->setText(Q(*dir / "d/*.*"));
        window->RadioButton1->setChecked(true);
        window->RadioButton5->setChecked(true);
        window->BitBtn1->click();
        QCOMPARE(ReadFile(*dir / "d/a.txt"), Bytes(kLatin2).replace(kLatin2.size() - 2, 2, "\n"));
        QCOMPARE(ReadFile(*dir / "d/a.bak"), kWindows);
        QVERIFY(fs::is_symlink(*dir / "d/b.txt"));
        QVERIFY(!fs::exists(*dir / "d/b.bak"));
    }

    void lineEndCommandsWriteBesideTheSource() {
        WriteFile(*dir / "a.txt", "a\nb\n");
        window->Edit1->setText(Q(*dir / "a.txt"));
        window->LinuxWin1->trigger();
        QCOMPARE(window->Edit2->text(), Q(*dir / "a.txt_"));
        QCOMPARE(ReadFile(*dir / "a.txt_"), Bytes("a\r\nb\r\n"));
        QCOMPARE(desktop->beeps, 1);

        window->Edit1->setText(Q(*dir / "a.txt_"));
        window->Edit2->setText(Q(*dir / "back.txt"));
        window->WinLinux1->trigger();
        QCOMPARE(ReadFile(*dir / "back.txt"), Bytes("a\nb\n"));
    }

    void lineEndCommandsRefuseMissingSourcesAndTheSourceAsTarget() {
        window->Edit1->setText(Q(*dir / "missing.txt"));
        window->SpeedButton8->click();
        QCOMPARE(desktop->MessageTexts(), QStringList{"Soubor \"" + Q(*dir / "missing.txt") +
                                                      "\" z edit pole ZDROJ! neexistuje!"});
        QCOMPARE(window->Edit1->text(), QString("c:\\text.txt"));

        desktop->messages.clear();
        WriteFile(*dir / "a.txt", "a\r\n");
        window->Edit1->setText(Q(*dir / "a.txt"));
        window->Edit2->setText(Q((dir->Path() / "." / "a.txt").string()));
        window->SpeedButton9->click();
        QCOMPARE(desktop->MessageTexts(),
                 QStringList{"Zdrojový a cílový soubor nemohou mít stejné jméno!"});
        QCOMPARE(ReadFile(*dir / "a.txt"), Bytes("a\r\n"));
    }

    void paneModeRemovesTheWorkingFilesAfterAnError() {
        fs::create_directories(window->WorkFile2.toStdString()); // cannot be created as a file
        window->Memo1->setPlainText(morvex::DecodePaneBytes(kWindows).trimmed());
        window->RadioButton5->setChecked(true);
        window->BitBtn1->click();
        QCOMPARE(desktop->messages.size(), std::size_t{1});
        QCOMPARE(desktop->messages[0].first, morvex::MessageKind::Error);
        QVERIFY(desktop->messages[0].second.contains(QFileInfo(window->WorkFile2).fileName()));
        QVERIFY(!fs::exists(window->WorkFile1.toStdString()));
        // The window works on: the next run converts.
        fs::remove(window->WorkFile2.toStdString());
        window->BitBtn1->click();
        QCOMPARE(window->Memo2->toPlainText(), morvex::DecodePaneBytes(kLatin2).trimmed());
    }

    void noSecondCommandStartsWhileAConversionRuns() {
        WriteFile(*dir / "big.txt", Bytes(5 * 31440, '\x9A'));
        WriteFile(*dir / "other.txt", "a\n");
        PickFile(*dir / "big.txt");
        window->RadioButton5->setChecked(true);
        // Pending messages are processed after every block: these clicks arrive then.
        QTimer::singleShot(0, window.get(), [this] {
            window->BitBtn1->click();
            window->LinuxWin1->trigger();
        });
        window->BitBtn1->click();
        QCOMPARE(desktop->beeps, 1);
        QVERIFY(!fs::exists(*dir / "big.txt_"));
        QCOMPARE(ReadFile(*dir / "big.txt"), Bytes(5 * 31440, '\xE7'));
    }

    void theWindowFitsTheScreenWhateverTheZoom() {
        // The start-up scale leaves the whole window on the screen (800 x 800 here),
        // and no zoom step may push it past: zooming in stops where the screen ends.
        const QRect screen = window->screen()->availableGeometry();
        auto fits = [&] {
            const QSize needed = window->minimumSizeHint();
            return needed.width() <= screen.width() && needed.height() <= screen.height();
        };
        QVERIFY(fits());
        for (int step = 0; step < 30; ++step) {
            window->SpeedButton5->click();
            QVERIFY2(fits(), qPrintable(QString("zoom %1").arg(window->ZoomPercent)));
        }
        QVERIFY(window->ZoomPercent > 100 && window->ZoomPercent < 250);
        // The panes keep room for several lines.
        QVERIFY(window->Memo1->minimumHeight() >= 5 * window->Memo1->fontMetrics().height());
    }

    void startUpScalingAndZoomSteps() {
        // The offscreen screen is 800 pixels wide at 96 per inch: 122/100 only.
        QCOMPARE(window->ContentScale(), 1.22);
        QCOMPARE(window->Memo1->font().pointSizeF(), 8 * 1.22);
        window->SpeedButton5->click();
        QCOMPARE(window->Memo1->font().pointSizeF(), 8 * 1.22 * 1.05);
        window->Zmeni1->trigger();
        QCOMPARE(window->ZoomPercent, 100);
        QVERIFY(qAbs(window->Memo1->font().pointSizeF() - 8 * 1.22) < 1e-9);
        for (int step = 0; step < 21; ++step) {
            window->SpeedButton6->click();
        }
        QCOMPARE(window->ZoomPercent, -5);
    }

    void controlXEndsTheProgramEvenInAPane() {
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        window->Memo1->setPlainText("text");
        window->Memo1->selectAll();
        window->Memo1->setFocus();
        QTest::keyClick(window->Memo1, Qt::Key_X, Qt::ControlModifier);
        QVERIFY(window->Closed());
        QCOMPARE(window->Memo1->toPlainText(), QString("text")); // nothing was cut
    }

    void closingStoresTheZoomSteps() {
        window->SpeedButton5->click();
        window->Zvti1->trigger();
        QCOMPARE(window->ZoomPercent, 110);
        window->close();
        QCOMPARE(morvex::ReadRegString("HCU", "software\\talvino", "velik"), std::string("110"));
    }
};

QTEST_MAIN(WindowTest)
#include "WindowTest.moc"
