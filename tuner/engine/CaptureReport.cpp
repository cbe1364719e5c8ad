/*
 * Turns the capture report's format string and two frame counts into text, and loads the report
 * and error captions from the resource module in use. Format vets the text with IsSafeFormat
 * first, so a module string with any other conversion or the wrong number of "%d" is replaced by
 * the program's own string 154.
 */
#include "tuner/engine/CaptureReport.h"

#include "tuner/resources/TunerResources.h"

namespace capturereport {

namespace {

constexpr unsigned IDS_REPORT = 154;
constexpr unsigned IDS_REPORT_CAPTION = 155;
constexpr unsigned IDS_ERROR_CAPTION = 101;
constexpr int kReportNumbers = 2;

} // namespace

// Walks the text in '%' pairs: "%%" is skipped as a literal, "%d" is counted, and anything else
// after '%' (or a '%' at the end) refuses at once. Example: "%d kept, %d lost, 5%% late" counts 2
// and is safe; "%5d" fails at the '5'.
bool IsSafeFormat(const QString& format) {
    int numbers = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (format[i] != u'%')
            continue;
        if (i + 1 < format.size() && format[i + 1] == u'%') {
            ++i;
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == u'd') {
            ++numbers;
            ++i;
            continue;
        }
        return false; // a flag, a width, another conversion, or a '%' at the end
    }
    return numbers == kReportNumbers;
}

QString Format(const QString& format, int captured, int dropped) {
    const QString text = IsSafeFormat(format) ? format : tunerres::OwnString(IDS_REPORT);
    const int numbers[kReportNumbers] = {captured, dropped};
    int next = 0;
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The same pairs: each "%d" takes the next count in order (captured, then dropped), any
        // other "%x" writes x alone, so "%%" becomes '%'; a '%' at the very end is copied as it
        // stands.
        if (text[i] == u'%' && i + 1 < text.size()) {
            ++i;
            if (text[i] == u'd' && next < kReportNumbers)
                out += QString::number(numbers[next++]);
            else
                out += text[i];
            continue;
        }
        out += text[i];
    }
    return out;
}

QString Text(int captured, int dropped) {
    return Format(tunerres::LoadString(IDS_REPORT), captured, dropped);
}

QString Caption() {
    return tunerres::LoadString(IDS_REPORT_CAPTION);
}

QString ErrorCaption() {
    return tunerres::LoadString(IDS_ERROR_CAPTION);
}

} // namespace capturereport
