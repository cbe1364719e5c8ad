#pragma once

// The About dialog: the product picture (bitmap 140), the product line and a second line,
// and an OK button. Plain dialog behaviour only.
//
// The dialog has no parent window: it is a window of its own, modal to the whole program,
// placed by itself rather than over the panel that opens it.

#include <QDialog>

class QLabel;

class CAboutDlg : public QDialog {
public:
    CAboutDlg();

    QLabel* Picture() const { return m_picture; }

private:
    QLabel* m_picture;
};
