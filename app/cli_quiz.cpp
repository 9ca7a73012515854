// tavrel --quiz CHAR --strokes FILE: a drawing of one character judged
// stroke by stroke, as the writing quiz judges it.
#include "cli_commands.h"

#include "drawing.h"
#include "errors.h"
#include "strokematch.h"
#include "strokes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

int cliQuiz(const QString &character, const QString &file, bool json, QTextStream &out, QTextStream &err)
{
    // Counts code points, so a character outside the BMP is still one; "学习" is refused with 2.
    const QList<uint> code = character.toUcs4();
    if (code.size() != 1) {
        err << "tavrel: --quiz takes one character, not " << quoted(character) << "\nTry 'tavrel --help'.\n";
        return 2;
    }
    // The label for messages about the drawing.
    const QString name = file == u"-" ? QStringLiteral("standard input") : file;
    QString why;
    // A drawing that cannot be read gives 2 with readDrawing's reason, before the stroke data is
    // touched.
    const std::optional<quiz::Drawing> drawing = quiz::readDrawing(file, why);
    if (!drawing) {
        err << name << ": " << why << '\n';
        return 2;
    }
    // Checked before any glyph is asked for; data.error() says why it is missing.
    StrokeData &data = strokeData();
    if (!data.available()) {
        err << "tavrel: " << data.error() << '\n';
        return 2;
    }
    const std::optional<StrokeGlyph> glyph = data.glyph(char32_t(code.front()));
    if (!glyph) {
        // For example, 0x5B66 gives "5B66", and 0x41 is padded to "0041".
        const QString hex = QString::number(code.front(), 16).toUpper().rightJustified(4, u'0');
        err << "tavrel: no stroke data for " << character << " (U+" << hex << ") in " << data.path() << '\n';
        return 2;
    }

    // The quiz holds the progress: each submit is judged against the next stroke due, and next()
    // counts the strokes written.
    quiz::WritingQuiz q(*glyph);
    QJsonArray list;
    bool inOrder = true;
    int rejected = 0;
    // Every drawn stroke is submitted, even after a rejection. inOrder turns false at the first
    // rejection and stays false.
    for (size_t i = 0; i < drawing->size(); ++i) {
        const quiz::Verdict v = q.submit((*drawing)[i]);
        inOrder = inOrder && v.accepted;
        rejected += v.accepted ? 0 : 1;
        if (json) {
            // Stroke numbers are 1-based. expected is 0 when no stroke was still due, that is when
            // expected equals strokeCount.
            list.append(QJsonObject{{QStringLiteral("accepted"), v.accepted},
                                    {QStringLiteral("matched"), v.matched + 1},
                                    {QStringLiteral("expected"), v.expected < q.strokeCount() ? v.expected + 1 : 0},
                                    {QStringLiteral("reason"), quiz::reasonCode(v.reason)}});
            continue;
        }
        out << "stroke " << i + 1 << ": ";
        if (v.accepted)
            out << "accepted as stroke " << v.matched + 1 << '\n';
        else
            out << "rejected, " << quiz::reasonCode(v.reason) << ": "
                << quiz::reasonText(v.reason, v.expected, v.matched) << '\n';
    }
    // Read after all strokes are submitted. A drawing with every stroke accepted but some left
    // unwritten is in order yet not complete.
    const bool complete = q.done();
    if (json) {
        out << QJsonDocument(QJsonObject{{QStringLiteral("char"), character},
                                         {QStringLiteral("inOrder"), inOrder},
                                         {QStringLiteral("complete"), complete},
                                         {QStringLiteral("written"), q.next()},
                                         {QStringLiteral("strokeCount"), q.strokeCount()},
                                         {QStringLiteral("strokes"), list}})
                   .toJson(QJsonDocument::Compact)
            << '\n';
    } else if (inOrder && complete && q.strokeCount() == 1) {
        out << "the stroke of " << character << " written\n";
    } else if (inOrder && complete) {
        out << "all " << q.strokeCount() << " strokes of " << character << " written in order\n";
    } else {
        // next() gives the strokes accepted so far; rejected counts the drawn strokes that were
        // refused.
        out << q.next() << " of " << q.strokeCount() << " strokes of " << character << " written; "
            << rejected << " drawn " << (rejected == 1 ? "stroke" : "strokes") << " rejected\n";
    }
    // 0 only when no stroke was rejected and every stroke was written.
    return inOrder && complete ? 0 : 1;
}
