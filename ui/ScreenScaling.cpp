// The window's content scaled to the screen: by the screen's width at start-up, then
// down until the whole window fits, and by the zoom commands.

#include "morvex_u.h"

#include "WindowStyle.h"

#include <QCoreApplication>
#include <QMenuBar>
#include <QScreen>
#include <QStyle>
#include <QTextDocument>
#include <cmath>

namespace morvex {

namespace {

constexpr double kDesignFontPoints = 8.0;
constexpr int kDesignIconPixels = 16;

} // namespace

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
    for (QAbstractButton* button : centralWidget()->findChildren<QAbstractButton*>()) {
        button->setIconSize(QSize(icon, icon));
    }
    // The panes keep room for a few lines of text, whatever the rest needs.
    for (QPlainTextEdit* pane : {Memo1, Memo2}) {
        pane->setMinimumHeight(kPaneLines * metrics.lineSpacing() + 2 * pane->frameWidth() +
                               static_cast<int>(2 * pane->document()->documentMargin()));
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

bool TForm1::Fits(QSize room) {
    // Sizes are right once the style has polished every control and the layouts have
    // taken in the last font change.
    ensurePolished();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QSize needed = minimumSizeHint();
    return needed.width() <= room.width() && needed.height() <= room.height();
}

void TForm1::ShrinkToFit(QSize room) {
    for (int step = 0; step < 40 && !Fits(room); ++step) {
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
    ScaleContent(105, 100);
    if (!Fits(ScreenRoom())) {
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
