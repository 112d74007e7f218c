/*
 * Adjusts a few answers and drawings of the base style and leaves the rest to QProxyStyle. Sizes
 * are computed from the base style's own value and the scale last set, so a new scale shows only
 * when widgets ask for their metrics again. Focus marks are painted after the base style has drawn
 * the button, or its background would cover them.
 */
#include "WindowStyle.h"

#include <QPainter>
#include <QStyleOption>
#include <cmath>

namespace morvex {

namespace {

void MarkFocus(const QStyleOption* option, QPainter* painter) {
    if (!(option->state & QStyle::State_HasFocus)) {
        return;
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(option->palette.highlight().color(), 2));
    painter->setBrush(Qt::NoBrush);
    painter->drawRoundedRect(QRectF(option->rect).adjusted(2, 2, -2, -2), 2, 2);
    painter->restore();
}

} // namespace

int WindowStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                           QStyleHintReturn* returned) const {
    if (hint == SH_MenuBar_AltKeyNavigation) {
        return 1;
    }
    return QProxyStyle::styleHint(hint, option, widget, returned);
}

int WindowStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                             const QWidget* widget) const {
    const int base = QProxyStyle::pixelMetric(metric, option, widget);
    switch (metric) {
    case PM_IndicatorWidth:
    case PM_IndicatorHeight:
    case PM_ExclusiveIndicatorWidth:
    case PM_ExclusiveIndicatorHeight:
    case PM_RadioButtonLabelSpacing:
    case PM_CheckBoxLabelSpacing:
        // The design's marks stand beside 8-point text; the window starts at 1.22 times
        // that on a 96-dpi screen, so a scale of 1.22 keeps Fusion's own size.
        return std::max(base, static_cast<int>(std::lround(base * scale_ / 1.22)));
    // With a base of 13, a scale of 2.44 gives 26; a scale of 1.0 gives 11, which the maximum
    // raises back to 13.
    default:
        return base;
    }
}

void WindowStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                              const QWidget* widget) const {
    QProxyStyle::drawControl(element, option, painter, widget);
    if (element == CE_PushButton) {
        MarkFocus(option, painter);
    }
}

void WindowStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                     QPainter* painter, const QWidget* widget) const {
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    if (control == CC_ToolButton) {
        MarkFocus(option, painter);
    }
}

} // namespace morvex
