/*
 * Builds the capture settings dialog from fixed dialog-unit rectangles and runs its exchange
 * between the controls and the public members. exec() first runs OnInitDialog, which loads the
 * stored file name (storing the default when it is missing) and the stored recording options, sets
 * the combo boxes and shows free space. The file edit is disabled and changes only through the
 * file button or a format choice; the seconds field and spin follow the limit check box.
 * UpdateData(true) takes the combo boxes, file name, seconds and check box into the members and
 * fails on seconds that are not an unsigned 32-bit number. accept() stores the name first, then
 * the options only after a successful exchange.
 */
#include "tuner/video/CaptureSetupDlg.h"

#include "platform/ui/DialogUnits.h"
#include "common/TextNumbers.h"
#include "platform/ui/MessageBox.h"
#include "tuner/video/CaptureFileSetting.h"
#include "tuner/video/DialogFont.h"
#include "tuner/video/FreeSpace.h"
#include "tuner/video/UpDownCtrl.h"
#include "tuner/video/VideoResources.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace {

// The dialog resource, in dialog units.
constexpr int kWidth = 216;
constexpr int kHeight = 174; // the resource's 138 and two rows of recording choices
// Decimal, like the megabyte figure: 999,999 free bytes shows 0 and disables start, 1,000,000
// shows 1 and enables it.
constexpr std::uint64_t kMinimumFreeBytes = 1000000;
// The spin's range; the seconds field itself accepts any unsigned 32-bit number.
constexpr int kSpinLower = 1;
constexpr int kSpinUpper = 999;

// A control rectangle in dialog units (left, top, width, height), turned into pixels by
// DialogUnits::Rect in Place.
struct Placed {
    int x, y, cx, cy;
};
constexpr Placed kStart{94, 110, 65, 21};
constexpr Placed kCancel{159, 110, 50, 21};
constexpr Placed kFileGroup{7, 7, 202, 55};
constexpr Placed kFileEdit{17, 21, 184, 16};
constexpr Placed kBrowse{156, 42, 46, 16};
constexpr Placed kLimitGroup{7, 65, 102, 42};
constexpr Placed kSecondsEdit{26, 81, 51, 15};
constexpr Placed kSpin{81, 80, 8, 16};
constexpr Placed kSpaceGroup{113, 65, 96, 42};
constexpr Placed kUseLimit{11, 113, 74, 10};
constexpr Placed kFreeSpace{130, 82, 47, 15};
constexpr Placed kMb{182, 84, 18, 16};
// The recording choices, below everything else.
constexpr Placed kFormatLabel{7, 140, 50, 10};
// The 60-unit heights of the combo boxes are replaced by their size hints after placing, so only
// left, top and width hold.
constexpr Placed kFormat{60, 137, 149, 60};
constexpr Placed kCaptureRateLabel{7, 157, 50, 10};
constexpr Placed kCaptureRate{60, 154, 60, 60};
constexpr Placed kPreviewRateLabel{124, 157, 34, 10};
constexpr Placed kPreviewRate{160, 154, 49, 60};

QString Text(UINT number) {
    return videores::String(static_cast<int>(number));
}

// AviMjpeg breaks out to the shared return, so any value not matched also gets the AVI text.
QString FormatText(recording::Format format) {
    switch (format) {
    case recording::Format::MkvFfv1:
        return Text(textnum::kFormatMkv);
    case recording::Format::Mp4H264:
        return Text(textnum::kFormatMp4);
    case recording::Format::AviMjpeg:
        break;
    }
    return Text(textnum::kFormatAvi);
}

// The same shape as FormatText: anything but MKV and MP4 takes the AVI filter.
UINT FilterOf(recording::Format format) {
    switch (format) {
    case recording::Format::MkvFfv1:
        return textnum::kMkvFilter;
    case recording::Format::Mp4H264:
        return textnum::kMp4Filter;
    case recording::Format::AviMjpeg:
        break;
    }
    return textnum::kAviFilter;
}

// Item 0 is Reduced and item 1 Full; OnInitDialog and UpdateData rely on that index order.
void FillRates(QComboBox* box) {
    box->addItem(QString::fromLatin1(recording::NameOf(recording::Rate::Reduced)));
    box->addItem(Text(textnum::kRateFull));
}

// The dialog's texts by the dialog rule: a control by its id, or one without an id (-1) by its
// place in the creation order, the order of the table above and of the code below.
constexpr UINT kDialog = textnum::kCaptureSetupDialog;
QString ControlText(int id, int creationIndex) {
    return videores::String(static_cast<int>(textnum::DialogControl(kDialog, id, creationIndex)));
}

