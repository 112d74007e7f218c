#pragma once

#include <QColor>
#include <QWidget>

namespace morvex {

// A percentage gauge of 0 to 100, drawn as a bar or as a pie, with its value in
// the middle. Setting the value it already shows costs nothing.
class Gauge : public QWidget {
    Q_OBJECT
public:
    enum class Shape { Bar, Pie };

    Gauge(Shape shape, QColor color, QWidget* parent = nullptr);

    int value() const { return value_; }
    void setValue(int percent); // kept within 0 to 100

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Shape shape_;
    QColor color_;
    int value_ = 0;
};

} // namespace morvex
