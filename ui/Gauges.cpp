/*
 * Draws a percentage as a filling bar or a pie with the number written over it. setValue() stores
 * the number and asks for a repaint; paintEvent() works out the rest afresh from that number, the
 * current rectangle and the palette, so resizing needs no extra state.
 */
#include "Gauges.h"

#include <QPainter>
#include <algorithm>

namespace morvex {

Gauge::Gauge(Shape shape, QColor color, QWidget* parent)
    : QWidget(parent), shape_(shape), color_(color) {
    // A bar stretches sideways with its layout; its height, and both sides of a pie, stay at
    // sizeHint().
    setSizePolicy(shape == Shape::Bar ? QSizePolicy::Expanding : QSizePolicy::Fixed,
                  QSizePolicy::Fixed);
}

void Gauge::setValue(int percent) {
    // The painting relies on this range: beyond 100 the fill would leave the bar's frame.
    percent = std::clamp(percent, 0, 100);
    if (percent != value_) {
        value_ = percent;
        update();
    }
}

QSize Gauge::sizeHint() const {
    int height = fontMetrics().height() + 8;
    if (shape_ == Shape::Bar) {
        return {12 * height, height};
    }
    // The pie is wide enough for its widest text, "100 %", with a margin.
    const int side = std::max(height + 8, fontMetrics().horizontalAdvance("100 %") + 12);
    return {side, side};
}

void Gauge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The inset keeps the outline's outer half inside the widget.
    QRectF area = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (shape_ == Shape::Bar) {
        painter.fillRect(area, palette().base());
        QRectF done = area;
        done.setWidth(area.width() * value_ / 100.0);
        painter.fillRect(done, color_);
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawRect(area);
    } else {
        qreal side = std::min(area.width(), area.height());
        QRectF circle(area.center().x() - side / 2, area.center().y() - side / 2, side, side);
        painter.setPen(palette().color(QPalette::Mid));
        painter.setBrush(palette().base());
        painter.drawEllipse(circle);
        painter.setBrush(color_);
        // Qt counts angles in sixteenths of a degree, anticlockwise from three o'clock. So the
        // slice starts at twelve and its negative span runs clockwise: 25 gives -1440, a quarter
        // turn.
        painter.drawPie(circle, 90 * 16, -value_ * 360 * 16 / 100);
    }
    const QString text = QString::number(value_) + " %";
    if (shape_ == Shape::Bar) {
        // Over the coloured part the text is white, over the rest the usual colour:
        // readable on both.
        QRectF done = area;
        done.setWidth(area.width() * value_ / 100.0);
        painter.setPen(palette().color(QPalette::Text));
        painter.drawText(rect(), Qt::AlignCenter, text);
        // The clip confines the second, white copy to the filled part.
        painter.setClipRect(done);
        painter.setPen(Qt::white);
        painter.drawText(rect(), Qt::AlignCenter, text);
        return;
    }
    // On the pie the text sits on a patch of the background colour.
    QRectF patch = fontMetrics().boundingRect(text).toRectF().adjusted(-3, -1, 3, 1);
    patch.moveCenter(QRectF(rect()).center());
    QColor background = palette().color(QPalette::Base);
    // Slightly transparent, so the slice still shows through.
    background.setAlpha(210);
    painter.setPen(Qt::NoPen);
    painter.setBrush(background);
    painter.drawRoundedRect(patch, 3, 3);
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(rect(), Qt::AlignCenter, text);
}

} // namespace morvex
