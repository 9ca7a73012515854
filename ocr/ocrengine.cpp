#include "ocrimage.h"
#include "ocrmodule.h"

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
    const QString folder = ocrModelFolder();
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

// The module's entry (ocrmodule.h); the result is filled in place, as a
// C++ type is not returned across extern "C".
extern "C" Q_DECL_EXPORT void tavrelRecognizeText(const QImage &image, OcrResult *out)
{
    OcrResult &result = *out;
    const PreparedImage prepared = prepareForOcr(image);
    Engine &e = engine();
    std::lock_guard guard(e.lock);
    if (!started(e)) {
        result.error = e.error;
        return;
    }
    if (prepared.blank())
        return;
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
}
