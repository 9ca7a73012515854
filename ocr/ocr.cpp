#include "ocrmodule.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QStringList>

namespace {

struct Module {
    RecognizeTextEntry recognize = nullptr;
    QString error;
};

// Beside the program, where it is installed, then where it was built (the
// tests and benchmarks run from folders of their own).
Module load()
{
    Module m;
    const QDir program(QCoreApplication::applicationDirPath());
    QStringList tried;
    for (const QString &dir : {program.path(), program.filePath(QStringLiteral(TAVREL_MODULE_DIR)),
                               QStringLiteral(TAVREL_OCR_BUILD_DIR)}) {
        QLibrary module(QDir(dir).filePath(QLatin1String(kOcrModule)));
        if ((m.recognize = reinterpret_cast<RecognizeTextEntry>(module.resolve(kRecognizeTextEntry))))
            return m; // it stays loaded for the rest of the run
        tried.append(module.errorString());
    }
    m.error = QStringLiteral("OCR is off: its module %1 could not be loaded (%2); reinstall Tavrel")
                  .arg(QLatin1String(kOcrModule), tried.join(QStringLiteral("; ")));
    return m;
}

} // namespace

OcrResult recognizeText(const QImage &image)
{
    static const Module module = load();
    OcrResult result;
    if (module.recognize)
        module.recognize(image, &result);
    else
        result.error = module.error;
    return result;
}
