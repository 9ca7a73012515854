// tavrel --read FILE: a text word by word, with the reading and meaning of
// each word.
#include "cli_commands.h"

#include "annotate.h"
#include "errors.h"
#include "loadtables.h"
#include "textinput.h"
#include "words.h"

#include <QTextStream>
#include <future>

namespace {

// A segment's text on a line of its own: line ends, tabs and backslashes
// written as escapes.
void appendEscaped(QString &out, const QString &text)
{
    for (QChar c : text) {
        switch (c.unicode()) {
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\t': out += QLatin1String("\\t"); break;
        case '\\': out += QLatin1String("\\\\"); break;
        default: out += c;
        }
    }
}

void appendJsonString(QString &out, const QString &text)
{
    out += u'"';
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '"' || u == '\\') {
            out += u'\\';
            out += c;
        } else if (u == '\n') {
            out += QLatin1String("\\n");
        } else if (u == '\r') {
            out += QLatin1String("\\r");
        } else if (u == '\t') {
            out += QLatin1String("\\t");
        } else if (u < 0x20) {
            out += QStringLiteral("\\u%1").arg(uint(u), 4, 16, QLatin1Char('0'));
        } else {
            out += c;
        }
    }
    out += u'"';
}

} // namespace

QString readOutput(const std::vector<ReadSegment> &segments, bool json)
{
    QString out;
    out.reserve(qsizetype(segments.size()) * (json ? 64 : 24));
    if (json) {
        out += u'[';
        for (size_t k = 0; k < segments.size(); ++k) {
            const ReadSegment &s = segments[k];
            out += k ? QLatin1String(",\n{\"text\":") : QLatin1String("{\"text\":");
            appendJsonString(out, s.text);
            out += QLatin1String(",\"start\":");
            out += QString::number(s.start);
            out += QLatin1String(",\"pinyin\":");
            appendJsonString(out, s.annotation.pinyin);
            out += QLatin1String(",\"english\":");
            appendJsonString(out, s.annotation.english);
            out += u'}';
        }
        out += QLatin1String("]\n");
    } else {
        for (const ReadSegment &s : segments) {
            appendEscaped(out, s.text);
            out += u'\t';
            out += s.annotation.pinyin;
            out += u'\t';
            out += s.annotation.english;
            out += u'\n';
        }
    }
    return out;
}

int cliRead(const QString &file, bool json, QTextStream &out, QTextStream &err)
{
    if (file.isEmpty()) {
        err << "tavrel: --read needs a FILE, or - for standard input.\n";
        return 2;
    }
    // The tables are read on the other core while the text is read and
    // decoded.
    auto tables = std::async(std::launch::async, [] {
        auto segmentation = segmentTables();
        const WordTable *words = wordTable();
        QString databaseError;
        try {
            loadDatabase();
        } catch (const DataError &e) {
            databaseError = e.message();
        }
        return std::make_tuple(segmentation, words, databaseError);
    });
    std::u32string text;
    QString readError;
    try {
        text = decodeText(file == u"-" ? readStandardInput() : readTextFile(file));
    } catch (const DataError &e) {
        readError = e.message();
    }
    const auto [segmentation, words, databaseError] = tables.get();
    if (!readError.isEmpty()) {
        err << "tavrel: " << readError << '\n';
        return 2;
    }
    if (!segmentation) {
        err << "tavrel: " << segmentTablesError() << '\n';
        return 2;
    }
    if (!words)
        err << "tavrel: " << wordTableError() << "; words are glossed by their characters alone.\n";
    if (!databaseError.isEmpty())
        err << "tavrel: " << databaseError << '\n';
    Annotator annotator(words);
    out << readOutput(readSegments(text, *segmentation, annotator), json);
    return 0;
}
