/*
 * Finds Tesseract's simplified Chinese model, explains when it is missing, and removes the spaces
 * the recogniser puts between CJK characters. TESSDATA_PREFIX is read on each call, so a change to
 * it is seen on the next one.
 */
#include "ocrmodule.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace {

// The CJK Unified Ideographs and Extension A blocks, CJK symbols and punctuation, halfwidth and
// fullwidth forms, and any surrogate, which covers every character beyond the Basic Multilingual
// Plane.
bool isCjk(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x4E00 && u <= 0x9FFF) || (u >= 0x3400 && u <= 0x4DBF) || (u >= 0x3000 && u <= 0x303F)
           || (u >= 0xFF00 && u <= 0xFFEF) || c.isSurrogate();
}

} // namespace

QString ocrModelFolder()
{
    QStringList folders;
    const QByteArray prefix = qgetenv("TESSDATA_PREFIX");
    if (!prefix.isEmpty()) {
        // Tesseract takes it as the folder of the models or as its parent.
        folders << QString::fromLocal8Bit(prefix) << QString::fromLocal8Bit(prefix) + QStringLiteral("/tessdata");
    } else {
        folders << QStringLiteral("/usr/share/tesseract-ocr/5/tessdata")
                << QStringLiteral("/usr/share/tesseract-ocr/4.00/tessdata")
                << QStringLiteral("/usr/share/tessdata") << QStringLiteral("/usr/local/share/tessdata");
    }
    // The first folder in the list that holds the model wins.
    for (const QString &f : folders)
        if (QFileInfo(f + QStringLiteral("/chi_sim.traineddata")).isFile())
            return QDir::cleanPath(f);
    return {};
}

QString ocrUnavailable()
{
    if (!ocrModelFolder().isEmpty())
        return {};
    const QByteArray prefix = qgetenv("TESSDATA_PREFIX");
    return QStringLiteral("OCR is off: Tesseract's simplified Chinese model (chi_sim.traineddata) is not installed%1; "
                          "install the package %2")
        .arg(prefix.isEmpty() ? QString()
                              : QStringLiteral(" in %1 (TESSDATA_PREFIX)").arg(QString::fromLocal8Bit(prefix)),
             QLatin1String(kOcrModelPackage));
}

QString withoutSpacesBetweenHanzi(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A run of spaces is dropped only between two CJK characters. "学 生" becomes "学生", while "学
        // a" and leading spaces stay. Setting i = j − 1 puts the loop on the character after the
        // run.
        if (text[i] == u' ' && !out.isEmpty() && isCjk(out.back())) {
            qsizetype j = i;
            while (j < text.size() && text[j] == u' ')
                ++j;
            if (j < text.size() && isCjk(text[j])) {
                i = j - 1;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}
