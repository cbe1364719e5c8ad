#include "tuner/settings/ConfigSheet.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

CConfigSheet::CConfigSheet(const QString& caption, QWidget* parent, int selectPage)
    : QDialog(parent), m_tabs(new QTabWidget(this)),
      m_ok(new QPushButton(QStringLiteral("확인"), this)),
      m_cancel(new QPushButton(QStringLiteral("취소"), this)), m_selectPage(selectPage) {
    setWindowTitle(caption);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addLayout(buttons);
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CConfigSheet::AddPage(QWidget* page, const QString& title) {
    m_tabs->addTab(page, title);
}

int CConfigSheet::exec() {
    if (m_selectPage >= 0 && m_selectPage < m_tabs->count())
        m_tabs->setCurrentIndex(m_selectPage);
    return QDialog::exec();
}
