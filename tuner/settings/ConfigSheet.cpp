#include "tuner/settings/ConfigSheet.h"

#include "common/TextNumbers.h"
#include "tuner/resources/TunerResources.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

CConfigSheet::CConfigSheet(const QString& caption, QWidget* parent, UINT selectPage)
    : QDialog(parent), m_tabs(new QTabWidget(this)), m_buttonRow(new QWidget(this)),
      m_selectPage(selectPage) {
    setWindowTitle(caption);
    // Modal to the video window only: the panel is no child of it, so its buttons and keys go on
    // working while the sheet is open, and the sheet's pages follow what they do.
    setWindowModality(Qt::WindowModal);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addWidget(m_buttonRow);
    auto* row = new QHBoxLayout(m_buttonRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

CConfigSheet::~CConfigSheet() {
    // Pages still on the tabs are the caller's: take them off before the tabs delete them.
    for (CPropertyPage* page : m_pages) {
        if (!page)
            continue;
        const int index = m_tabs->indexOf(page);
        if (index >= 0)
            m_tabs->removeTab(index);
        page->setParent(nullptr);
    }
}

void CConfigSheet::AddPage(CPropertyPage* page) {
    if (!page)
        return;
    if (m_pages.empty())
        setFont(page->font()); // the sheet speaks the pages' dialog font
    m_pages.emplace_back(page);
    m_tabs->addTab(page, page->Caption());
}

CPropertyPage* CConfigSheet::GetPage(int index) const {
    if (index < 0 || index >= GetPageCount())
        return nullptr;
    return m_pages[static_cast<size_t>(index)].data();
}

CPropertyPage* CConfigSheet::GetActivePage() const {
    return GetPage(m_activeIndex);
}

QPushButton* CConfigSheet::Button(int id) const {
    switch (id) {
    case IDOK:
        return m_ok;
    case IDCANCEL:
        return m_cancel;
    case ID_APPLY_NOW:
        return m_apply;
    default:
        return nullptr; // the sheet has no Help button
    }
}

int CConfigSheet::DoModal() {
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

int CConfigSheet::exec() {
    OnInitDialog();
    return QDialog::exec();
}

BOOL CConfigSheet::OnInitDialog() {
    if (m_ok)
        return TRUE; // already run
    ArrangeButtons();
    connect(m_ok, &QPushButton::clicked, this, &CConfigSheet::accept);
    connect(m_cancel, &QPushButton::clicked, this, &CConfigSheet::reject);

    // Pages become current, and are initialised, only from here on: adding the first tab
    // already made it current.
    const int selected = static_cast<int>(m_selectPage);
    const int first = selected < GetPageCount() ? selected : 0;
    m_tabs->setCurrentIndex(first);
    connect(m_tabs, &QTabWidget::currentChanged, this, &CConfigSheet::OnCurrentChanged);
    m_activeIndex = -1;
    OnCurrentChanged(m_tabs->currentIndex());
    return TRUE;
}

void CConfigSheet::ArrangeButtons() {
    // OK, Cancel and Apply from left to right, ending at the right edge, whatever order the
    // desktop gives its own dialogs; plain buttons, so no style adds icons. The sheet has no help,
    // so it has no Help button; without Apply, OK and Cancel take the places at the right.
    auto* row = static_cast<QHBoxLayout*>(m_buttonRow->layout());
    auto add = [&](UINT text) {
        auto* button = new QPushButton(tunerres::LoadString(text), m_buttonRow);
        row->addWidget(button);
        return button;
    };
    m_ok = add(textnum::kSheetOk);
    m_cancel = add(textnum::kSheetCancel);
    if (!(m_psh.dwFlags & PSH_NOAPPLYNOW)) {
        // No page ever reports a change, so Apply never becomes usable.
        m_apply = add(textnum::kSheetApply);
        m_apply->setEnabled(false);
    }
    // Enter presses OK unless the focus is on another push button, which then takes it.
    m_ok->setDefault(true);
}

void CConfigSheet::OnCurrentChanged(int index) {
    if (index == m_activeIndex)
        return;
    if (CPropertyPage* leaving = GetActivePage())
        leaving->OnKillActive();
    m_activeIndex = index;
    if (CPropertyPage* page = GetActivePage())
        page->Activate();
}

void CConfigSheet::accept() {
    if (m_closing)
        return;
    m_closing = true;
    if (CPropertyPage* active = GetActivePage(); active && !active->OnKillActive()) {
        m_closing = false;
        return;
    }
    for (int i = 0; i < GetPageCount(); ++i)
        if (CPropertyPage* page = GetPage(i); page && page->Initialised())
            page->OnOK();
    QDialog::accept();
    m_closing = false;
}

void CConfigSheet::reject() {
    if (m_closing)
        return;
    m_closing = true;
    for (int i = 0; i < GetPageCount(); ++i)
        if (CPropertyPage* page = GetPage(i); page && page->Initialised())
            page->OnCancel();
    QDialog::reject();
    m_closing = false;
}
