// The help page opens in the desktop's browser for HTML, or where there is none (or
// where it is this program) in the program's own viewer, which follows the page's links.

#include "TestSupport.h"
#include "ui/DesktopServices.h"

#include <QApplication>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocument>
#include <filesystem>
#include <string>

using morvex::test::TempDir;
using morvex::test::WriteFile;

// Runs QtDesktop::OpenDocument against shell scripts put first on PATH, so that the answer about
// the browser and the record of an opened page are under the test's control. Each test writes the
// scripts with FakeDesktop, opens a page and then looks for a visible viewer or for the file the
// xdg-open script leaves. init keeps PATH before a test changes it; cleanup puts it back and
// closes the windows still open, so that one test's scripts and viewer do not reach the next.
class HelpViewerTest : public QObject {
    Q_OBJECT

private:
    // Puts stand-ins for xdg-mime (answering `handler`) and xdg-open (noting what it
    // opens) first on PATH.
    void FakeDesktop(const TempDir& dir, const std::string& handler) {
        WriteFile(dir / "bin/xdg-mime", "#!/bin/sh\necho '" + handler + "'\n");
        WriteFile(dir / "bin/xdg-open", "#!/bin/sh\necho \"$1\" > '" + (dir / "opened") + "'\n");
        // A script is found through PATH only if it may be executed, so that bit is added to the
        // permissions the file already has.
        for (const char* program : {"bin/xdg-mime", "bin/xdg-open"}) {
            std::filesystem::permissions(dir / program, std::filesystem::perms::owner_exec,
                                         std::filesystem::perm_options::add);
        }
        qputenv("PATH", QByteArray::fromStdString(dir / "bin") + ":" + qgetenv("PATH"));
    }

    static QTextBrowser* Viewer() {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            // A closed window can stay among the top-level widgets until it is deleted, so only a
            // visible one counts.
            if (widget->objectName() == "HelpViewer" && widget->isVisible()) {
                return widget->findChild<QTextBrowser*>();
            }
        }
        return nullptr;
    }

private slots:
    void init() { originalPath_ = qgetenv("PATH"); }
    void cleanup() {
        qputenv("PATH", originalPath_);
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            widget->close();
        }
        QTest::qWait(0);
    }

    void WithoutABrowserThePageOpensInTheProgramAndFollowsItsLinks() {
        for (const std::string handler : {"", "cz.morvex32.Morvex32.desktop"}) {
            TempDir dir;
            std::filesystem::create_directory(dir / "bin");
            FakeDesktop(dir, handler);
            WriteFile(dir / "index.html", "<html><head><title>Morvex32 5.2</title></head><body>"
                                          "<a href=\"more.html\">Dál</a></body></html>");
            WriteFile(dir / "more.html", "<html><head><title>Další</title></head><body>"
                                         "Převody</body></html>");
            morvex::QtDesktop desktop;
            desktop.OpenDocument(QString::fromStdString(dir / "index.html"));
            QTextBrowser* browser = nullptr;
            // The assignment runs again at each retry, so browser ends up as the viewer that
            // passed the check.
            QTRY_VERIFY2((browser = Viewer()) != nullptr, handler.c_str()); // once asked
            QCOMPARE(browser->window()->windowTitle(), QString("Morvex32 5.2"));
            QVERIFY(!std::filesystem::exists(dir / "opened"));
            // The relative name resolves against the page now shown, index.html.
            browser->setSource(QUrl("more.html")); // as a click on the link does
            QCOMPARE(browser->document()->toPlainText(), QString("Převody"));
            QCOMPARE(browser->window()->windowTitle(), QString("Další"));
            browser->backward();
            QCOMPARE(browser->window()->windowTitle(), QString("Morvex32 5.2"));
            browser->window()->close();
        }
    }

    void ABrowserOfTheDesktopGetsThePage() {
        TempDir dir;
        std::filesystem::create_directory(dir / "bin");
        FakeDesktop(dir, "firefox-esr.desktop");
        WriteFile(dir / "index.html", "<html><body>Nápověda</body></html>");
        morvex::QtDesktop desktop;
        desktop.OpenDocument(QString::fromStdString(dir / "index.html"));
        QTRY_VERIFY(std::filesystem::exists(dir / "opened"));
        // The shell creates the file before echo fills it, so the content needs retries of its
        // own.
        QTRY_COMPARE(morvex::test::ReadFile(dir / "opened"), dir / "index.html" + "\n");
        QVERIFY(Viewer() == nullptr);
    }

private:
    QByteArray originalPath_;
};

QTEST_MAIN(HelpViewerTest)
#include "HelpViewerTest.moc"
