#include "recognizer.h"

#include "lookup_index.h"
#include "tables.h"

#include <QFile>
#include <cmath>
#include <zinnia.h>

QString Recognizer::defaultModelPath()
{
    // A path for tests and installs elsewhere; the Debian package's otherwise.
    const QString env = qEnvironmentVariable("TAVREL_HANDWRITING_MODEL");
    return env.isEmpty() ? QStringLiteral("/usr/share/tegaki/models/zinnia/handwriting-zh_CN.model") : env;
}

Recognizer::Recognizer(const QString &modelPath) : m_path(modelPath) {}

Recognizer::~Recognizer() = default;

bool Recognizer::load()
{
    if (m_tried)
        return loaded();
    m_tried = true;
    if (!QFile::exists(m_path)) {
        m_error = QStringLiteral("Handwriting model not found: %1").arg(m_path);
        return false;
    }
    std::unique_ptr<zinnia::Recognizer> model(zinnia::Recognizer::create());
    if (!model || !model->open(QFile::encodeName(m_path).constData())) {
        m_error = QStringLiteral("Handwriting model %1 cannot be read: %2")
                      .arg(m_path, model ? QString::fromLocal8Bit(model->what()) : QStringLiteral("no recognizer"));
        return false;
    }
    m_model = std::move(model);
    return true;
}

std::vector<Candidate> Recognizer::classify(const Ink &ink, int count)
{
    std::vector<Candidate> out;
    if (count <= 0 || ink.width <= 0 || ink.height <= 0 || !load())
        return out;
    // The model works on whole numbers; a small box would lose its detail.
    const double scale = std::max(1.0, 1000.0 / std::max(ink.width, ink.height));
    std::unique_ptr<zinnia::Character> ch(zinnia::Character::create());
    ch->set_width(size_t(std::lround(ink.width * scale)));
    ch->set_height(size_t(std::lround(ink.height * scale)));
    size_t id = 0;
    for (const auto &stroke : ink.strokes) {
        if (stroke.empty())
            continue;
        for (const QPointF &p : stroke)
            ch->add(id, int(std::lround(p.x() * scale)), int(std::lround(p.y() * scale)));
        ++id;
    }
    if (id == 0)
        return out;
    std::unique_ptr<zinnia::Result> result(m_model->classify(*ch, size_t(count)));
    if (!result)
        return out;
    for (size_t i = 0; i < result->size(); ++i)
        out.push_back({QString::fromUtf8(result->value(i)), double(result->score(i))});
    return out;
}

Recognizer &sharedRecognizer()
{
    static Recognizer r;
    return r;
}

void rerankCandidates(std::vector<Candidate> &cands, int drawnStrokes,
                      const std::function<int(const QString &)> &strokesOf, int keep)
{
    // Tuned on the benchmark's medians; the model's scores lie about
    // between -1 and 1.
    constexpr double kPerStroke = 0.2;
    constexpr int kMostStrokes = 2;
    std::vector<std::pair<double, size_t>> keyed;
    for (size_t i = 0; i < cands.size(); ++i) {
        const int strokes = strokesOf(cands[i].glyph);
        const int off = strokes > 0 ? std::min(kMostStrokes, std::abs(strokes - drawnStrokes)) : 0;
        keyed.push_back({cands[i].score - kPerStroke * off, i});
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto &x, const auto &y) { return x.first > y.first; });
    std::vector<Candidate> out;
    for (size_t k = 0; k < keyed.size() && int(k) < keep; ++k)
        out.push_back(cands[keyed[k].second]);
    cands = std::move(out);
}

std::vector<Candidate> recognizeInk(const Ink &ink, int count)
{
    std::vector<Candidate> cands = sharedRecognizer().classify(ink, std::max(count, kRecognizerWidth));
    const auto strokesOf = [](const QString &g) {
        const int row = lastRowWithGlyph(g);
        return row ? gbDatabase[row].totalstrokes.toInt() : 0;
    };
    int drawn = 0;
    for (const auto &s : ink.strokes)
        drawn += !s.empty();
    rerankCandidates(cands, drawn, strokesOf, count);
    return cands;
}
