#include "HelpViewer.h"

#include <QGuiApplication>
#include <QKeySequence>
#include <QProcess>
#include <QScreen>
#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

namespace morvex {

bool BrowserForHtmlElsewhere() {
    QProcess query;
    query.start("xdg-mime", {"query", "default", "text/html"});
    if (!query.waitForFinished(3000) || query.exitStatus() != QProcess::NormalExit ||
        query.exitCode() != 0) {
        query.kill();
        return false;
    }
    const QString handler = QString::fromLocal8Bit(query.readAllStandardOutput()).trimmed();
    return !handler.isEmpty() && !handler.contains("morvex32", Qt::CaseInsensitive);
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
        window->resize(area.width() * 2 / 3, area.height() * 4 / 5);
    }
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace morvex
