#include "tuner/settings/ConfigSheet.h"

#include "common/TextNumbers.h"
#include "tuner/resources/TunerResources.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

CConfigSheet::CConfigSheet(const QString& caption, QWidget* parent, UINT selectPage)
    : QDialog(parent), m_tabs(new QTabWidget(this)), m_buttons(new QDialogButtonBox(this)),
      m_selectPage(selectPage) {
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addWidget(m_buttons);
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
        return m_buttons->button(QDialogButtonBox::Ok);
    case IDCANCEL:
        return m_buttons->button(QDialogButtonBox::Cancel);
    case IDHELP:
        return m_buttons->button(QDialogButtonBox::Help);
    case ID_APPLY_NOW:
        return m_buttons->button(QDialogButtonBox::Apply);
    default:
        return nullptr;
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
    if (!m_buttons->buttons().isEmpty())
        return TRUE; // already run
    // Standard buttons, so the box orders them as the desktop does; their texts are the sheet's.
    QDialogButtonBox::StandardButtons standard = QDialogButtonBox::Ok | QDialogButtonBox::Cancel;
    if (!(m_psh.dwFlags & PSH_NOAPPLYNOW))
        standard |= QDialogButtonBox::Apply;
    m_buttons->setStandardButtons(standard);
    m_buttons->button(QDialogButtonBox::Ok)->setText(tunerres::LoadString(textnum::kSheetOk));
    m_buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    m_buttons->button(QDialogButtonBox::Cancel)
        ->setText(tunerres::LoadString(textnum::kSheetCancel));
    if (QPushButton* apply = m_buttons->button(QDialogButtonBox::Apply)) {
        // No page ever reports a change, so Apply never becomes usable.
        apply->setText(tunerres::LoadString(textnum::kSheetApply));
        apply->setEnabled(false);
    }
    connect(m_buttons, &QDialogButtonBox::accepted, this, &CConfigSheet::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &CConfigSheet::reject);
    ArrangeButtons();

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
    // The sheet has no help: a Help button is hidden. The button box puts what remains at the
    // bottom right in the order of the desktop's conventions.
    if (QPushButton* help = Button(IDHELP))
        help->hide();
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
