#pragma once

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace morvex {

// The about box: product name, version, the maker's notice and contacts.
class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);

    QLabel* Label1; // the product name
    QLabel* Label2; // the version
    QLabel* Copyright;
    QLabel* Comments;
    QLineEdit* Email;
    QLineEdit* Homepage;
    QPushButton* OKButton;
};

// The program's pictures, drawn at any size: a monogram and a page of accented text.
QPixmap MonogramPicture(int side);
QPixmap PagePicture(int side);

} // namespace morvex
