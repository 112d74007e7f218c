/*
 * Finds out through a child process who opens HTML pages, and shows a local page in a browser
 * window; the two functions share no state. The query lives on Qt signals, so it needs a running
 * event loop, and its possible endings all go through one closure that shuts off the rest.
 */
#include "HelpViewer.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeySequence>
#include <QProcess>
#include <QScreen>
#include <QShortcut>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

namespace morvex {

void FindBrowserForHtml(std::function<void(bool elsewhere)> then) {
    auto* query = new QProcess(QCoreApplication::instance());
    // A child of the query, so it is deleted along with it.
    auto* patience = new QTimer(query);
    patience->setSingleShot(true);
    // The first of the query's end, its failure to start and the patience's end
    // answers; the query goes with it.
    auto answer = [query, patience, then = std::move(then)](bool elsewhere) {
        patience->stop();
        // Disconnected before the kill, whose finished signal would otherwise call `then` a second
        // time. Deletion waits for the event loop because this can run inside the query's own
        // signal.
        query->disconnect();
        query->kill();
        query->deleteLater();
        then(elsewhere);
    };
    QObject::connect(query, &QProcess::finished, query,
                     [query, answer](int code, QProcess::ExitStatus status) {
                         // "browser.desktop" and a line break give true; "morvex32.desktop" or an
                         // empty output gives false.
                         const QString handler =
                             QString::fromLocal8Bit(query->readAllStandardOutput()).trimmed();
                         answer(status == QProcess::NormalExit && code == 0 && !handler.isEmpty() &&
                                !handler.contains("morvex32", Qt::CaseInsensitive));
                     });
    QObject::connect(query, &QProcess::errorOccurred, query,
                     [answer](QProcess::ProcessError error) {
                         // A crash is not answered here: it also emits finished, where the exit
                         // status makes it false.
                         if (error == QProcess::FailedToStart) {
                             answer(false);
                         }
                     });
    QObject::connect(patience, &QTimer::timeout, query, [answer] { answer(false); });
    // The timer and the connections come before the start, which may itself report a failure.
    patience->start(std::chrono::seconds(3));
    query->start("xdg-mime", {"query", "default", "text/html"});
}

void ShowHelpViewer(const QString& path) {
    auto* window = new QWidget;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setObjectName("HelpViewer");
    auto* browser = new QTextBrowser(window);
    browser->setOpenExternalLinks(true); // web addresses: the desktop's browser, if any
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser);
    // Connected before setSource below, so that the first page sets the title too.
    QObject::connect(browser, &QTextBrowser::sourceChanged, window, [window, browser] {
        const QString title = browser->documentTitle();
        window->setWindowTitle(title.isEmpty() ? QString("Nápověda") : title);
    });
    // Back and forward as in a browser; Escape closes.
    QObject::connect(new QShortcut(QKeySequence::Back, window), &QShortcut::activated, browser,
                     &QTextBrowser::backward);
    QObject::connect(new QShortcut(QKeySequence::Forward, window), &QShortcut::activated, browser,
                     &QTextBrowser::forward);
    QObject::connect(new QShortcut(Qt::Key_Escape, window), &QShortcut::activated, window,
                     &QWidget::close);
    browser->setSource(QUrl::fromLocalFile(path));
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Multiplied before dividing, as 2 / 3 alone is 0 in integers: an area of 1920 by 1080
        // gives 1280 by 864.
        window->resize(area.width() * 2 / 3, area.height() * 4 / 5);
    }
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace morvex
