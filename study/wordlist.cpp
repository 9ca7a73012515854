#include "wordlist.h"

#include "errors.h"
#include "lexicon.h"
#include "paths.h"
#include "readfile.h"

#include <QSet>
#include <QStringDecoder>

namespace {

// The text of a word list: UTF-16 by its byte order mark, else UTF-8.
QString decode(const QByteArray &bytes, const QString &name)
{
    QStringDecoder::Encoding encoding = QStringDecoder::Utf8;
    qsizetype skip = 0;
    if (bytes.startsWith("\xFF\xFE")) {
        encoding = QStringDecoder::Utf16LE;
        skip = 2;
    } else if (bytes.startsWith("\xFE\xFF")) {
        encoding = QStringDecoder::Utf16BE;
        skip = 2;
    } else if (bytes.startsWith("\xEF\xBB\xBF")) {
        skip = 3;
    }
    QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
    const QString text = decoder(QByteArrayView(bytes).sliced(skip));
    if (decoder.hasError()) {
        // The line of the first bad byte, for UTF-8 where it can be found.
        int line = 1;
        if (encoding == QStringDecoder::Utf8) {
            for (qsizetype i = skip; i < bytes.size(); ++i) {
                QStringDecoder probe(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
                qsizetype end = bytes.indexOf('\n', i);
                if (end < 0)
                    end = bytes.size();
                const QString decoded = probe(QByteArrayView(bytes).sliced(i, end - i)); // decodes when converted
                if (probe.hasError())
                    break;
                ++line;
                i = end;
            }
            throw DataError(lineMessage(name, line, QStringLiteral("not UTF-8 text; nothing was imported")));
        }
        throw DataError(QStringLiteral("%1 is not UTF-16 text; nothing was imported").arg(name));
    }
    return text;
}

// The first field of a CSV line that starts with a double quote; false when
// the quote is not closed on the line.
bool quotedField(QStringView line, QString &field)
{
    field.clear();
    for (qsizetype i = 1; i < line.size(); ++i) {
        if (line[i] != u'"') {
            field += line[i];
        } else if (i + 1 < line.size() && line[i + 1] == u'"') {
            field += u'"';
            ++i;
        } else {
            return true;
        }
    }
    return false;
}

} // namespace

std::vector<ListedWord> parseWordList(const QByteArray &bytes, const QString &name)
{
    const QString text = decode(bytes, name);
    std::vector<ListedWord> words;
    QSet<QString> seen;
    int number = 0;
    for (QStringView line : QStringView(text).split(u'\n')) {
        ++number;
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.contains(QChar(0)))
            throw DataError(lineMessage(name, number, QStringLiteral("holds a NUL character: this is not a text file; "
                                                                     "nothing was imported")));
        const QString trimmed = studyText(line.toString());
        if (trimmed.isEmpty() || trimmed.startsWith(u'#'))
            continue;
        QString column;
        if (trimmed.startsWith(u'"')) {
            if (!quotedField(trimmed, column))
                throw DataError(lineMessage(name, number, QStringLiteral("the quote in %1 is not closed; nothing was "
                                                                         "imported")
                                                              .arg(quoted(trimmed))));
        } else {
            const qsizetype tab = trimmed.indexOf(u'\t');
            column = tab >= 0 ? trimmed.left(tab) : trimmed.section(u',', 0, 0);
        }
        column = studyText(column);
        // A plain line "学习 xue2 xi2": its first word.
        for (qsizetype i = 0; i < column.size(); ++i) {
            if (column[i].isSpace() || column[i] == QChar(0x3000)) {
                column.truncate(i);
                break;
            }
        }
        if (column.isEmpty() || seen.contains(column))
            continue;
        seen.insert(column);
        words.push_back({column, number});
    }
    return words;
}

std::vector<ListedWord> readWordList(const QString &path)
{
    return parseWordList(readWholeFile(path, kMaxWordListSize), path);
}

std::vector<HskWord> parseHskList(const QByteArray &bytes, const QString &name)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (utf8.hasError())
        throw DataError(QStringLiteral("%1 is not UTF-8 text; it was not read").arg(name));
    if (text.endsWith(u'\n'))
        text.chop(1);
    if (text.isEmpty())
        throw DataError(QStringLiteral("%1 is empty").arg(name));
    std::vector<HskWord> list;
    int number = 0;
    for (QStringView line : QStringView(text).split(u'\n')) {
        ++number;
        const QList<QStringView> f = line.split(u'\t');
        if (f.size() != 3)
            throw DataError(lineMessage(name, number, QStringLiteral("%1 is not LEVEL, word and pinyin separated by tabs")
                                                          .arg(quoted(line))));
        const int level = f[0].size() == 1 ? f[0][0].unicode() - u'0' : 0;
        if (level < 1 || level > 6)
            throw DataError(lineMessage(name, number, QStringLiteral("%1 is not an HSK level 1 to 6").arg(quoted(f[0]))));
        if (!list.empty() && level < list.back().level)
            throw DataError(lineMessage(name, number, QStringLiteral("level %1 comes after level %2").arg(level).arg(list.back().level)));
        if (f[1].isEmpty() || studyText(f[1].toString()) != f[1] || f[1].contains(u' '))
            throw DataError(lineMessage(name, number, QStringLiteral("%1 is not a word").arg(quoted(f[1]))));
        list.push_back({level, f[1].toString(), f[2].toString()});
    }
    return list;
}

std::vector<HskWord> readHskList(const QString &path)
{
    return parseHskList(readWholeFile(path, kMaxWordListSize), path);
}

std::vector<ListedWord> hskWords(int level)
{
    const QString path = paths::dataFile(paths::hsk);
    std::vector<ListedWord> words;
    int line = 0;
    for (const HskWord &w : readHskList(path)) {
        ++line;
        if (w.level == level)
            words.push_back({w.simplified, line});
    }
    return words;
}
