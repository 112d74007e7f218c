// The window on screens of many sizes and scalings. Each screen is an offscreen screen
// of its own, so each measurement runs in a child process of this test: the child
// shows the window as the program does and prints what it measured.

#include "FakeDesktop.h"
#include "TestSupport.h"
#include "WindowTestSupport.h"
#include "ui/morvex_u.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <cstdio>
#include <cstdlib>

using morvex::TForm1;
using morvex::test::TempDir;

namespace {

struct Screen {
    int width;
    int height;
    int dpi;
    const char* scaleFactor; // QT_SCALE_FACTOR, or nothing
};

// What the child measured, in the screen's own pixels.
struct Measured {
    double text = 0;      // height of a line of the window's text
    double mark = 0;      // a radio button's mark beside it
    double paneShare = 0; // the input pane's share of the window's height
    bool fits = false;    // every control whole on the screen, none scrolled away
    double floor = 0;     // 9 points at the platform's scale
    bool whole = false;   // no control squeezed below its least size: they scroll
    double paneLines = 0; // lines of text the output pane shows
    double label = 0;     // height of a radio button's text as drawn
};

// In the child: shows the window on the screen given and prints the measurement.
int MeasureInChild(int argc, char** argv) {
    QApplication application(argc, argv);
    TempDir dir;
    morvex::test::UseFolderForWindows(dir);
    morvex::test::FakeDesktop desktop;
    TForm1 window(desktop, {});
    const QRect available = window.screen()->availableGeometry();
    window.resize(available.size());
    window.show();
    QTest::qWait(300); // the fits after the first show and after the resize
    const double ratio = window.devicePixelRatio();
    auto* radio = window.findChild<QRadioButton*>("RadioButton1");
    const int mark =
        radio->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorHeight, nullptr, radio);
    // Everything between the menu and status bars, which scrolls where it cannot fit.
    const auto* content = window.findChild<QWidget*>("Content");
    const auto* scroll = window.findChild<QScrollArea*>("ScrollArea");
    const bool scrolls =
        scroll->verticalScrollBar()->isVisible() || scroll->horizontalScrollBar()->isVisible();
    const bool whole = content->width() >= content->minimumSizeHint().width() &&
                       content->height() >= content->minimumSizeHint().height() &&
                       window.width() <= available.width() && window.height() <= available.height();
    QFont points = window.font();
    points.setPointSizeF(TForm1::kReadableFontPoints);
    const auto* pane = morvex::test::controls::Memo2(&window);
    // The text as drawn: the rows of a radio button's caption that hold ink.
    const QImage image = radio->grab().toImage();
    int top = image.height();
    int bottom = -1;
    const int textLeft = static_cast<int>((mark + 8) * ratio); // right of the mark
    for (int y = 0; y < image.height(); ++y) {
        for (int x = int(textLeft); x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 128) {
                top = std::min(top, y);
                bottom = y;
                break;
            }
        }
    }
    std::printf(
        "%f %f %f %d %f %d %f %d\n", QFontMetricsF(window.font()).height() * ratio, mark * ratio,
        double(morvex::test::controls::Memo1(&window)->height()) / window.height(),
        !scrolls && whole, QFontMetricsF(points).height() * ratio, whole,
        pane->viewport()->height() / QFontMetricsF(pane->font()).lineSpacing(), bottom - top + 1);
    return 0;
}

Measured MeasureOn(const Screen& screen) {
    TempDir dir;
    const QString config = QString::fromStdString(dir / "screen.json");
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) {
        qFatal("cannot write %s", qPrintable(config));
    }
    file.write(QString(R"({"screens": [{"name": "s", "x": 0, "y": 0, "width": %1, "height": %2,
                         "logicalDpi": %3, "logicalBaseDpi": 96}]})")
                   .arg(screen.width)
                   .arg(screen.height)
                   .arg(screen.dpi)
                   .toUtf8());
    file.close();
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("MORVEX_MEASURE_SCREEN", "1");
    environment.remove("QT_QPA_PLATFORM");
    if (screen.scaleFactor != nullptr) {
        environment.insert("QT_SCALE_FACTOR", screen.scaleFactor);
    }
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
                {"-platform", "offscreen:configfile=" + config});
    if (!child.waitForFinished(60000) || child.exitCode() != 0) {
        qFatal("the measuring child failed: %s", child.readAllStandardError().constData());
    }
    Measured measured;
    const QList<QByteArray> values = child.readAllStandardOutput().trimmed().split(' ');
    if (values.size() == 8) {
        measured = {values[0].toDouble(), values[1].toDouble(), values[2].toDouble(),
                    values[3] == "1",     values[4].toDouble(), values[5] == "1",
                    values[6].toDouble(), values[7].toDouble()};
    }
    return measured;
}

} // namespace

