/*
 * Builds the about box and paints its two pictures in code, so they stay sharp at any scale. The
 * constructor creates and lays out the controls once, then hands over to SetScale for what depends
 * on size: fonts, pictures and frames. SetScale works from the design sizes each time, so repeated
 * calls don't add up rounding errors or multiply scales.
 */
#include "about_u.h"

#include <QFrame>
#include <QGridLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>

namespace morvex {

namespace {

// A picture in a frame of its own, which scrolls when the picture is larger.
QScrollArea* PictureFrame(QLabel* picture) {
    auto* frame = new QScrollArea;
    // The scroll area takes ownership of the picture and, not being set resizable, leaves it at
    // its own size.
    frame->setWidget(picture);
    frame->setAlignment(Qt::AlignCenter);
    return frame;
}

// The design sizes of the pictures and of their frames, in pixels.
constexpr int kMonogramSide = 48;
// Each frame is 8 pixels larger than its picture, which leaves room for the border, so no scroll
// bars are needed at the design size.
constexpr int kMonogramFrame = 56;
constexpr int kPageSide = 120;
constexpr int kPageFrame = 128;
constexpr int kProductNamePixels = 19;
constexpr double kDesignPoints = 8.0;

QLineEdit* ContactField(const QString& text) {
    // A read-only field, unlike a plain label, lets the user select and copy the address with no
    // extra flags.
    auto* field = new QLineEdit(text);
    field->setReadOnly(true);
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, Qt::white);
    field->setPalette(palette);
    return field;
}

} // namespace

QPixmap MonogramPicture(int side) {
    QPixmap picture(side, side);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0, 110, 140));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(0, 0, side, side), side * 0.18, side * 0.18);
    QFont font("Liberation Sans");
    font.setBold(true);
    // Integer arithmetic, multiplying first: a side of 48 gives 528 / 20 = 26 pixels.
    font.setPixelSize(side * 11 / 20);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, side, side), Qt::AlignCenter, "Ž");
    return picture;
}

QPixmap PagePicture(int side) {
    QPixmap picture(side, side);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF page(side * 0.15, side * 0.05, side * 0.7, side * 0.9);
    painter.setPen(QPen(QColor(80, 80, 80), side / 60.0));
    painter.setBrush(Qt::white);
    painter.drawRect(page);
    QFont font("Liberation Serif");
    font.setPixelSize(side / 7);
    painter.setFont(font);
    const char* lines[] = {"Příliš", "žluťoučký", "kůň", "úpěl"};
    // The y of drawText is the baseline. At a side of 120 the page spans 6 to 114 and the
    // baselines fall at 30, 52.8, 75.6 and 98.4, so four lines fit; a fifth would land at 121.2,
    // below the page.
    qreal y = page.top() + side * 0.2;
    for (const char* line : lines) {
        painter.setPen(QColor(0, 110, 140));
        painter.drawText(QPointF(page.left() + side * 0.06, y), QString::fromUtf8(line));
        y += side * 0.19;
    }
    return picture;
}

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
    setObjectName("AboutBox");
    setWindowTitle("O programu");
    // CustomizeWindowHint turns off the default title bar buttons, so just the title and the close
    // button are asked for.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    // The widgets are created without a parent; the layouts give them one, and the box then
    // deletes them with itself.
    auto* panel = new QFrame;
    panel->setObjectName("Panel1");
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    auto* grid = new QGridLayout(panel);

    Label1 = new QLabel("name");
    Label1->setObjectName("ProductName");
    Label2 = new QLabel("ver");
    Label2->setObjectName("Version");
    Copyright = new QLabel("© 2026 tým Morvex32. Program smí každý volně používat a šířit.");
    Comments = new QLabel("Pro WINDOWS 98, 2000, XP, VISTA");
    Email = ContactField("morvex32@example.org");
    Homepage = ContactField("https://morvex32.example.org/");

    monogram_ = new QLabel;
    page_ = new QLabel;
    monogramFrame_ = PictureFrame(monogram_);
    pageFrame_ = PictureFrame(page_);
    grid->addWidget(monogramFrame_, 0, 0, 2, 1);
    grid->addWidget(new QLabel("Product Name:"), 0, 1);
    grid->addWidget(Label1, 0, 2);
    grid->addWidget(new QLabel("Version:"), 1, 1);
    grid->addWidget(Label2, 1, 2);
    grid->addWidget(pageFrame_, 2, 2, 1, 1, Qt::AlignRight);
    grid->addWidget(new QLabel("Copyright:"), 3, 1);
    grid->addWidget(Copyright, 3, 2);
    grid->addWidget(new QLabel("Comments:"), 4, 1);
    grid->addWidget(Comments, 4, 2);
    grid->addWidget(new QLabel("E-mail:"), 5, 1);
    grid->addWidget(Email, 5, 2);
    grid->addWidget(new QLabel("Homepage:"), 6, 1);
    grid->addWidget(Homepage, 6, 2);

    OKButton = new QPushButton("&OK");
    OKButton->setObjectName("OKButton");
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panel);
    layout->addWidget(OKButton, 0, Qt::AlignHCenter);
    layout->setSizeConstraint(QLayout::SetFixedSize); // the box cannot be resized
    // Must come after the controls exist, since it uses the labels, pictures and frames. The
    // fixed-size layout makes the box follow when a later call changes their sizes.
    SetScale(1.0);
}

void TAboutBox::SetScale(double scale) {
    // Rounds to the nearest pixel: at 1.22 the page's 120 becomes 146 and its frame's 128 becomes
    // 156.
    const auto scaled = [scale](int pixels) {
        return static_cast<int>(std::lround(pixels * scale));
    };
    QFont font("Arial");
    font.setPointSizeF(kDesignPoints * scale);
    setFont(font);
    QFont productFont("MS Sans Serif");
    productFont.setBold(true);
    productFont.setPixelSize(scaled(kProductNamePixels));
    // The name keeps a font of its own, which the box's font set above does not replace.
    Label1->setFont(productFont);
    monogram_->setPixmap(MonogramPicture(scaled(kMonogramSide)));
    page_->setPixmap(PagePicture(scaled(kPageSide)));
    // The scroll areas don't resize their widgets, so each label must take its new picture's size
    // itself, or the picture would be cut.
    monogram_->adjustSize();
    page_->adjustSize();
    monogramFrame_->setFixedSize(scaled(kMonogramFrame), scaled(kMonogramFrame));
    pageFrame_->setFixedSize(scaled(kPageFrame), scaled(kPageFrame));
}

} // namespace morvex
