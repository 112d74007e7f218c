#pragma once

#include <QProxyStyle>

// The application's style with what the window needs beyond it: the menu bar that
// Alt alone reaches (Fusion leaves that to the Windows style), a mark on the button
// that has the focus (Fusion draws "Převeď", the default button, the same with the
// focus and without), and radio and check marks that grow with the window's content
// (Fusion keeps them at 13 pixels beside text of any size).
namespace morvex {

class WindowStyle : public QProxyStyle {
public:
    explicit WindowStyle(QObject* owner) { setParent(owner); }

    // The content's scale, which the marks follow.
    void SetScale(double scale) { scale_ = scale; }

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returned) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget) const override;

private:
    double scale_ = 1.0;
};

} // namespace morvex
