#include "Gauges.h"

#include <QPainter>
#include <algorithm>

namespace morvex {

Gauge::Gauge(Shape shape, QColor color, QWidget* parent)
    : QWidget(parent), shape_(shape), color_(color) {
    setSizePolicy(shape == Shape::Bar ? QSizePolicy::Expanding : QSizePolicy::Fixed,
                  QSizePolicy::Fixed);
}

void Gauge::setValue(int percent) {
    percent = std::clamp(percent, 0, 100);
    if (percent != value_) {
        value_ = percent;
        update();
    }
}

QSize Gauge::sizeHint() const {
    int height = fontMetrics().height() + 8;
    return shape_ == Shape::Bar ? QSize(12 * height, height) : QSize(height + 8, height + 8);
}

void Gauge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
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
        painter.drawPie(circle, 90 * 16, -value_ * 360 * 16 / 100);
    }
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(rect(), Qt::AlignCenter, QString::number(value_) + " %");
}

} // namespace morvex