void Place(QWidget* w, const DialogUnits& du, const Placed& p) {
    w->setGeometry(du.Rect(p.x, p.y, p.cx, p.cy));
}

// The seconds field as an unsigned 32-bit number: digits only, at most 4294967295.
bool ParseUnsigned(const QString& text, DWORD* value) {
    // Surrounding whitespace is ignored; an empty or blank field fails.
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    std::uint64_t v = 0;
    // Any non-digit, a sign included, fails. The check after each digit keeps v in range:
    // 4294967295 passes, 4294967296 fails at its last digit.
    for (QChar c : t) {
        if (c < u'0' || c > u'9')
            return false;
        v = v * 10 + static_cast<std::uint64_t>(c.unicode() - u'0');
        if (v > 0xFFFFFFFFull)
            return false;
    }
    *value = static_cast<DWORD>(v);
    return true;
}

} // namespace

// Each ControlText call names its creation index outright, so reordering these statements does not
// change which text a control gets. m_fileName starts at the default path and is replaced in
// OnInitDialog.
CCaptureSetupDlg::CCaptureSetupDlg(QWidget* parent)
    : QDialog(parent), m_fileName(capturefile::DefaultPath()) {
    setWindowTitle(videores::String(static_cast<int>(textnum::DialogCaption(kDialog))));
    setFont(dialogfont::Font());
    const DialogUnits du(font());
    setFixedSize(du.X(kWidth), du.Y(kHeight));

    Place(new QGroupBox(ControlText(-1, 2), this), du, kFileGroup);
    Place(new QGroupBox(ControlText(-1, 5), this), du, kLimitGroup);
    Place(new QGroupBox(ControlText(-1, 8), this), du, kSpaceGroup);

    m_fileEdit = new QLineEdit(this);
    m_fileEdit->setEnabled(false); // only the file button changes it
    Place(m_fileEdit, du, kFileEdit);

    m_browse = new QPushButton(ControlText(IDC_BROWSE, 4), this);
    // Not auto-default, so Enter stays with the start button while this one has focus.
    m_browse->setAutoDefault(false);
    Place(m_browse, du, kBrowse);

    m_secondsEdit = new QLineEdit(this);
    // Typing allows digits only, but an empty field still passes the validator and fails later in
    // ParseUnsigned.
    m_secondsEdit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this));
    // Enabled and disabled together with the spin by OnUseLimit.
    m_secondsEdit->setEnabled(false);
    Place(m_secondsEdit, du, kSecondsEdit);

    m_spin = new UpDownCtrl(this);
    m_spin->SetBuddy(m_secondsEdit);
    // PositionChanged is connected below to OnSpin, which writes the position into m_limitSeconds.
    m_spin->setEnabled(false);
    Place(m_spin, du, kSpin);

    m_freeSpace = new QLabel(this);
    m_freeSpace->setAlignment(Qt::AlignRight | Qt::AlignTop);
    Place(m_freeSpace, du, kFreeSpace);
    Place(new QLabel(ControlText(-1, 11), this), du, kMb);

    m_useLimitBox = new QCheckBox(ControlText(IDC_USELIMIT, 9), this);
    Place(m_useLimitBox, du, kUseLimit);

    m_start = new QPushButton(ControlText(1, 0), this);
    // The default button, so Enter in the dialog runs the overridden accept().
    m_start->setDefault(true);
    Place(m_start, du, kStart);
    m_cancel = new QPushButton(ControlText(2, 1), this);
    m_cancel->setAutoDefault(false);
    Place(m_cancel, du, kCancel);

    Place(new QLabel(Text(textnum::kFormatLabel), this), du, kFormatLabel);
    m_format = new QComboBox(this);
    for (recording::Format f : recording::kFormats)
        m_format->addItem(FormatText(f));
    Place(m_format, du, kFormat);
    m_format->resize(m_format->width(), m_format->sizeHint().height());
    Place(new QLabel(Text(textnum::kCaptureRateLabel), this), du, kCaptureRateLabel);
    m_captureRate = new QComboBox(this);
    FillRates(m_captureRate);
    Place(m_captureRate, du, kCaptureRate);
    m_captureRate->resize(m_captureRate->width(), m_captureRate->sizeHint().height());
    Place(new QLabel(Text(textnum::kPreviewRateLabel), this), du, kPreviewRateLabel);
    m_previewRate = new QComboBox(this);
    FillRates(m_previewRate);
    Place(m_previewRate, du, kPreviewRate);
    m_previewRate->resize(m_previewRate->width(), m_previewRate->sizeHint().height());

    // activated fires only on the user's choice, so setting the index in OnInitDialog does not run
    // OnFormat.
    connect(m_format, &QComboBox::activated, this, &CCaptureSetupDlg::OnFormat);
    // Start goes through the overridden accept, which checks the fields before closing.
    connect(m_start, &QPushButton::clicked, this, &CCaptureSetupDlg::accept);
    connect(m_cancel, &QPushButton::clicked, this, &CCaptureSetupDlg::reject);
    connect(m_browse, &QPushButton::clicked, this, &CCaptureSetupDlg::OnBrowse);
    connect(m_useLimitBox, &QCheckBox::clicked, this, &CCaptureSetupDlg::OnUseLimit);
    connect(m_spin, &UpDownCtrl::PositionChanged, this, &CCaptureSetupDlg::OnSpin);
}

