#pragma once

// The configuration sheet: a dialog with one tab per page and the sheet's buttons at the bottom
// right, OK | Cancel (| Apply) in that order on every desktop, plain text without icons. It is
// modal to its parent window only: a window outside the parent's family (the control panel)
// goes on taking clicks and keys while the sheet is open. The caller adds the pages in order (it
// keeps them: they live on its stack, made after the sheet so they go before it), sets
// PSH_NOAPPLYNOW in m_psh.dwFlags for a sheet without Apply, and runs it with DoModal(): IDOK or
// IDCANCEL.
//
// The sheet arranges its buttons and drives the pages (PropertyPage.h): the first activation of
// a page initialises it; OK takes the current page's controls, then lets every initialised page
// store its values in page order; Cancel, Escape and the window's close button let every
// initialised page drop its work. User-interface thread only.

#include "platform/base/Win32Types.h"
#include "platform/ui/MessageBox.h"
#include "tuner/settings/PropertyPage.h"

#include <QDialog>
#include <QPointer>
#include <QString>

#include <vector>

class QPushButton;
class QTabWidget;

constexpr DWORD PSH_NOAPPLYNOW = 0x00000080;

class CConfigSheet : public QDialog {
    Q_OBJECT
public:
    // The sheet's standard button ids besides IDOK (1) and IDCANCEL (2).
    static constexpr int IDHELP = 9;
    static constexpr int ID_APPLY_NOW = 0x3021;

    // Nothing is shown until DoModal; `selectPage` is the page selected at opening. The sheet
    // blocks `parent` (and the windows `parent` belongs to) while it runs.
    CConfigSheet(const QString& caption, QWidget* parent, UINT selectPage);
    ~CConfigSheet() override;

    // Adds `page` as the next tab, titled with its resource caption. The page is not owned.
    void AddPage(CPropertyPage* page);
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    CPropertyPage* GetPage(int index) const;
    CPropertyPage* GetActivePage() const;

    // The sheet's header flags; only PSH_NOAPPLYNOW is looked at.
    struct {
        DWORD dwFlags = 0;
    } m_psh;

    // Runs the sheet modally: IDOK or IDCANCEL.
    int DoModal();
    int exec() override;

    // Buttons by their standard id; null for a button the sheet does not have.
    QPushButton* Button(int id) const;
    QTabWidget* Tabs() const { return m_tabs; }
    QPushButton* OkButton() const { return Button(IDOK); }
    QPushButton* CancelButton() const { return Button(IDCANCEL); }

public slots:
    void accept() override;
    void reject() override;

protected:
    // Makes the buttons, arranges them and initialises the selected page.
    virtual BOOL OnInitDialog();

private:
    void ArrangeButtons();
    void OnCurrentChanged(int index);

    QTabWidget* m_tabs;
    QWidget* m_buttonRow;            // the sheet's buttons, right-aligned under the tabs
    QPushButton* m_ok = nullptr;     // made by OnInitDialog
    QPushButton* m_cancel = nullptr; // made by OnInitDialog
    QPushButton* m_apply = nullptr;  // only without PSH_NOAPPLYNOW
    std::vector<QPointer<CPropertyPage>> m_pages; // null once the caller destroyed the page
    UINT m_selectPage;
    int m_activeIndex = -1;
    bool m_closing = false; // pages are storing or dropping their work
};
