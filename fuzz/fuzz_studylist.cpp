// The readers of word lists on arbitrary bytes: the user's lists (text, TSV,
// CSV by RFC 4180, in UTF-8, UTF-16 or GB18030) and the HSK list. A list refused is refused with a message naming
// it; a list taken gives each text once, trimmed, on lines in order.
#include "errors.h"
#include "wordlist.h"

#include "fuzz_util.h"

#include <QSet>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = inputBytes(data, size);
    const QString name = QStringLiteral("words.txt");
    try {
        const std::vector<ListedWord> words = parseWordList(bytes, name);
        QSet<QString> seen;
        int line = 0;
        for (const ListedWord &w : words) {
            FUZZ_CHECK(!w.text.isEmpty() && !seen.contains(w.text));
            FUZZ_CHECK(!w.text.front().isSpace() && !w.text.back().isSpace());
            FUZZ_CHECK(!w.text.contains(u'\t') && !w.text.contains(u'\n') && !w.text.contains(QChar(0)));
            FUZZ_CHECK(!w.text.contains(u',') && !w.text.contains(u'、')); // a field's first word alone
            FUZZ_CHECK(w.line > line);
            seen.insert(w.text);
            line = w.line;
        }
    } catch (const DataError &e) {
        FUZZ_CHECK(e.message().startsWith(name + u' '));
    }
    const QString hsk = QStringLiteral("hsk.txt");
    try {
        int level = 1;
        for (const HskWord &w : parseHskList(bytes, hsk)) {
            FUZZ_CHECK(w.level >= level && w.level <= 6);
            FUZZ_CHECK(!w.simplified.isEmpty() && !w.simplified.contains(u'\t'));
            level = w.level;
        }
    } catch (const DataError &e) {
        FUZZ_CHECK(e.message().startsWith(hsk + u' '));
    }
    return 0;
}