// Ids 1 and 2 are the start and cancel buttons; any id not listed gives null.
QWidget* CCaptureSetupDlg::Control(int id) const {
    switch (id) {
    case 1:
        return m_start;
    case 2:
        return m_cancel;
    case IDC_FILENAME:
        return m_fileEdit;
    case IDC_BROWSE:
        return m_browse;
    case IDC_SECONDS:
        return m_secondsEdit;
    case IDC_SPIN:
        return m_spin;
    case IDC_USELIMIT:
        return m_useLimitBox;
    case IDC_FREESPACE:
        return m_freeSpace;
    case IDC_FORMAT:
        return m_format;
    case IDC_CAPTURERATE:
        return m_captureRate;
    case IDC_PREVIEWRATE:
        return m_previewRate;
    default:
        return nullptr;
    }
}

// Each exec() reloads m_fileName and m_options from storage, while m_limitSeconds and m_useLimit
// keep the caller's values and are put into the controls.
int CCaptureSetupDlg::exec() {
    OnInitDialog();
    return QDialog::exec();
}

void CCaptureSetupDlg::OnInitDialog() {
    // The first fill shows the caller's seconds and limit box; the last UpdateData repeats it with
    // the stored file name.
    UpdateData(false);
    m_spin->SetRange(kSpinLower, kSpinUpper);
    m_spin->SetPos(LOWORD(m_limitSeconds));
    // A missing or unreadable name is replaced by the default and written back, so the next read
    // finds it.
    if (const auto stored = capturefile::Read()) {
        m_fileName = *stored;
    } else {
        m_fileName = capturefile::DefaultPath();
        capturefile::Write(m_fileName);
    }
    // The choices are the user's alone from here on: no exchange sets them back.
    m_options = recording::ReadStored();
    // The combo index is the format's enum value, and UpdateData maps an index back through
    // kFormats, so the two orders must agree.
    m_format->setCurrentIndex(static_cast<int>(m_options.format));
    m_captureRate->setCurrentIndex(m_options.captureRate == recording::Rate::Full ? 1 : 0);
    m_previewRate->setCurrentIndex(m_options.previewRate == recording::Rate::Full ? 1 : 0);
    // A stored name of another format's extension takes the stored format's.
    m_fileName = SwitchExtension(m_fileName, m_options.format);
    ShowFreeSpace(m_fileName);
    UpdateData(false);
}

void CCaptureSetupDlg::ShowFreeSpace(const QString& path) {
    // Integer division truncates: 2,500,000 free bytes shows 2.
    const std::uint64_t bytes = freespace::FreeBytes(path);
    m_freeSpace->setText(QString::number(bytes / 1000000));
    m_start->setEnabled(bytes >= kMinimumFreeBytes);
}

bool CCaptureSetupDlg::UpdateData(bool saveAndValidate) {
    // Filling leaves the combo boxes alone; only OnInitDialog and the user set them.
    if (!saveAndValidate) {
        m_fileEdit->setText(m_fileName);
        m_secondsEdit->setText(QString::number(m_limitSeconds));
        m_useLimitBox->setChecked(m_useLimit != 0);
        return true;
    }
    // A currentIndex of -1 (no selection) is clamped to the first format.
    m_options.format = recording::kFormats[std::max(0, m_format->currentIndex())];
    m_options.captureRate =
        m_captureRate->currentIndex() == 1 ? recording::Rate::Full : recording::Rate::Reduced;
    m_options.previewRate =
        m_previewRate->currentIndex() == 1 ? recording::Rate::Full : recording::Rate::Reduced;
    // The name comes back from the disabled edit, which holds what the program last put there.
    m_fileName = m_fileEdit->text();
    DWORD seconds = 0;
    // On failure the choices and file name are already taken, while m_limitSeconds and m_useLimit
    // keep their old values.
    if (!ParseUnsigned(m_secondsEdit->text(), &seconds)) {
        MessageBox(this, videores::String(static_cast<int>(textnum::kNotUnsigned)), windowTitle(),
                   MB_OK | MB_ICONEXCLAMATION);
        // Focus moves only to an enabled field; with the limit off, the message is all the user
        // gets.
        if (m_secondsEdit->isEnabled())
            m_secondsEdit->setFocus();
        return false;
    }
    m_limitSeconds = seconds;
    m_useLimit = m_useLimitBox->isChecked() ? 1 : 0;
    return true;
}

