#include "ocrtext.h"

OcrText ocrText(const OcrResult &result, int threshold)
{
    OcrText out;
    for (const OcrLine &line : result.lines) {
        if (out.lines > 0)
            out.text += u'\n';
        const qsizetype start = out.text.size();
        out.text += line.text;
        ++out.lines;
        // The line's text is its characters in order, with the spaces
        // between Latin words: each is found after the one before, past
        // blanks only (one that is not there is passed over).
        qsizetype at = 0;
        for (const OcrChar &c : line.chars) {
            const qsizetype found = line.text.indexOf(c.text, at);
            if (found < 0 || !line.text.mid(at, found - at).trimmed().isEmpty())
                continue;
            at = found + c.text.size();
            if (c.confidence < threshold)
                out.doubtful.push_back({start + found, c.text.size(), c.confidence});
        }
    }
    return out;
}
