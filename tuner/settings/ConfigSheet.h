#pragma once

// The configuration sheet: a modal dialog with one tab per page, the first selected, and OK
// and Cancel at the bottom right (no Help, no Apply). The caller adds the pages in order and
// runs it with exec(); the result is Accepted (OK) or Rejected (Cancel).

#include <QDialog>
#include <QString>

class QTabWidget;
class QPushButton;

class CConfigSheet : public QDialog {
    Q_OBJECT
public:
    CConfigSheet(const QString& caption, QWidget* parent, int selectPage);

    // Takes ownership of `page`.
    void AddPage(QWidget* page, const QString& title);

    QTabWidget* Tabs() const { return m_tabs; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }

    int exec() override;

private:
    QTabWidget* m_tabs;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    int m_selectPage;
};
