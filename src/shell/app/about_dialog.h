// The About window of the window's menu: the program's icon and name, what
// it is, its version, licence and address, and the libraries it is built on,
// in the program's dark look.
#pragma once

#include <QDialog>

class AboutWindow : public QDialog {
    Q_OBJECT
public:
    explicit AboutWindow(QWidget* parent = nullptr);
};