class ScreenScalingTest : public QObject {
    Q_OBJECT

private slots:
    void everyScreenShowsTheWholeWindowWithMarksAsLargeAsItsText_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("1024x768") << 1024 << 768;
        QTest::newRow("1366x768") << 1366 << 768;
        QTest::newRow("1920x1080") << 1920 << 1080;
        QTest::newRow("2560x1440") << 2560 << 1440;
        QTest::newRow("3840x2160") << 3840 << 2160;
    }

    void everyScreenShowsTheWholeWindowWithMarksAsLargeAsItsText() {
        QFETCH(int, width);
        QFETCH(int, height);
        const Measured measured = MeasureOn({width, height, 96, nullptr});
        QVERIFY(measured.fits);
        // No smaller than on a screen 800 pixels wide: 8 points by 122/100 at 96 dpi.
        QVERIFY2(measured.text >= 12, qPrintable(QString::number(measured.text)));
        QVERIFY2(measured.mark >= 0.6 * measured.text,
                 qPrintable(QString("%1 beside %2").arg(measured.mark).arg(measured.text)));
        // The panes take their share where the text can spare it.
        if (height >= 1080) {
            QVERIFY2(measured.paneShare >= 0.35, qPrintable(QString::number(measured.paneShare)));
        }
    }

    // The desktop's own scaling, by a scale factor or by a higher DPI, makes the text
    // larger or leaves it, never smaller, and never below readable text: a window that
    // cannot fit then scrolls, its panes a few lines high, no control squeezed.
    void theDesktopsOwnScalingMakesTheTextLargerNeverSmaller_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("dpi");
        QTest::addColumn<QString>("factor");
        for (const auto& [width, height] : {std::pair{1024, 768}, std::pair{1366, 768},
                                            std::pair{1920, 1080}, std::pair{3840, 2160}}) {
            QTest::addRow("scale factor 2, %dx%d", width, height) << width << height << 96 << "2";
            QTest::addRow("144 dpi, %dx%d", width, height) << width << height << 144 << QString();
        }
    }

    void theDesktopsOwnScalingMakesTheTextLargerNeverSmaller() {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, dpi);
        QFETCH(QString, factor);
        const QByteArray factorBytes = factor.toUtf8();
        const Measured plain = MeasureOn({width, height, 96, nullptr});
        const Measured scaled =
            MeasureOn({width, height, dpi, factor.isEmpty() ? nullptr : factorBytes.constData()});
        const QString seen = QString("text %1 (drawn %2) against %3 (drawn %4), floor %5, %6 "
                                     "lines")
                                 .arg(scaled.text)
                                 .arg(scaled.label)
                                 .arg(plain.text)
                                 .arg(plain.label)
                                 .arg(scaled.floor)
                                 .arg(scaled.paneLines);
        QVERIFY2(scaled.text >= plain.text && scaled.label >= plain.label, qPrintable(seen));
        QVERIFY2(scaled.text >= scaled.floor, qPrintable(seen));
        QVERIFY2(scaled.whole, qPrintable(seen));
        QVERIFY2(scaled.paneLines >= 3, qPrintable(seen));
        QVERIFY2(scaled.mark >= 0.6 * scaled.text, qPrintable(seen));
    }
};

int main(int argc, char** argv) {
    if (std::getenv("MORVEX_MEASURE_SCREEN") != nullptr) {
        return MeasureInChild(argc, argv);
    }
    QApplication application(argc, argv);
    ScreenScalingTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ScreenScalingTest.moc"
