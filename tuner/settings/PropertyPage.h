#pragma once

// A page of the configuration sheet, built from its dialog resource (tuner/resources/
// DialogTemplates.h): the controls are made at construction, laid out in dialog units of the
// resource's font; the page's own work starts when the sheet first shows it.
//
// Life of a page on the sheet (CConfigSheet drives it):
//  - first activation: OnInitDialog, once; a page never shown is never initialised;
//  - leaving the page, and pressing OK on it: OnKillActive (the base takes the controls into
//    the members);
//  - OK: OnOK on every initialised page; Cancel: OnCancel on every initialised page.
// The page is a window of its own: window messages sent to it (WM_TUNER_COMMAND,
// MM_MIXM_CONTROL_CHANGE, ...) arrive at OnMessage. User-interface thread only.

#include "platform/base/Win32Types.h"

#include <QString>
#include <QWidget>

#include <map>

namespace tunerres {
struct DialogTemplate;
}

class CPropertyPage : public QWidget {
public:
    // Builds the controls of dialog resource `templateId`.
    explicit CPropertyPage(UINT templateId);
    ~CPropertyPage() override;

    UINT TemplateId() const { return m_templateId; }
    // The resource's caption: the page's tab title.
    QString Caption() const;
    // The control with this id; null for none.
    QWidget* GetDlgItem(int id) const;
    template <typename T> T* Item(int id) const { return qobject_cast<T*>(GetDlgItem(id)); }

    // Called by the sheet when the page becomes the current one; the first call runs
    // OnInitDialog.
    void Activate();
    bool Initialised() const { return m_initialised; }

    // Base: the members into the controls (UpdateData(false)); TRUE.
    virtual BOOL OnInitDialog();
    // Base: UpdateData(true).
    virtual BOOL OnKillActive();
    virtual void OnOK() {}
    virtual void OnCancel() {}

    // Data exchange: true takes the controls into the members, false puts the members into
    // the controls. Controls changed by the exchange send no notification.
    BOOL UpdateData(bool saveAndValidate = true);

protected:
    virtual void DoDataExchange(bool /*saveAndValidate*/) {}
    // Every notification of slider `id` caused by the user (each step of a drag, the release,
    // a key), after the slider has taken its new position.
    virtual void OnHScroll(int /*id*/) {}
    // A window message sent to the page; the result goes back to the sender.
    virtual LRESULT OnMessage(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/) { return 0; }

    // Exchange helpers for DoDataExchange.
    void DDX_Slider(bool save, int id, int& value);
    void DDX_Check(bool save, int id, int& value);

    // Checks button `check` and unchecks the other radio buttons of first..last; a `check`
    // outside the range leaves them all unchecked.
    void CheckRadioButton(int first, int last, int check);

    // Changes made to controls by the program while this is alive send no notifications.
    class ProgramChange {
    public:
        explicit ProgramChange(CPropertyPage& page) : m_page(page) { ++m_page.m_programChange; }
        ~ProgramChange() { --m_page.m_programChange; }
        ProgramChange(const ProgramChange&) = delete;
        ProgramChange& operator=(const ProgramChange&) = delete;

    private:
        CPropertyPage& m_page;
    };

    bool event(QEvent* e) override;

private:
    void CreateControls(const tunerres::DialogTemplate& dialog);

    UINT m_templateId;
    QString m_caption;
    std::map<int, QWidget*> m_items; // children, owned by the widget tree
    bool m_initialised = false;
    int m_programChange = 0;
};
