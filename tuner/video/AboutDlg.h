#pragma once

// The About dialog: the product picture (bitmap 140), the product line and a second line,
// and an OK button. Plain dialog behaviour only.

#include <QDialog>

class QLabel;

class CAboutDlg : public QDialog {
public:
    explicit CAboutDlg(QWidget* parent = nullptr);

    QLabel* Picture() const { return m_picture; }

private:
    QLabel* m_picture;
};
