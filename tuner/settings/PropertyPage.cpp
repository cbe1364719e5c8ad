/*
 * Builds a property page's widgets from the dialog template with the page's id and lets subclasses
 * reach them by control id. CreateControls sets the template's font first, then places each
 * control in dialog units measured from that font and records it in m_items. A sheet calls
 * Activate, which runs OnInitDialog only once; UpdateData then runs DoDataExchange in both
 * directions inside a ProgramChange scope. Window-message events are routed to the subclass's
 * OnMessage.
 */
#include "tuner/settings/PropertyPage.h"

#include "common/TextNumbers.h"
#include "platform/ui/DialogUnits.h"
#include "platform/ui/WindowMessage.h"
#include "tuner/resources/DialogTemplates.h"
#include "tuner/resources/TunerResources.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

using tunerres::ControlKind;

namespace {

// `text`: the control's text from the current resource module (dialog rule, common/TextNumbers.h).
QWidget* MakeControl(const tunerres::DialogControl& c, const QString& text, QWidget* parent) {
    // A kind with no case here yields null, and CreateControls skips that control.
    switch (c.kind) {
    case ControlKind::GroupBox:
        return new QGroupBox(text, parent);
    case ControlKind::Static:
    case ControlKind::CentredStatic: {
        auto* label = new QLabel(text, parent);
        label->setAlignment(
            (c.kind == ControlKind::CentredStatic ? Qt::AlignHCenter : Qt::AlignLeft) |
            Qt::AlignTop);
        return label;
    }
    case ControlKind::RadioButton:
        return new QRadioButton(text, parent);
    case ControlKind::CheckBox:
        return new QCheckBox(text, parent);
    case ControlKind::PushButton: {
        auto* button = new QPushButton(text, parent);
        // Enter on the focused button presses it; Enter elsewhere presses the sheet's OK.
        button->setAutoDefault(true);
        return button;
    }
    case ControlKind::MultiSelList: {
        auto* list = new QListWidget(parent);
        list->setSelectionMode(QAbstractItemView::MultiSelection);
        // The scroll bar shows only when the items overflow the list.
        list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        list->setSortingEnabled(false);
        return list;
    }
    case ControlKind::Slider: {
        auto* slider = new QSlider(Qt::Horizontal, parent);
        slider->setTickPosition(QSlider::NoTicks);
        return slider;
    }
    case ControlKind::DropDownList: {
        auto* combo = new QComboBox(parent);
        combo->setEditable(false);
        // The text holds one item per line; empty text leaves the list empty, since splitting it
        // would add one blank item.
        if (!text.isEmpty())
            combo->addItems(text.split(u'\n'));
        return combo;
    }
    case ControlKind::ProgressBar: {
        auto* bar = new QProgressBar(parent);
        // Range 0..1 at value 0 shows an empty bar until a page sets its own range.
        bar->setRange(0, 1);
        bar->setValue(0);
        bar->setTextVisible(false);
        return bar;
    }
    }
    return nullptr;
}

} // namespace

CPropertyPage::CPropertyPage(UINT templateId) : m_templateId(templateId) {
    if (const tunerres::DialogTemplate* dialog = tunerres::FindDialog(templateId))
        CreateControls(*dialog);
}

CPropertyPage::~CPropertyPage() = default;

