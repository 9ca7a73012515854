#include "ocr.h"

#include "ocrimage.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <clocale>
#include <cmath>
#include <memory>
#include <mutex>
#include <omp.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

namespace {

constexpr const char *kLanguage = "chi_sim";

// The folder that holds chi_sim.traineddata, or empty.
QString modelFolder()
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
    for (const QString &f : folders)
        if (QFileInfo(f + QStringLiteral("/chi_sim.traineddata")).isFile())
            return QDir::cleanPath(f);
    return {};
}

bool isCjk(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x4E00 && u <= 0x9FFF) || (u >= 0x3400 && u <= 0x4DBF) || (u >= 0x3000 && u <= 0x303F)
           || (u >= 0xFF00 && u <= 0xFFEF) || c.isSurrogate();
}

QString fromTesseract(char *text)
{
    const QString s = QString::fromUtf8(text).trimmed();
    delete[] text;
    return s;
}

QRect boxOf(const tesseract::PageIterator &it, tesseract::PageIteratorLevel level, const PreparedImage &p)
{
    int l = 0, t = 0, r = 0, b = 0;
    if (!it.BoundingBox(level, &l, &t, &r, &b))
        return {};
    const auto back = [&](int v) { return int(std::lround((v - p.margin) / p.scale)); };
    return QRect(QPoint(back(l), back(t)), QPoint(back(r) - 1, back(b) - 1));
}

int percent(float confidence)
{
    return std::clamp(int(std::lround(confidence)), 0, 100);
}

struct Engine {
    std::mutex lock;
    std::unique_ptr<tesseract::TessBaseAPI> api;
    QString error;
};

Engine &engine()
{
    static Engine e;
    return e;
}

// Starts the engine once; false with engine().error set when it cannot.
bool started(Engine &e)
{
    if (e.api || !e.error.isEmpty())
        return bool(e.api);
    const QString folder = modelFolder();
    if (folder.isEmpty()) {
        e.error = ocrUnavailable();
        return false;
    }
    auto api = std::make_unique<tesseract::TessBaseAPI>();
    // The models' numbers are read in the C locale.
    const std::string numeric = std::setlocale(LC_NUMERIC, nullptr);
    std::setlocale(LC_NUMERIC, "C");
    const int failed = api->Init(folder.toLocal8Bit().constData(), kLanguage, tesseract::OEM_LSTM_ONLY);
    std::setlocale(LC_NUMERIC, numeric.c_str());
    if (failed) {
        e.error = QStringLiteral("OCR is off: Tesseract could not load its simplified Chinese model from %1 "
                                 "(reinstall the package %2)")
                      .arg(folder, QLatin1String(kOcrModelPackage));
        return false;
    }
    // Tesseract asks for four threads whatever the machine; on two busy
    // cores their spinning costs more than they gain, so the OpenMP runtime
    // is let give fewer by the load.
    omp_set_dynamic(1);
    api->SetVariable("preserve_interword_spaces", "1");
    api->SetVariable("debug_file", "/dev/null");
    e.api = std::move(api);
    return true;
}

} // namespace

QString ocrUnavailable()
{
    if (!modelFolder().isEmpty())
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

namespace {

// A line is doubtful below this confidence, or with a character below the
// next (Tesseract's line confidence catches misreadings that its
// characters' do not).
constexpr int kDoubtfulLine = 90;
constexpr int kDoubtfulChar = 85;
// A doubtful line is read again with its text scaled to this height.
constexpr int kRetryTextHeight = 22;

// The lines Tesseract reads in `p` in `mode`, their boxes in the original
// picture's pixels (shifted by `offset`, where `p` was cut from).
std::vector<OcrLine> readPrepared(tesseract::TessBaseAPI &api, const PreparedImage &p, tesseract::PageSegMode mode,
                                  QPoint offset)
{
    std::vector<OcrLine> lines;
    api.SetPageSegMode(mode);
    const QImage &g = p.grey;
    api.SetImage(g.constBits(), g.width(), g.height(), 1, int(g.bytesPerLine()));
    // Screen text; the estimate Tesseract would make says so on the terminal.
    api.SetSourceResolution(int(std::lround(96 * p.scale)));
    if (api.Recognize(nullptr) != 0) {
        api.Clear();
        return lines;
    }
    std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
    if (it) {
        it->Begin();
        do {
            if (it->Empty(tesseract::RIL_SYMBOL))
                continue;
            if (it->IsAtBeginningOf(tesseract::RIL_TEXTLINE) || lines.empty()) {
                OcrLine line;
                line.text = withoutSpacesBetweenHanzi(fromTesseract(it->GetUTF8Text(tesseract::RIL_TEXTLINE)));
                line.box = boxOf(*it, tesseract::RIL_TEXTLINE, p).translated(offset);
                line.confidence = percent(it->Confidence(tesseract::RIL_TEXTLINE));
                lines.push_back(std::move(line));
            }
            OcrChar c;
            c.text = fromTesseract(it->GetUTF8Text(tesseract::RIL_SYMBOL));
            c.box = boxOf(*it, tesseract::RIL_SYMBOL, p).translated(offset);
            c.confidence = percent(it->Confidence(tesseract::RIL_SYMBOL));
            if (!c.text.isEmpty())
                lines.back().chars.push_back(std::move(c));
        } while (it->Next(tesseract::RIL_SYMBOL));
    }
    api.Clear();
    std::erase_if(lines, [](const OcrLine &l) { return l.text.isEmpty(); });
    return lines;
}

int leastConfidence(const OcrLine &line)
{
    int least = 100;
    for (const OcrChar &c : line.chars)
        least = std::min(least, c.confidence);
    return least;
}

} // namespace

OcrResult recognizeText(const QImage &image)
{
    OcrResult result;
    const PreparedImage prepared = prepareForOcr(image);
    Engine &e = engine();
    std::lock_guard guard(e.lock);
    if (!started(e)) {
        result.error = e.error;
        return result;
    }
    if (prepared.blank())
        return result;
    tesseract::TessBaseAPI &api = *e.api;
    result.lines = readPrepared(api, prepared, tesseract::PSM_AUTO, {});
    // Scaling up small text blurs thin strokes (Ming, Song), and which
    // scale reads a line best varies: a line with doubtful characters is
    // read again at another, and the likelier reading kept.
    for (OcrLine &line : result.lines) {
        if (line.confidence >= kDoubtfulLine && leastConfidence(line) >= kDoubtfulChar)
            continue;
        const int pad = std::max(2, line.box.height() / 3);
        const QRect around = line.box.adjusted(-pad, -pad, pad, pad) & image.rect();
        const PreparedImage again = prepareForOcr(image.copy(around), kRetryTextHeight);
        if (again.blank())
            continue;
        std::vector<OcrLine> other = readPrepared(api, again, tesseract::PSM_SINGLE_LINE, around.topLeft());
        if (other.size() == 1 && other[0].confidence > line.confidence)
            line = std::move(other[0]);
    }
    return result;
}
