// Lays out the sources of a language module for rcc: every line "<number> <text>" of a text
// list becomes the file string/<number> (UTF-8, no trailing newline), every picture given as
// <number>=<file> becomes bitmap/<number>, and LangDll.qrc lists them all.
// Usage: make_langmodule <text list> <output folder> [<number>=<picture file> ...]
//
// In the list "\n" is a line break, "\t" a tab and "\\" a backslash; lines starting with '#'
// and empty lines are skipped. A line that is not a number, a blank and a text, or a number
// given twice, is an error: the module is not laid out.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QStringList>

#include <cstdio>

namespace {

bool Fail(const QString& message) {
    std::fprintf(stderr, "make_langmodule: %s\n", qPrintable(message));
    return false;
}

QByteArray Unescape(const QByteArray& text) {
    QByteArray out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            const char next = text[++i];
            out += next == 'n' ? '\n' : next == 't' ? '\t' : next;
            continue;
        }
        out += text[i];
    }
    return out;
}

bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

bool Run(const QStringList& args) {
    if (args.size() < 3)
        return Fail(QStringLiteral("usage: make_langmodule <text list> <output folder> "
                                   "[<number>=<picture file> ...]"));
    QFile list(args[1]);
    if (!list.open(QIODevice::ReadOnly))
        return Fail(QStringLiteral("cannot read %1").arg(args[1]));
    const QDir out(args[2]);
    if (!out.mkpath(QStringLiteral("string")) || !out.mkpath(QStringLiteral("bitmap")))
        return Fail(QStringLiteral("cannot make %1").arg(args[2]));

    QByteArray qrc = "<RCC>\n<qresource prefix=\"/\">\n";
    QSet<QByteArray> seen;
    int lineNumber = 0;
    for (const QByteArray& raw : list.readAll().split('\n')) {
        ++lineNumber;
        const QByteArray line = raw.endsWith('\r') ? raw.chopped(1) : raw;
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const qsizetype blank = line.indexOf(' ');
        bool isNumber = false;
        const QByteArray number = line.left(blank);
        number.toUInt(&isNumber);
        if (blank <= 0 || !isNumber || blank + 1 >= line.size())
            return Fail(QStringLiteral("line %1: not \"<number> <text>\"").arg(lineNumber));
        if (seen.contains(number))
            return Fail(QStringLiteral("line %1: %2 given twice")
                            .arg(lineNumber)
                            .arg(QString::fromLatin1(number)));
        seen.insert(number);
        if (!WriteFile(out.filePath(QStringLiteral("string/") + QString::fromLatin1(number)),
                       Unescape(line.mid(blank + 1))))
            return Fail(QStringLiteral("cannot write string/%1").arg(QString::fromLatin1(number)));
        qrc += "<file>string/" + number + "</file>\n";
    }
    for (qsizetype i = 3; i < args.size(); ++i) {
        const QString number = args[i].section(u'=', 0, 0);
        const QString picture = args[i].section(u'=', 1);
        const QString target = out.filePath(QStringLiteral("bitmap/") + number);
        QFile::remove(target);
        if (number.isEmpty() || picture.isEmpty() || !QFile::copy(picture, target))
            return Fail(QStringLiteral("cannot take the picture %1").arg(args[i]));
        qrc += "<file>bitmap/" + number.toUtf8() + "</file>\n";
    }
    qrc += "</qresource>\n</RCC>\n";
    return WriteFile(out.filePath(QStringLiteral("LangDll.qrc")), qrc) ||
           Fail(QStringLiteral("cannot write LangDll.qrc"));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return Run(QCoreApplication::arguments()) ? 0 : 1;
}
