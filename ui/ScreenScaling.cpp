// The window's content scaled to the screen: by the screen's width at start-up, then
// down until the whole window fits, and by the zoom commands.

#include "morvex_u.h"

#include "WindowStyle.h"

#include <QCoreApplication>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTextDocument>
#include <cmath>

namespace morvex {

namespace {

constexpr double kDesignFontPoints = 8.0;
constexpr int kDesignIconPixels = 16;
// Levels of layout from a pane up to the window, with room to spare.
constexpr int kLayoutDepth = 12;

} // namespace

double TForm1::ReadableScale() {
    return kReadableFontPoints / kDesignFontPoints;
}

void TForm1::ScaleContent(double multiplier, double divisor) {
    scale_ = scale_ * multiplier / divisor;
    if (windowStyle_ != nullptr) {
        windowStyle_->SetScale(scale_); // the radio and check marks grow with the text
    }
    QFont font("Arial");
    font.setPointSizeF(kDesignFontPoints * scale_);
    setFont(font);
    // The menus are windows of their own, which the window's font does not reach.
    // Qt's styles also reserve a check column narrower than they draw at large fonts
    // and cut the longer items ("Po…..."): each menu is made wide enough for its texts.
    const QFontMetrics metrics(font);
    for (QMenu* menu : menuBar()->findChildren<QMenu*>()) {
        menu->setFont(font);
        int widest = 0;
        for (const QAction* item : menu->actions()) {
            widest = std::max(widest, metrics.horizontalAdvance(item->text()) +
                                          metrics.horizontalAdvance(item->shortcut().toString()));
        }
        menu->setMinimumWidth(widest + 4 * metrics.height());
    }
    const int icon = static_cast<int>(std::lround(kDesignIconPixels * scale_));
    for (QAbstractButton* button : content_->findChildren<QAbstractButton*>()) {
        button->setIconSize(QSize(icon, icon));
    }
    SetPaneFloor(metrics);
}

void TForm1::SetPaneFloor(const QFontMetrics& metrics) {
    for (QPlainTextEdit* pane : {Memo1, Memo2}) {
        const int lines = kPaneLines * metrics.lineSpacing() + 2 * pane->frameWidth() +
                          static_cast<int>(2 * pane->document()->documentMargin());
        pane->setMinimumHeight(std::max(lines, paneShare_));
    }
}

QSize TForm1::ScreenRoom() const {
    const QScreen* shown = screen();
    if (shown == nullptr) {
        return {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
    }
    // A window manager's title bar takes its share of the height too.
    return shown->availableGeometry().size() -
           QSize(0, style()->pixelMetric(QStyle::PM_TitleBarHeight));
}

bool TForm1::Fits(QSize room, Heights heights) {
    // Sizes are right once the style has polished every control and the change of font
    // or of the panes' floor has gone up through every layout: each level tells the
    // one above by an event of its own, so the events go out once for each level.
    ensurePolished();
    for (int level = 0; level < kLayoutDepth; ++level) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    // The content without its scroll bars, and the bars above and below it.
    const int bars = (menuWidget() != nullptr ? menuWidget()->sizeHint().height() : 0) +
                     statusBar()->sizeHint().height();
    const QSize needed(content_->minimumSizeHint().width(),
                       bars + (heights == Heights::Preferred
                                   ? content_->sizeHint().height()
                                   : content_->minimumSizeHint().height()));
    return needed.width() <= room.width() && needed.height() <= room.height();
}

void TForm1::ShrinkToFit(QSize room) {
    // Each pane keeps its share of the height, the text shrinking to leave it, but no
    // smaller than on a screen 800 pixels wide, and not at all where the desktop scales
    // the text up itself (a larger font asked for is not traded for room). Where the
    // share does not fit then, the panes give it up, and the text shrinks as far as it
    // takes to fit, but never below readable text: what still does not fit scrolls.
    paneShare_ = room.height() * kPaneSharePercent / 100;
    SetPaneFloor(QFontMetrics(font()));
    const double least = platformScaled_ ? scale_ : leastScale_;
    for (int step = 0; step < 40 && !Fits(room, Heights::Preferred) && scale_ / 1.05 >= least;
         ++step) {
        ScaleContent(100, 105);
    }
    if (Fits(room, Heights::Preferred)) {
        return; // the controls below the panes at their own height, none squeezed
    }
    paneShare_ = 0;
    SetPaneFloor(QFontMetrics(font()));
    for (int step = 0; step < 40 && !Fits(room) && scale_ / 1.05 >= ReadableScale(); ++step) {
        ScaleContent(100, 105);
    }
}

void TForm1::FitContentToScreen() {
    ShrinkToFit(ScreenRoom());
}

void TForm1::FitContentToWindow() {
    fitPending_ = false;
    ShrinkToFit(size());
}

void TForm1::SpeedButton5Click() {
    // Larger text asked for: the panes give up their share before the text its size.
    // A window that fits the screen stays whole; one that scrolls already grows on.
    paneShare_ = 0;
    const bool fitted = Fits(ScreenRoom());
    ScaleContent(105, 100);
    if (fitted && !Fits(ScreenRoom())) {
        ScaleContent(100, 105); // no larger than the screen can show whole
        return;
    }
    zoomPercent_ += 5;
}

void TForm1::SpeedButton6Click() {
    ScaleContent(100, 105);
    zoomPercent_ -= 5;
}

} // namespace morvex
