// tavrel --read FILE: a text word by word, with the reading and meaning of
// each word.
#include "cli_commands.h"

#include "annotate.h"
#include "errors.h"
#include "hugepages.h"
#include "loadtables.h"
#include "studystore.h"
#include "textinput.h"
#include "words.h"

#include <QFile>
#include <QIODevice>
#include <QTextStream>
#include <cstdio>
#include <unistd.h>
#include <algorithm>
#include <functional>
#include <future>
#include <string>
#include <string_view>

namespace {

void appendUtf8(std::string &out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | c >> 6);
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | c >> 12);
        out += char(0x80 | (c >> 6 & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | c >> 18);
        out += char(0x80 | (c >> 12 & 0x3F));
        out += char(0x80 | (c >> 6 & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// JSON's escapes, or, for a text on a line of its own, line ends, tabs and
// backslashes as escapes.
void appendEscaped(std::string &out, std::u32string_view text, bool json)
{
    for (char32_t c : text) {
        switch (c) {
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\\': out += "\\\\"; break;
        case '"':
            if (json)
                out += '\\';
            out += '"';
            break;
        default:
            // U+FEFF escaped too: a JSON reader may take it at the start of a
            // string for a byte-order mark and drop it (Qt's does).
            if (json && (c < 0x20 || c == 0xFEFF)) {
                char code[8];
                std::snprintf(code, sizeof code, "\\u%04x", unsigned(c));
                out += code;
            } else {
                appendUtf8(out, c);
            }
        }
    }
}

std::string escaped(const QString &text, bool json)
{
    std::string out;
    appendEscaped(out, toCodePoints(text), json);
    return out;
}

// What --read prints, segment by segment, handed on in blocks of about
// kBlock bytes: the output of a long text is many times its size, and is
// never held whole.
class ReadWriter {
public:
    static constexpr size_t kBlock = size_t(1) << 20;
    using Sink = std::function<void(const std::string &block)>;

    ReadWriter(const Annotator &annotator, bool json, const StudyStates *states, Sink sink)
        : m_annotator(annotator), m_json(json), m_states(states), m_sink(std::move(sink))
    {
        m_out.reserve(kBlock + (kBlock >> 2));
        if (json)
            m_out += '[';
    }

    // The segments of a part of the text that starts `offset` code points
    // into it.
    void add(const ReadText &read, size_t offset)
    {
        const std::u32string_view text = read.text;
        for (size_t k = 0; k < read.segments.size(); ++k) {
            const Segment &s = read.segments[k];
            const int w = read.words[k];
            if (w >= 0 && size_t(w) >= m_pinyin.size()) {
                m_pinyin.resize(size_t(w) + 1);
                m_english.resize(size_t(w) + 1);
                m_known.resize(size_t(w) + 1);
            }
            // Each word's reading and meaning, escaped once.
            if (w >= 0 && m_pinyin[size_t(w)].empty()) {
                const Annotation &a = m_annotator.word(w).annotation;
                m_pinyin[size_t(w)] = '"' + escaped(a.pinyin, m_json) + '"';
                m_english[size_t(w)] = '"' + escaped(a.english, m_json) + '"';
                m_known[size_t(w)] = knownFields(w);
            }
            if (m_json) {
                m_out += m_first ? "{\"text\":\"" : ",\n{\"text\":\"";
                appendEscaped(m_out, text.substr(s.start, s.length), true);
                m_out += "\",\"start\":";
                m_out += std::to_string(offset + s.start);
                if (w >= 0) {
                    m_out += ",\"pinyin\":";
                    m_out += m_pinyin[size_t(w)];
                    m_out += ",\"english\":";
                    m_out += m_english[size_t(w)];
                    m_out += m_known[size_t(w)];
                    m_out += '}';
                } else {
                    m_out += ",\"pinyin\":\"\",\"english\":\"\"}";
                }
            } else {
                appendEscaped(m_out, text.substr(s.start, s.length), false);
                m_out += '\t';
                if (w >= 0) {
                    const std::string &p = m_pinyin[size_t(w)], &e = m_english[size_t(w)];
                    m_out.append(p, 1, p.size() - 2);
                    m_out += '\t';
                    m_out.append(e, 1, e.size() - 2);
                } else {
                    m_out += '\t';
                }
                m_out += '\n';
            }
            m_first = false;
            if (m_out.size() >= kBlock) {
                m_sink(m_out);
                m_out.clear();
            }
        }
    }

    void finish()
    {
        if (m_json)
            m_out += "]\n";
        if (!m_out.empty())
            m_sink(m_out);
        m_out.clear();
    }

private:
    // What JSON adds after a word's English: its HSK level, and its state
    // in the study list when it is there.
    std::string knownFields(int w) const
    {
        if (!m_json)
            return {};
        const ReadWord &word = m_annotator.word(w);
        std::string out = ",\"hsk\":" + std::to_string(word.annotation.hsk);
        if (m_states)
            if (const auto found = m_states->constFind(word.simplified); found != m_states->constEnd())
                out += std::string(",\"study\":\"") + studyStateName(*found) + '"';
        return out;
    }

    const Annotator &m_annotator;
    const bool m_json;
    const StudyStates *m_states;
    const Sink m_sink;
    std::string m_out;
    bool m_first = true;
    std::vector<std::string> m_pinyin, m_english, m_known;
};

// Where a long text may be cut into parts that the segmenter cuts exactly
// as it cuts the whole: after a line end that a non-blank follows, or
// after a punctuation mark that is a segment of its own (never one of
// "3.14", "C++", "AT&T"). The first such place at or after `from`, else
// the end.
size_t partEnd(std::u32string_view text, size_t from, const SegmentTables &tables)
{
    auto mark = [&](char32_t c) {
        if (c >= 0xFF01 && c <= 0xFF5E)
            c -= 0xFEE0; // full-width ASCII, as the segmenter reads it
        else if (c >= 0x80)
            c = tables.tsMap.simplified(c);
        if (c < 0x80)
            return std::u32string_view(U"!\"$'(),/:;<=>?@[\\]^`{|}~*").find(c) != std::u32string_view::npos;
        return std::u32string_view(U"。、「」『』《》〈〉【】").find(c) != std::u32string_view::npos;
    };
    for (size_t p = std::max<size_t>(from, 1); p < text.size(); ++p)
        if ((text[p - 1] == U'\n' && !QChar::isSpace(text[p])) || mark(text[p - 1]))
            return p;
    return text.size();
}

// The text cut, annotated and written part by part, each about kPart code
// points: what is held at once stays small beside the text itself.
constexpr size_t kPart = size_t(1) << 16;

} // namespace

std::string readOutput(const ReadText &read, const Annotator &annotator, bool json, const StudyStates *states)
{
    std::string out;
    // Pages reserved and never written cost nothing: room for long glosses.
    out.reserve(read.text.size() * 4 + read.segments.size() * (json ? 160 : 120) + 16);
    adviseHugePages(out.data(), out.capacity()); // megabytes: one fault for each 2 MB
    ReadWriter writer(annotator, json, states, [&out](const std::string &block) { out += block; });
    writer.add(read, 0);
    writer.finish();
    return out;
}

int cliRead(const QString &file, bool json, QTextStream &out, QTextStream &err)
{
    if (file.isEmpty()) {
        err << "tavrel: --read needs a FILE, or - for standard input.\n";
        return 2;
    }
    // The tables are read on other threads while the text is read and
    // decoded; the text is cut while the word table is still loading. The
    // database is loaded only for a character the word table lacks.
    auto segmentation = std::async(std::launch::async, [] { return segmentTables(); });
    auto words = std::async(std::launch::async, [] { return wordTable(); });
    std::u32string text;
    try {
        const bool standardInput = file == u"-";
        text = decodeTextFile(standardInput ? readStandardInput() : readTextFile(file),
                              standardInput ? QStringLiteral("standard input") : file);
    } catch (const DataError &e) {
        err << "tavrel: " << e.message() << '\n';
        return 2;
    }
    // The study list's states, for JSON alone: read once, and a list that
    // cannot be read leaves them out without failing the text.
    StudyStates states;
    if (json) {
        try {
            states = studyStates(StudyStore().items());
        } catch (const DataError &e) {
            err << "tavrel: " << e.message() << "; the words' study states are left out.\n";
        }
    }
    const auto tables = segmentation.get();
    if (!tables) {
        err << "tavrel: " << segmentTablesError() << '\n';
        return 2;
    }
    if (const QString rules = readingRulesError(); !rules.isEmpty())
        err << "tavrel: " << rules << '\n';
    size_t end = partEnd(text, kPart, *tables);
    ReadText part = cutText(text.substr(0, end), *tables);
    const WordTable *wordList = words.get();
    if (!wordList)
        err << "tavrel: " << wordTableError() << "; words are glossed by their characters alone.\n";
    Annotator annotator(tables, wordList);
    annotator.setDatabaseLoader([&err] {
        try {
            loadDatabase();
        } catch (const DataError &e) {
            err << "tavrel: " << e.message() << '\n';
        }
    });
    // Straight to the terminal's file where there is one.
    out.flush();
    auto *device = qobject_cast<QFile *>(out.device());
    ReadWriter writer(annotator, json, &states, [&out, device](const std::string &block) {
        if (device && device->handle() == STDOUT_FILENO)
            std::fwrite(block.data(), 1, block.size(), stdout);
        else if (out.device())
            out.device()->write(block.data(), qint64(block.size()));
        else
            out << QString::fromUtf8(block.data(), qsizetype(block.size()));
    });
    for (size_t start = 0;;) {
        annotateText(part, annotator);
        writer.add(part, start);
        start = end;
        if (start >= text.size())
            break;
        end = partEnd(text, start + kPart, *tables);
        part = cutText(text.substr(start, end - start), *tables);
    }
    writer.finish();
    return 0;
}
