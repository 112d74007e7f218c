// The window's event loop keeps running while the desktop's programs take their
// time: sending the pane, opening help and printing, with the real desktop services
// and stand-in openers that are slow.

#include "TestSupport.h"
#include "WindowTestSupport.h"
#include "ui/DesktopServices.h"
#include "ui/morvex_u.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <memory>

using morvex::TForm1;
using namespace morvex::test::controls;
using morvex::test::TempDir;
using morvex::test::WriteFile;
namespace fs = std::filesystem;

namespace {

// The longest the event loop may be away: a user sees a frozen window beyond it.
constexpr qint64 kLongestPauseMs = 200;

// Measures the longest pause of the event loop between two ticks of a timer, and
// answers each message box as it comes, keeping its text.
class Watch : public QObject {
public:
    Watch() {
        ticks_.setInterval(10);
        connect(&ticks_, &QTimer::timeout, this, [this] {
            longest_ = std::max(longest_, clock_.restart());
            if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                if (const auto* text = box->findChild<QLabel*>("MessageText")) {
                    boxes << text->text();
                }
                box->accept();
            }
        });
        clock_.start();
        ticks_.start();
    }
    qint64 LongestPause() const { return longest_; }
    QStringList boxes;

private:
    QTimer ticks_;
    QElapsedTimer clock_;
    qint64 longest_ = 0;
};

} // namespace

class ResponsivenessTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TempDir> dir;
    std::unique_ptr<morvex::QtDesktop> desktop;
    std::unique_ptr<TForm1> window;
    QByteArray path;

    // A stand-in for a desktop program in the PATH the window sees.
    void StandIn(const char* name, const std::string& script) {
        const std::string file = *dir / ("bin/" + std::string(name));
        WriteFile(file, "#!/bin/sh\n" + script);
        fs::permissions(file, fs::perms::owner_all);
    }

private slots:
    void init() {
        dir = std::make_unique<TempDir>();
        morvex::test::UseFolderForWindows(*dir);
        fs::create_directory(*dir / "bin");
        path = qgetenv("PATH");
        qputenv("PATH", QByteArray::fromStdString(*dir / "bin") + ":/usr/bin:/bin");
        desktop = std::make_unique<morvex::QtDesktop>();
        window = std::make_unique<TForm1>(*desktop, std::vector<std::string>{});
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    void cleanup() {
        window.reset();
        desktop.reset();
        qputenv("PATH", path);
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            widget->close();
        }
        dir.reset();
    }

    void sendingWaitsForTheMailProgramWithoutFreezing() {
        // No mail program: the opener thinks for a second, then fails as xdg-email does.
        StandIn("xdg-email", "sleep 1\nexit 3\n");
        Memo1(window)->setPlainText("Dobrý den");
        const Watch watch;
        SpeedButton1(window)->click();
        QTRY_VERIFY_WITH_TIMEOUT(!watch.boxes.isEmpty(), 10000);
        QCOMPARE(watch.boxes, QStringList{"Text nelze předat poštovnímu programu: xdg-email: "
                                          "nenašel potřebný program (kód 3)"});
        QVERIFY2(watch.LongestPause() < kLongestPauseMs,
                 qPrintable(QString::number(watch.LongestPause())));
    }

    void aMailProgramThatStaysHasTakenTheText() {
        StandIn("xdg-email", "echo \"$1\" > \"$0.got\"\nexec sleep 10\n");
        Memo1(window)->setPlainText("ahoj");
        const Watch watch;
        Poslat1(window)->trigger();
        QTest::qWait(6000); // past the opener's few seconds
        QVERIFY(watch.boxes.isEmpty());
        QCOMPARE(morvex::test::ReadFile(*dir / "bin/xdg-email.got"),
                 std::string("mailto:?body=ahoj%0D%0A\n"));
        QVERIFY2(watch.LongestPause() < kLongestPauseMs,
                 qPrintable(QString::number(watch.LongestPause())));
    }

    void helpAsksTheDesktopWithoutFreezing() {
        // The desktop is slow to say which browser it has.
        StandIn("xdg-mime", "sleep 1\necho firefox-esr.desktop\n");
        StandIn("xdg-open", "echo \"$1\" > \"$0.got\"\n");
        const Watch watch;
        SpeedButton4(window)->click();
        QTRY_VERIFY_WITH_TIMEOUT(fs::exists(*dir / "bin/xdg-open.got"), 10000);
        QCOMPARE(morvex::test::ReadFile(*dir / "bin/xdg-open.got"),
                 window->HelpIndexPath().toStdString() + "\n");
        QVERIFY2(watch.LongestPause() < kLongestPauseMs,
                 qPrintable(QString::number(watch.LongestPause())));
    }

    void printingWithoutAPrinterDoesNotFreeze() {
        Memo1(window)->setPlainText("tisk");
        const Watch watch;
        BitBtn9(window)->click();
        QTRY_VERIFY_WITH_TIMEOUT(!watch.boxes.isEmpty(), 10000);
        QVERIFY(watch.boxes.front().startsWith("Tisk se nezdařil"));
        QVERIFY2(watch.LongestPause() < kLongestPauseMs,
                 qPrintable(QString::number(watch.LongestPause())));
    }
};

QTEST_MAIN(ResponsivenessTest)
#include "ResponsivenessTest.moc"
