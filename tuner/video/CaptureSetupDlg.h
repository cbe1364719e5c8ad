#pragma once

// The capture settings dialog: the file to record into, an optional time limit in seconds and
// the free space where the file would go; below them (the dialog grown by two rows, nothing
// moved) the file format, the capture's frame rate and the preview's. The start button stores
// the file name as "Capture" and the three choices (common/RecordingOptions.h); the video
// window reads the three members after the dialog closed with OK. Choosing another format
// gives the file name that format's extension when it has one of the formats' extensions, and
// the file dialog's filter follows the format.
//
// Thread: user-interface thread; shown modally with exec().

#include "common/RecordingOptions.h"
#include "platform/base/Win32Types.h"

#include <QDialog>
#include <QString>

#include <cstdint>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class UpDownCtrl;

class CCaptureSetupDlg : public QDialog {
    Q_OBJECT
public:
    // Control ids of the dialog's resource.
    static constexpr int IDC_FILENAME = 1000;
    static constexpr int IDC_BROWSE = 1001;
    static constexpr int IDC_SECONDS = 1002;
    static constexpr int IDC_SPIN = 1003;
    static constexpr int IDC_USELIMIT = 1007;
    static constexpr int IDC_FREESPACE = 1011;
    static constexpr int IDC_FORMAT = 1020;
    static constexpr int IDC_CAPTURERATE = 1021;
    static constexpr int IDC_PREVIEWRATE = 1022;

    explicit CCaptureSetupDlg(QWidget* parent);

    // Opening (also run by exec()): range 1..999, the stored file name (created when missing),
    // the free space.
    void OnInitDialog();

    // Free space of the nearest existing folder of `path`: shown in decimal megabytes, and
    // the start button enabled exactly when at least 1,000,000 bytes are free.
    void ShowFreeSpace(const QString& path);

    // Takes the file the save-as dialog confirmed (or null for a cancelled dialog): the .avi
    // rule, the free space and the current folder.
    void OnFileChosen(const QString* chosen);

    // The .avi rule: a name without extension gets ".avi"; any other is kept.
    static QString WithAviExtension(const QString& path);
    // The same rule for the format's extension.
    static QString WithExtension(const QString& path, recording::Format format);
    // A name ending in one of the formats' extensions takes `format`'s instead.
    static QString SwitchExtension(const QString& path, recording::Format format);

    // Dialog data exchange: true reads the controls into the members (false, with a message,
    // when the seconds are not an unsigned number), false fills the controls from them.
    bool UpdateData(bool saveAndValidate);

    // Controls by id, for tests.
    QWidget* Control(int id) const;
    QPushButton* StartButton() const { return m_start; }
    UpDownCtrl* Spin() const { return m_spin; }

    QString m_fileName;
    DWORD m_limitSeconds = 1;
    int m_useLimit = 0;
    recording::Options m_options;

public slots:
    int exec() override;
    void accept() override;

private:
    void OnBrowse();
    void OnUseLimit();
    void OnSpin(int pos);
    void OnFormat(int index);

    QLineEdit* m_fileEdit;
    QPushButton* m_browse;
    QLineEdit* m_secondsEdit;
    UpDownCtrl* m_spin;
    QCheckBox* m_useLimitBox;
    QLabel* m_freeSpace;
    QPushButton* m_start;
    QPushButton* m_cancel;
    QComboBox* m_format;
    QComboBox* m_captureRate;
    QComboBox* m_previewRate;
};
