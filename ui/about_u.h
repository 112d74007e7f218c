#pragma once

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>

namespace morvex {

// The about box: product name, version, the maker's notice and contacts.
class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);

    // Text and pictures at `scale` times their design size (Arial 8 points), as the
    // main window's content is scaled.
    void SetScale(double scale);

    QLabel* Label1; // the product name
    QLabel* Label2; // the version
    QLabel* Copyright;
    QLabel* Comments;
    QLineEdit* Email;
    QLineEdit* Homepage;
    QPushButton* OKButton;

private:
    QLabel* monogram_;
    QLabel* page_;
    QScrollArea* monogramFrame_;
    QScrollArea* pageFrame_;
};

// The program's pictures, drawn at any size: a monogram and a page of accented text.
QPixmap MonogramPicture(int side);
QPixmap PagePicture(int side);

} // namespace morvex
