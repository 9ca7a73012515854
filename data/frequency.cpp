#include "frequency.h"

#include "errors.h"
#include "paths.h"
#include "readfile.h"
#include "tables.h"

#include <QStringDecoder>

QHash<char16_t, int> readFrequency(const QString &path)
{
    const QByteArray bytes = readWholeFile(path, kMaxFrequencyFileSize);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (utf8.hasError())
        throw DataError(QStringLiteral("%1 is not UTF-8 text; it was not read").arg(path));
    QHash<char16_t, int> ranks;
    ranks.reserve(kGbChars);
    if (text.endsWith(u'\n'))
        text.chop(1);
    if (text.isEmpty())
        throw DataError(QStringLiteral("%1 is empty").arg(path));
    int line = 0;
    for (QStringView l : QStringView(text).split(u'\n')) {
        ++line;
        if (l.endsWith(u'\r'))
            l.chop(1);
        if (l.size() != 1 || l[0].unicode() < 0x4E00 || l[0].unicode() > 0x9FFF)
            throw DataError(lineMessage(path, line, QStringLiteral("%1 is not one hanzi").arg(quoted(l))));
        if (ranks.contains(l[0].unicode()))
            throw DataError(lineMessage(path, line, QStringLiteral("%1 is listed twice").arg(l)));
        if (ranks.size() == kGbChars)
            throw DataError(QStringLiteral("%1 lists more than the %2 GB2312 hanzi").arg(path).arg(kGbChars));
        ranks.insert(l[0].unicode(), line);
    }
    return ranks;
}

namespace {

struct Loaded {
    QString key; // absolute path, size and time: which file the ranks are of
    QHash<char16_t, int> ranks;
    QString error;
};

Loaded &loaded()
{
    static Loaded l;
    return l;
}

} // namespace

const QHash<char16_t, int> &frequencyRanks()
{
    const QString path = paths::dataFile(paths::frequency);
    const QString key = fileKey(path);
    Loaded &l = loaded();
    if (l.key != key) {
        l.key = key;
        l.ranks.clear();
        l.error.clear();
        try {
            l.ranks = readFrequency(path);
        } catch (const DataError &e) {
            l.error = e.message() + QStringLiteral("; result lists are not ordered by frequency.");
            qWarning("%s", qUtf8Printable(l.error));
        }
    }
    return l.ranks;
}

QString frequencyError()
{
    frequencyRanks();
    return loaded().error;
}