QString CCaptureSetupDlg::WithAviExtension(const QString& path) {
    return WithExtension(path, recording::Format::AviMjpeg);
}

QString CCaptureSetupDlg::WithExtension(const QString& path, recording::Format format) {
    // Only a name with no extension and no trailing dot changes: for AviMjpeg "clip" becomes
    // "clip.avi", while "clip.dat" and "clip." stay as they are.
    if (QFileInfo(path).suffix().isEmpty() && !path.endsWith(u'.'))
        return path + u'.' + QString::fromLatin1(recording::ExtensionOf(format));
    return path;
}

QString CCaptureSetupDlg::SwitchExtension(const QString& path, recording::Format format) {
    // The suffix is the text after the last dot, so "a.b.mkv" gives "mkv". The match ignores case
    // and replaces just the suffix, keeping the dot and all before it. A suffix that is no
    // format's extension leaves the name unchanged.
    const QString suffix = QFileInfo(path).suffix();
    for (recording::Format f : recording::kFormats)
        if (suffix.compare(QString::fromLatin1(recording::ExtensionOf(f)), Qt::CaseInsensitive) ==
            0)
            return path.left(path.size() - suffix.size()) +
                   QString::fromLatin1(recording::ExtensionOf(format));
    return path;
}

void CCaptureSetupDlg::OnFormat(int index) {
    if (index < 0)
        return;
    m_options.format = recording::kFormats[index];
    // The extension follows the format at once; free space is not shown again, since only the
    // extension changed.
    m_fileName = SwitchExtension(m_fileName, m_options.format);
    m_fileEdit->setText(m_fileName);
}

void CCaptureSetupDlg::OnBrowse() {
    QFileDialog dlg(this);
    // Save mode with AnyFile lets the user name a file that does not exist yet.
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    dlg.setNameFilter(Text(FilterOf(m_options.format)));
    // The dialog adds this suffix to a typed name without one; OnFileChosen applies the same rule
    // again through WithExtension.
    dlg.setDefaultSuffix(QString::fromLatin1(recording::ExtensionOf(m_options.format)));
    dlg.setOption(QFileDialog::DontUseNativeDialog); // the overwrite prompt stays on
    dlg.selectFile(m_fileName);
    if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty()) {
        const QString chosen = dlg.selectedFiles().constFirst();
        OnFileChosen(&chosen);
    } else {
        // A cancelled dialog still passes through OnFileChosen, which then only refills the
        // controls.
        OnFileChosen(nullptr);
    }
}

void CCaptureSetupDlg::OnFileChosen(const QString* chosen) {
    if (chosen) {
        m_fileName = WithExtension(*chosen, m_options.format);
        ShowFreeSpace(m_fileName);
        // The chosen file's folder becomes the current directory; the start button follows
        // whether that worked, whatever the free space said.
        const QString folder = QFileInfo(*chosen).path();
        m_start->setEnabled(QDir::setCurrent(folder));
    }
    // Puts the current name into the edit, and the seconds and limit box back into their controls.
    UpdateData(false);
}

void CCaptureSetupDlg::OnUseLimit() {
    // The same exchange as the start button's: a seconds field that is not an unsigned number
    // gives its message and leaves m_useLimit as it was, so the field stays open for a fix.
    UpdateData(true);
    m_secondsEdit->setEnabled(m_useLimit != 0);
    m_spin->setEnabled(m_useLimit != 0);
}

void CCaptureSetupDlg::OnSpin(int pos) {
    // The spin's position replaces the limit, and the fill writes it into the seconds field along
    // with the file name and limit box.
    m_limitSeconds = static_cast<DWORD>(pos);
    UpdateData(false);
}

void CCaptureSetupDlg::accept() {
    // The file name is stored before the fields are checked, as the start button always did.
    capturefile::Write(m_fileName);
    if (!UpdateData(true))
        return;
    // Options are stored only after the seconds pass; the members keep the accepted values for the
    // caller.
    recording::WriteStored(m_options);
    QDialog::accept();
}
