/*
 * Mends a recording the last run left unfinished and reports the outcome in one box, whose texts
 * are built by Line. Line takes the language module's text only when its printf-style conversions
 * match the program's own text in kind and order. It then fills each conversion in turn from a
 * list of values.
 */
#include "tuner/video/RecordingMend.h"

#include "common/RecordingOptions.h"
#include "common/TextNumbers.h"
#include "platform/media/filters/RecordingRepair.h"
#include "platform/ui/MessageBox.h"
#include "tuner/resources/TunerResources.h"
#include "tuner/video/VideoResources.h"

#include <QStringList>

#include <cstdio>

namespace recordingmend {

namespace {

// The conversions of a text in order ("s", "lld"); "%%" is none. Empty with `ok` false when a
// conversion is neither.
QStringList Conversions(const QString& text, bool* ok) {
    QStringList out;
    *ok = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'%')
            continue;
        // A lone % at the end, or any other conversion such as %d, sets ok false, but the scan
        // goes on.
        if (text.mid(i, 2) == QStringLiteral("%%")) {
            ++i;
        } else if (text.mid(i, 2) == QStringLiteral("%s")) {
            out << QStringLiteral("s");
            ++i;
        } else if (text.mid(i, 4) == QStringLiteral("%lld")) {
            out << QStringLiteral("lld");
            i += 3;
        } else {
            *ok = false;
        }
    }
    return out;
}

RecordingKind KindOf(recording::Format format) {
    switch (format) {
    case recording::Format::MkvFfv1:
        return RecordingKind::Matroska;
    case recording::Format::Mp4H264:
        return RecordingKind::Mp4;
    case recording::Format::AviMjpeg:
        break;
    }
    // AviMjpeg, and any value outside the switch, are treated as AVI.
    return RecordingKind::Avi;
}

} // namespace

QString Line(unsigned textNumber, const QStringList& values) {
    // A language module's text is used when it has the program's own conversions, in order.
    QString text = videores::String(static_cast<int>(textNumber));
    bool ok = false, ownOk = false;
    const QString own = tunerres::OwnString(textNumber);
    // For example, a translation "%lld frames in %s" against the own "%s: %lld frames" gives [lld,
    // s] against [s, lld], so the own text is used.
    if (Conversions(text, &ok) != Conversions(own, &ownOk) || !ok)
        text = own;
    QString out;
    qsizetype next = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'%') {
            out += text[i];
            continue;
        }
        if (text.mid(i, 2) == QStringLiteral("%%")) {
            out += u'%';
            ++i;
            continue;
        }
        // Skips the conversion whole, four characters for %lld and two for any other; once the
        // values run out, further conversions yield nothing. "%s has %lld frames" with {a.avi,
        // 120} gives "a.avi has 120 frames".
        i += text.mid(i, 4) == QStringLiteral("%lld") ? 3 : 1;
        if (next < values.size())
            out += values[next++];
    }
    return out;
}

bool MendUnfinished() {
    const auto unfinished = recording::ReadUnfinished();
    if (!unfinished)
        return false;
    const QString file = QString::fromUtf8(unfinished->file.c_str());
    const MendResult r = MendRecording(unfinished->file, KindOf(unfinished->format));
    QString line;
    // A failure names the error, and a copy made beside the file names the copy. An MP4 or an
    // unchanged file plays as it is, and any other mend in place reports the frame count.
    if (!r.ok)
        line = Line(textnum::kMendFailed, {file, QString::fromUtf8(r.error.c_str())});
    else if (r.mended != unfinished->file)
        line = Line(textnum::kMendBeside, {file, QString::fromUtf8(r.mended.c_str())});
    else if (unfinished->format == recording::Format::Mp4H264 || !r.changed)
        line = Line(textnum::kMendFine, {file});
    else
        line = Line(textnum::kMendAvi, {file, QString::number(r.frames)});
    std::fprintf(stderr, "VondraTV: unfinished recording %s: %s\n", unfinished->file.c_str(),
                 !r.ok                          ? r.error.c_str()
                 : r.mended != unfinished->file ? r.mended.c_str()
                 : r.changed                    ? "mended in place"
                                                : "plays as it is");
    // The mark is cleared whatever the outcome, and before the box is shown, so the next start
    // does not take up the same file again.
    recording::ClearUnfinished();
    MessageBox(nullptr, videores::String(static_cast<int>(textnum::kMendIntro)) + u'\n' + line,
               videores::String(static_cast<int>(textnum::kMendCaption)),
               MB_OK | MB_ICONINFORMATION);
    return true;
}

} // namespace recordingmend
