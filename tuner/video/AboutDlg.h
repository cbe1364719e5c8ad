#pragma once

// The About dialog: the product picture (bitmap 140), the product line and a second line,
// and an OK button. Plain dialog behaviour only.
//
// The dialog is built without a parent window whoever opens it: the panel's logo button hands
// over the panel as `caller`, and the dialog is still a window of its own, modal to the whole
// program, placed by itself rather than over the panel and not bound to the panel's window.

#include <QDialog>

class QLabel;

class CAboutDlg : public QDialog {
public:
    explicit CAboutDlg(QWidget* caller = nullptr);

    QLabel* Picture() const { return m_picture; }

private:
    QLabel* m_picture;
};
