#include "wordlist.h"

#include "errors.h"
#include "lexicon.h"
#include "paths.h"
#include "readfile.h"

#include <QSet>
#include <QStringDecoder>

namespace {

QString notImported(const QString &what)
{
    return what + QStringLiteral("; nothing was imported");
}

// Whether UTF-8, or with `gb` GB18030, reads the bytes whole. GB18030's
// decoder writes U+FFFD for what it cannot read (which no real list holds)
// rather than always saying so. A fresh decoder each time: resetState()
// does not clear an error of the GB18030 one.
bool readsWhole(bool gb, QByteArrayView bytes, QString *text = nullptr)
{
    QStringDecoder decoder = gb ? QStringDecoder("GB18030", QStringDecoder::Flag::Stateless)
                                : QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    if (!decoder.isValid())
        return false;
    QString decoded = decoder(bytes);
    if (decoder.hasError() || (gb && decoded.contains(QChar::ReplacementCharacter)))
        return false;
    if (text)
        *text = std::move(decoded);
    return true;
}

// The line (1-based) of the first line of `bytes` that is not read whole;
// lines end at a LF byte, which no multi-byte sequence of UTF-8 or GB18030
// holds.
int firstBadLine(bool gb, QByteArrayView bytes)
{
    int line = 1;
    for (qsizetype i = 0; i <= bytes.size(); ++line) {
        qsizetype end = bytes.indexOf('\n', i);
        if (end < 0)
            end = bytes.size();
        if (!readsWhole(gb, bytes.sliced(i, end - i)))
            break;
        i = end + 1;
    }
    return line;
}

// UTF-16 after its byte order mark; half of a surrogate pair alone or a
// last half unit is refused with its line.
QString utf16(QByteArrayView bytes, bool bigEndian, const QString &name)
{
    const auto *b = reinterpret_cast<const uchar *>(bytes.data());
    const qsizetype units = bytes.size() / 2;
    auto unit = [&](qsizetype k) {
        return bigEndian ? char16_t(b[2 * k] << 8 | b[2 * k + 1]) : char16_t(b[2 * k + 1] << 8 | b[2 * k]);
    };
    QString text(units, Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    int line = 1;
    for (qsizetype k = 0; k < units; ++k) {
        out[k] = unit(k);
        if (out[k] == u'\n') {
            ++line;
        } else if (QChar::isHighSurrogate(out[k]) && k + 1 < units && QChar::isLowSurrogate(unit(k + 1))) {
            out[k + 1] = unit(k + 1);
            ++k;
        } else if (QChar::isSurrogate(out[k])) {
            throw DataError(lineMessage(name, line, notImported(QStringLiteral(
                "not UTF-16 text: half of a surrogate pair stands alone"))));
        }
    }
    if (bytes.size() % 2)
        throw DataError(lineMessage(name, line, notImported(QStringLiteral(
            "not UTF-16 text: the file ends in the middle of a character"))));
    return text;
}

// The text of a word list, read as the reader reads a file: UTF-16 by its
// byte order mark, UTF-8 (with or without one), else GB18030; but what
// none of them reads whole is refused with the line where it goes wrong,
// not read with U+FFFD in place of its bad bytes.
QString decode(const QByteArray &bytes, const QString &name)
{
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        return utf16(QByteArrayView(bytes).sliced(2), bytes.startsWith("\xFE\xFF"), name);
    const bool bom = bytes.startsWith("\xEF\xBB\xBF");
    const QByteArrayView body = QByteArrayView(bytes).sliced(bom ? 3 : 0);
    QString text;
    if (readsWhole(false, body, &text) || (!bom && readsWhole(true, body, &text)))
        return text;
    // The one that reads further before it goes wrong is the one meant.
    const int utf8Line = firstBadLine(false, body);
    const int gbLine = bom ? 0 : firstBadLine(true, body);
    if (gbLine > utf8Line)
        throw DataError(lineMessage(name, gbLine, notImported(QStringLiteral("not GB18030 text (nor UTF-8)"))));
    throw DataError(lineMessage(name, utf8Line, notImported(QStringLiteral("not UTF-8 text"))));
}

bool isBlank(QChar c)
{
    return c.isSpace() || c == QChar(0x3000);
}

// The records of a CSV or TSV text (RFC 4180): fields end at the
// separator, a field in double quotes may hold separators, line ends and
// "" for a quote. The separator is a tab where the record's first line has
// one, else a comma. Blank lines and lines starting with # (comments,
// Anki's header lines) are passed over; blanks before the first field are
// dropped.
class Records {
public:
    Records(QStringView text, const QString &name) : m_text(text), m_name(name) {}

    static constexpr qsizetype kFieldsKept = 8;

    // The next record's first kFieldsKept fields and the line it starts on;
    // false at the end.
    bool next(QStringList &fields, int &line)
    {
        fields.clear();
        const qsizetype n = m_text.size();
        while (m_pos < n) {
            qsizetype end = m_text.indexOf(u'\n', m_pos);
            if (end < 0)
                end = n;
            const QStringView physical = m_text.sliced(m_pos, end - m_pos);
            qsizetype first = 0;
            while (first < physical.size() && isBlank(physical[first]))
                ++first;
            if (first == physical.size() || physical[first] == u'#') {
                m_pos = end + 1;
                ++m_line;
                continue;
            }
            line = m_line;
            const QChar separator = physical.contains(u'\t') ? u'\t' : u',';
            m_pos += first;
            for (;;) {
                // The first few fields are all that is looked at; a line of
                // a million commas holds no more than these.
                if (fields.size() < kFieldsKept)
                    fields.append(field(separator));
                else
                    field(separator);
                if (m_pos >= n)
                    return true;
                const QChar c = m_text[m_pos++];
                if (c == u'\n') {
                    ++m_line;
                    return true;
                }
            }
        }
        return false;
    }

private:
    // The field at m_pos, leaving m_pos on the separator or line end after
    // it.
    QString field(QChar separator)
    {
        const qsizetype n = m_text.size();
        auto ends = [&](qsizetype i) { return i >= n || m_text[i] == separator || m_text[i] == u'\n'; };
        QString out;
        if (m_pos < n && m_text[m_pos] == u'"') {
            const qsizetype open = m_pos;
            const int openLine = m_line;
            for (qsizetype i = m_pos + 1;;) {
                const qsizetype close = m_text.indexOf(u'"', i);
                if (close < 0) {
                    qsizetype lineEnd = m_text.indexOf(u'\n', open);
                    const QStringView rest = m_text.sliced(open, (lineEnd < 0 ? n : lineEnd) - open);
                    throw DataError(lineMessage(m_name, openLine, notImported(QStringLiteral(
                        "the quote in %1 is not closed").arg(quoted(rest.trimmed())))));
                }
                const QStringView part = m_text.sliced(i, close - i);
                m_line += int(part.count(u'\n'));
                out += part;
                if (close + 1 < n && m_text[close + 1] == u'"') {
                    out += u'"';
                    i = close + 2;
                    continue;
                }
                m_pos = close + 1;
                break;
            }
        }
        // Unquoted, or what follows a closing quote: taken as it stands.
        const qsizetype begin = m_pos;
        while (!ends(m_pos))
            ++m_pos;
        QStringView rest = m_text.sliced(begin, m_pos - begin);
        if (m_pos < n && m_text[m_pos] == u'\n' && rest.endsWith(u'\r'))
            rest.chop(1);
        out += rest;
        return out;
    }

    QStringView m_text;
    const QString &m_name;
    qsizetype m_pos = 0;
    int m_line = 1;
};

// A first record that names its columns rather than a word: "Hanzi",
// "Word", "汉字,拼音". A Chinese column name is a word too, and counts as a
// header only beside another column name.
bool isHeader(const QStringList &fields)
{
    static const QStringList names{
        QStringLiteral("hanzi"), QStringLiteral("word"), QStringLiteral("words"), QStringLiteral("simplified"),
        QStringLiteral("chinese"), QStringLiteral("character"), QStringLiteral("characters"), QStringLiteral("front"),
        QStringLiteral("vocabulary"), QStringLiteral("vocab"), QStringLiteral("expression"), QStringLiteral("term")};
    static const QStringList chineseNames{
        QStringLiteral("汉字"), QStringLiteral("漢字"), QStringLiteral("词语"), QStringLiteral("詞語"),
        QStringLiteral("单词"), QStringLiteral("單詞"), QStringLiteral("生词"), QStringLiteral("生詞"),
        QStringLiteral("词汇"), QStringLiteral("詞彙"), QStringLiteral("简体"), QStringLiteral("簡體"),
        QStringLiteral("中文"), QStringLiteral("字词"), QStringLiteral("字詞")};
    static const QStringList otherColumns{
        QStringLiteral("pinyin"), QStringLiteral("english"), QStringLiteral("meaning"), QStringLiteral("definition"),
        QStringLiteral("translation"), QStringLiteral("traditional"), QStringLiteral("back"), QStringLiteral("reading"),
        QStringLiteral("拼音"), QStringLiteral("英文"), QStringLiteral("英语"), QStringLiteral("意思"),
        QStringLiteral("释义"), QStringLiteral("釋義"), QStringLiteral("解释"), QStringLiteral("解釋"),
        QStringLiteral("翻译"), QStringLiteral("翻譯"), QStringLiteral("繁体"), QStringLiteral("繁體"),
        QStringLiteral("读音"), QStringLiteral("讀音")};
    const QString first = studyText(fields.value(0)).toLower();
    if (names.contains(first))
        return true;
    if (!chineseNames.contains(first))
        return false;
    for (qsizetype i = 1; i < fields.size(); ++i)
        if (otherColumns.contains(studyText(fields[i]).toLower()))
            return true;
    return false;
}

// The word a field names: its first, ended by a blank or by a list's
// separator ("学习 xue2 xi2", "手机, 电话").
QString firstWord(const QString &field)
{
    QString word = studyText(field);
    for (qsizetype i = 0; i < word.size(); ++i) {
        const QChar c = word[i];
        if (isBlank(c) || c == u',' || c == u'，' || c == u'、' || c == u';' || c == u'；') {
            word.truncate(i);
            break;
        }
    }
    return word;
}

} // namespace

std::vector<ListedWord> parseWordList(const QByteArray &bytes, const QString &name)
{
    const QString text = decode(bytes, name);
    if (const qsizetype nul = text.indexOf(QChar(0)); nul >= 0)
        throw DataError(lineMessage(name, int(QStringView(text).left(nul).count(u'\n')) + 1,
                                    notImported(QStringLiteral("holds a NUL character: this is not a text file"))));
    std::vector<ListedWord> words;
    QSet<QString> seen;
    Records records(text, name);
    QStringList fields;
    int line = 0;
    for (bool first = true; records.next(fields, line); first = false) {
        if (first && isHeader(fields))
            continue;
        const QString word = firstWord(fields[0]);
        if (word.isEmpty() || seen.contains(word))
            continue;
        seen.insert(word);
        words.push_back({word, line});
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