void CPropertyPage::CreateControls(const tunerres::DialogTemplate& dialog) {
    m_caption =
        tunerres::Text(textnum::DialogCaption(dialog.id), QString::fromUtf8(dialog.caption));
    QFont font(QString::fromUtf8(dialog.fontFace), dialog.pointSize);
    font.setStyleHint(QFont::SansSerif);
    setFont(font);
    // Dialog units come from the page's font, so setFont must come first: the fixed size and every
    // control rectangle depend on it.
    const DialogUnits du(this->font());
    setFixedSize(du.X(dialog.cx), du.Y(dialog.cy));
    // The index counts every template control in order, including those MakeControl cannot make,
    // so each control's text number stays tied to its place in the template.
    int creationIndex = 0;
    for (const tunerres::DialogControl& c : dialog.controls) {
        const QString text = tunerres::Text(
            textnum::DialogControl(dialog.id, c.id, creationIndex++), QString::fromUtf8(c.text));
        QWidget* w = MakeControl(c, text, this);
        if (!w)
            continue;
        QRect r = du.Rect(c.x, c.y, c.cx, c.cy);
        // A drop-down list's height includes its open list; closed it is one line high.
        if (c.kind == ControlKind::DropDownList)
            r.setHeight(w->sizeHint().height());
        w->setGeometry(r);
        // A control with a negative id gets no entry, so GetDlgItem returns null for it; with a
        // duplicate id, the later control wins.
        if (c.id >= 0)
            m_items[c.id] = w;
        if (c.kind == ControlKind::Slider) {
            auto* slider = static_cast<QSlider*>(w);
            const int id = c.id;
            // Value changes reach OnHScroll only while m_programChange is zero; a release always
            // calls it, so the end of a drag is reported once more.
            connect(slider, &QSlider::valueChanged, this, [this, id] {
                if (m_programChange == 0)
                    OnHScroll(id);
            });
            connect(slider, &QSlider::sliderReleased, this, [this, id] { OnHScroll(id); });
        }
    }
}

QString CPropertyPage::Caption() const {
    return m_caption;
}

QWidget* CPropertyPage::GetDlgItem(int id) const {
    const auto it = m_items.find(id);
    return it == m_items.end() ? nullptr : it->second;
}

void CPropertyPage::Activate() {
    // A later activation, such as the user returning to the tab, leaves the controls as they are
    // instead of reloading them.
    if (m_initialised)
        return;
    m_initialised = true;
    OnInitDialog();
}

BOOL CPropertyPage::OnInitDialog() {
    UpdateData(false);
    return TRUE;
}

BOOL CPropertyPage::OnKillActive() {
    return UpdateData(true);
}

BOOL CPropertyPage::UpdateData(bool saveAndValidate) {
    // The scope spans the whole exchange, so slider values set while loading do not call OnHScroll
    // through the valueChanged check.
    ProgramChange change(*this);
    DoDataExchange(saveAndValidate);
    return TRUE;
}

void CPropertyPage::DDX_Slider(bool save, int id, int& value) {
    auto* slider = Item<QSlider>(id);
    if (!slider)
        return;
    if (save) {
        value = slider->value();
    } else {
        ProgramChange change(*this);
        slider->setValue(value);
    }
}

void CPropertyPage::DDX_Check(bool save, int id, int& value) {
    auto* box = Item<QCheckBox>(id);
    if (!box)
        return;
    if (save)
        value = box->isChecked() ? 1 : 0;
    else
        box->setChecked(value != 0);
}

void CPropertyPage::CheckRadioButton(int first, int last, int check) {
    // The ids first..last are taken as an inclusive run; an id with no radio button is skipped.
    // With first 1003, last 1004 and check 1003, only 1003 ends up checked.
    for (int id = first; id <= last; ++id) {
        auto* radio = Item<QRadioButton>(id);
        if (!radio)
            continue;
        // An exclusive radio button refuses to be unchecked; the exclusivity is the user's
        // clicks' business, not the program's.
        radio->setAutoExclusive(false);
        radio->setChecked(id == check);
        radio->setAutoExclusive(true);
    }
}

bool CPropertyPage::event(QEvent* e) {
    // A window-message event is handled here and never reaches QWidget; OnMessage's return value
    // goes back in the event's result.
    if (e->type() == WindowMessageEvent::EventType()) {
        auto* msg = static_cast<WindowMessageEvent*>(e);
        msg->result = OnMessage(msg->message, msg->wParam, msg->lParam);
        return true;
    }
    return QWidget::event(e);
}
