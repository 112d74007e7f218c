#include "about_u.h"

#include <QFrame>
#include <QGridLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace morvex {

namespace {

QScrollArea* PictureFrame(const QPixmap& picture, int side) {
    auto* label = new QLabel;
    label->setPixmap(picture);
    auto* frame = new QScrollArea;
    frame->setWidget(label); // scrolls when the picture is larger than its frame
    frame->setFixedSize(side, side);
    frame->setAlignment(Qt::AlignCenter);
    return frame;
}

QLineEdit* ContactField(const QString& text) {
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
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFont(QFont("Arial", 8));

    auto* panel = new QFrame;
    panel->setObjectName("Panel1");
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    auto* grid = new QGridLayout(panel);

    Label1 = new QLabel("name");
    Label1->setObjectName("ProductName");
    QFont productFont("MS Sans Serif");
    productFont.setBold(true);
    productFont.setPixelSize(19);
    Label1->setFont(productFont);
    Label2 = new QLabel("ver");
    Label2->setObjectName("Version");
    Copyright = new QLabel("© 2026 tým Morvex32. Program smí každý volně používat a šířit.");
    Comments = new QLabel("Pro WINDOWS 98, 2000, XP, VISTA");
    Email = ContactField("morvex32@example.org");
    Homepage = ContactField("https://morvex32.example.org/");

    grid->addWidget(PictureFrame(MonogramPicture(48), 56), 0, 0, 2, 1);
    grid->addWidget(new QLabel("Product Name:"), 0, 1);
    grid->addWidget(Label1, 0, 2);
    grid->addWidget(new QLabel("Version:"), 1, 1);
    grid->addWidget(Label2, 1, 2);
    grid->addWidget(PictureFrame(PagePicture(120), 128), 2, 2, 1, 1, Qt::AlignRight);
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
}

} // namespace morvex
