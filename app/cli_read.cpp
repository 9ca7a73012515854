// tavrel --read FILE: a text word by word, with the reading and meaning of
// each word.
#include "cli_commands.h"

#include "annotate.h"
#include "errors.h"
#include "hugepages.h"
#include "loadtables.h"
#include "textinput.h"
#include "words.h"

#include <QFile>
#include <QIODevice>
#include <QTextStream>
#include <cstdio>
#include <unistd.h>
#include <string>
#include <future>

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

} // namespace

std::string readOutput(const ReadText &read, const Annotator &annotator, bool json)
{
    std::string out;
    // Pages reserved and never written cost nothing: room for long glosses.
    out.reserve(read.text.size() * 4 + read.segments.size() * (json ? 160 : 120) + 16);
    adviseHugePages(out.data(), out.capacity()); // megabytes: one fault for each 2 MB
    // Each word's reading and meaning, escaped once.
    std::vector<std::string> pinyin, english;
    const std::u32string_view text = read.text;
    if (json)
        out += '[';
    for (size_t k = 0; k < read.segments.size(); ++k) {
        const Segment &s = read.segments[k];
        const int w = read.words[k];
        if (w >= 0 && size_t(w) >= pinyin.size()) {
            pinyin.resize(size_t(w) + 1);
            english.resize(size_t(w) + 1);
        }
        if (w >= 0 && pinyin[size_t(w)].empty()) {
            const Annotation &a = annotator.word(w).annotation;
            pinyin[size_t(w)] = '"' + escaped(a.pinyin, json) + '"';
            english[size_t(w)] = '"' + escaped(a.english, json) + '"';
        }
        if (json) {
            out += k ? ",\n{\"text\":\"" : "{\"text\":\"";
            appendEscaped(out, text.substr(s.start, s.length), true);
            out += "\",\"start\":";
            out += std::to_string(s.start);
            if (w >= 0) {
                out += ",\"pinyin\":";
                out += pinyin[size_t(w)];
                out += ",\"english\":";
                out += english[size_t(w)];
                out += '}';
            } else {
                out += ",\"pinyin\":\"\",\"english\":\"\"}";
            }
        } else {
            appendEscaped(out, text.substr(s.start, s.length), false);
            out += '\t';
            if (w >= 0) {
                const std::string &p = pinyin[size_t(w)], &e = english[size_t(w)];
                out.append(p, 1, p.size() - 2);
                out += '\t';
                out.append(e, 1, e.size() - 2);
            } else {
                out += '\t';
            }
            out += '\n';
        }
    }
    if (json)
        out += "]\n";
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
        text = decodeText(file == u"-" ? readStandardInput() : readTextFile(file));
    } catch (const DataError &e) {
        err << "tavrel: " << e.message() << '\n';
        return 2;
    }
    const auto tables = segmentation.get();
    if (!tables) {
        err << "tavrel: " << segmentTablesError() << '\n';
        return 2;
    }
    if (const QString rules = readingRulesError(); !rules.isEmpty())
        err << "tavrel: " << rules << '\n';
    ReadText read = cutText(std::move(text), *tables);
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
    annotateText(read, annotator);
    const std::string bytes = readOutput(read, annotator, json);
    // Straight to the terminal's file where there is one: the output of a
    // long text is megabytes.
    out.flush();
    auto *device = qobject_cast<QFile *>(out.device());
    if (device && device->handle() == STDOUT_FILENO)
        std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    else if (out.device())
        out.device()->write(bytes.data(), qint64(bytes.size()));
    else
        out << QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    return 0;
}
