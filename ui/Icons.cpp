/*
 * Supplies toolbar icons from the desktop theme, with pictures painted in code as the fallback.
 * ToolbarIcon wraps a picture in an icon engine, and the engine calls Draw when a pixmap is first
 * wanted, then keeps the result for later painting and scaling. The line-end pictures bypass the
 * theme.
 */
#include "Icons.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace morvex {

namespace {

// The coordinates in the drawing functions are pixels of this square; other sizes come from
// scaling the finished picture.
constexpr int kSide = 32;
const QColor kInk(0, 110, 140);
const QColor kAccent(224, 72, 72);

// The head's two strokes run back from the tip, on the side the line came from: a tip at (27, 22)
// reached from the left gets ends at (21, 16) and (21, 28). Only x is compared, so the head suits
// level arrows.
void Arrow(QPainter& p, QPointF from, QPointF to) {
    p.drawLine(from, to);
    const qreal dx = to.x() > from.x() ? -6 : 6;
    p.drawLine(to, to + QPointF(dx, -6));
    p.drawLine(to, to + QPointF(dx, 6));
}

void Magnifier(QPainter& p, bool plus) {
    p.drawEllipse(QRectF(4, 4, 18, 18));
    p.drawLine(QPointF(20, 20), QPointF(28, 28));
    p.drawLine(QPointF(9, 13), QPointF(17, 13));
    if (plus) {
        p.drawLine(QPointF(13, 9), QPointF(13, 17));
    }
}

QPixmap Draw(Picture picture) {
    QPixmap pixmap(kSide, kSide);
    // A new pixmap's content is undefined until filled; transparency lets the toolbar show through
    // around the strokes.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kInk, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QFont font("Liberation Sans");
    font.setBold(true);
    font.setPixelSize(11);
    p.setFont(font);
    switch (picture) {
    case Picture::ZoomIn:
        Magnifier(p, true);
        break;
    case Picture::ZoomOut:
        Magnifier(p, false);
        break;
    case Picture::NewFile:
        p.setBrush(Qt::white);
        // The outline cuts the corner from (20, 3) to (26, 9); the two lines after it draw the
        // fold.
        p.drawPolygon(QPolygonF({{7, 3}, {20, 3}, {26, 9}, {26, 29}, {7, 29}}));
        p.drawLine(QPointF(20, 3), QPointF(20, 9));
        p.drawLine(QPointF(20, 9), QPointF(26, 9));
        break;
    case Picture::Send:
        p.setBrush(Qt::white);
        p.drawRect(QRectF(3, 8, 26, 17));
        p.drawPolyline(QPolygonF({{3, 8}, {16, 18}, {29, 8}}));
        break;
    case Picture::LinuxToWindows:
    case Picture::WindowsToLinux: {
        const bool toWindows = picture == Picture::LinuxToWindows;
        // The arrow points right in both pictures, so the text tells them apart: it names the line
        // end converted from.
        p.drawText(QRectF(0, 0, kSide, 14), Qt::AlignCenter, toWindows ? "LF" : "CRLF");
        p.setPen(QPen(kAccent, 3, Qt::SolidLine, Qt::RoundCap));
        Arrow(p, {5, 22}, {27, 22});
        break;
    }
    case Picture::Help:
        p.setBrush(kInk);
        p.drawEllipse(QRectF(3, 3, 26, 26));
        font.setPixelSize(20);
        // The painter holds a copy of the font, so the new size counts only once it is set again.
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRectF(3, 3, 26, 26), Qt::AlignCenter, "?");
        break;
    case Picture::Exit:
        p.setPen(QPen(kAccent, 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(7, 7), QPointF(25, 25));
        p.drawLine(QPointF(25, 7), QPointF(7, 25));
        break;
    }
    return pixmap;
}

const char* ThemeName(Picture picture) {
    switch (picture) {
    case Picture::ZoomIn:
        return "zoom-in";
    case Picture::ZoomOut:
        return "zoom-out";
    case Picture::NewFile:
        return "document-new";
    case Picture::Send:
        return "mail-send";
    case Picture::LinuxToWindows:
        return "go-next";
    case Picture::WindowsToLinux:
        return "go-previous";
    case Picture::Help:
        return "help-contents";
    case Picture::Exit:
        return "application-exit";
    }
    return "";
}

// Draws its picture only when it is first shown, so that a window that is never
// shown (a conversion without a screen) draws nothing.
class DrawnIconEngine : public QIconEngine {
public:
    explicit DrawnIconEngine(Picture picture) : picture_(picture) {}

    // Mode and state are ignored, so a disabled button shows the same picture. The picture is
    // stretched to fill the rectangle.
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override {
        painter->drawPixmap(rect, Pixmap());
    }
    // The picture stays square: a request for 48 by 24 returns 24 by 24.
    QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override {
        return Pixmap().scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    // The copy starts without a pixmap and draws its own when first needed.
    QIconEngine* clone() const override { return new DrawnIconEngine(picture_); }

private:
    const QPixmap& Pixmap() {
        // A null pixmap means not drawn yet; Draw runs once for each engine.
        if (pixmap_.isNull()) {
            pixmap_ = Draw(picture_);
        }
        return pixmap_;
    }

    Picture picture_;
    QPixmap pixmap_;
};

} // namespace

QIcon ToolbarIcon(Picture picture) {
    // The icon takes ownership of the engine.
    QIcon drawn(new DrawnIconEngine(picture));
    // The line-end pictures say which way they convert, which no theme icon does.
    if (picture == Picture::LinuxToWindows || picture == Picture::WindowsToLinux) {
        return drawn;
    }
    return QIcon::fromTheme(ThemeName(picture), drawn);
}

} // namespace morvex
