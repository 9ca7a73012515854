// tavrel --recognize FILE: one drawn character as JSON in, the best
// candidates out.
#include "cli_commands.h"

#include "errors.h"
#include "gbdatabase.h"
#include "paths.h"
#include "recognizer.h"
#include "tables.h"
#include "wline.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>
#include <optional>

namespace {

// {"width": W, "height": H, "strokes": [[[x, y], ...], ...]}; nullopt with
// `why` set when the text is not of that shape.
std::optional<Ink> parseInk(const QByteArray &text, QString &why)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError) {
        why = QStringLiteral("not JSON (%1 at byte %2)").arg(error.errorString()).arg(error.offset);
        return std::nullopt;
    }
    const QJsonObject o = doc.object();
    Ink ink;
    ink.width = o.value(u"width").toDouble(0);
    ink.height = o.value(u"height").toDouble(0);
    if (!doc.isObject() || ink.width <= 0 || ink.height <= 0) {
        why = QStringLiteral("needs a positive \"width\" and \"height\"");
        return std::nullopt;
    }
    if (!o.value(u"strokes").isArray()) {
        why = QStringLiteral("needs \"strokes\", a list of strokes");
        return std::nullopt;
    }
    const QJsonArray strokes = o.value(u"strokes").toArray();
    for (qsizetype s = 0; s < strokes.size(); ++s) {
        std::vector<QPointF> stroke;
        const QJsonArray points = strokes.at(s).toArray();
        for (const QJsonValue &v : points) {
            const QJsonArray xy = v.toArray();
            if (xy.size() != 2 || !xy.at(0).isDouble() || !xy.at(1).isDouble()) {
                why = QStringLiteral("stroke %1 holds a point that is not [x, y]").arg(s + 1);
                return std::nullopt;
            }
            stroke.emplace_back(xy.at(0).toDouble(), xy.at(1).toDouble());
        }
        if (!strokes.at(s).isArray() || stroke.empty()) {
            why = QStringLiteral("stroke %1 is not a list of points").arg(s + 1);
            return std::nullopt;
        }
        ink.strokes.push_back(std::move(stroke));
    }
    return ink;
}

} // namespace

int cliRecognize(const QString &file, bool json, QTextStream &out, QTextStream &err)
{
    const QString name = file == u"-" ? QStringLiteral("standard input") : file;
    QFile in;
    const bool opened = file == u"-" ? in.open(stdin, QIODevice::ReadOnly) : (in.setFileName(file), in.open(QIODevice::ReadOnly));
    if (!opened) {
        err << name << ": cannot read (" << in.errorString() << ")\n";
        return 2;
    }
    // One drawn character is a few kilobytes; /dev/zero or a wrong file
    // must not fill the memory.
    constexpr qint64 kMostBytes = 4 << 20;
    const QByteArray bytes = in.read(kMostBytes + 1);
    if (bytes.size() > kMostBytes) {
        err << name << ": more than 4 MB, not one drawn character\n";
        return 2;
    }
    QString why;
    const std::optional<Ink> ink = parseInk(bytes, why);
    if (!ink) {
        err << name << ": " << why << '\n';
        return 2;
    }
    Recognizer &rec = sharedRecognizer();
    if (!rec.load()) {
        err << rec.error() << '\n';
        return 2;
    }
    // The stroke counts that order the candidates as the pad does come from
    // the database; without it the model's own order stands.
    if (gbDatabase[1].gbUCGlyph.isEmpty()) {
        try {
            ByteFile f;
            f.open(paths::gbData);
            commitGbDatabase(readGbDatabase(f, paths::gbSort, true));
        } catch (const DataError &) {
        }
    }
    const std::vector<Candidate> cands = recognizeInk(*ink);
    if (json) {
        QJsonArray list;
        for (const Candidate &c : cands)
            list.append(QJsonObject{{QStringLiteral("char"), c.glyph}, {QStringLiteral("score"), c.score}});
        out << QJsonDocument(list).toJson(QJsonDocument::Compact) << '\n';
    } else {
        for (const Candidate &c : cands)
            out << c.glyph << '\n';
    }
    if (cands.empty())
        err << name << ": no strokes to recognize\n";
    return cands.empty() ? 1 : 0;
}
