/*
 * Wraps one StudyStore with a clock and a lexicon that tests can replace. add and addFromText look
 * texts up through addToStudy, emit changed() when something was added, and turn the report or a
 * DataError into one status sentence. follow polls the store's data version on a timer and emits
 * changed() when it moves. The lexicon given to addToStudy is wrapped so that each item found
 * carries the sentence it was read in.
 */
#include "studylist.h"

#include "errors.h"
#include "studyadd.h"
#include "studytime.h"

#include <QDateTime>
#include <QHash>
#include <QTimer>

StudyList::StudyList(const QString &path, QObject *parent)
    : QObject(parent)
    , m_store(path)
    , m_clock([] { return QDateTime::currentSecsSinceEpoch(); })
    , m_lexicon(dictionaryItem)
{
}

std::int64_t StudyList::startOfToday() const
{
    return startOfLocalDay(now());
}

namespace {

// The dictionary's item, with the sentence it was read in.
Lexicon withSentences(const Lexicon &lexicon, const QHash<QString, QString> &sentences)
{
    // The hash is copied into the returned function, but the lexicon is only referred to. The
    // result must therefore not outlive it; both callers use it only within one addToStudy call.
    return [&lexicon, sentences](const QString &text) {
        std::optional<StudyItem> item = lexicon(text);
        if (item)
            item->sentence = sentences.value(text);
        return item;
    };
}

} // namespace

QString StudyList::addFromText(const std::vector<std::pair<QString, QString>> &wordsAndSentences, int *added)
{
    if (added)
        *added = 0;
    QStringList texts;
    QHash<QString, QString> sentences;
    for (const auto &[text, sentence] : wordsAndSentences) {
        texts.append(text);
        // A word given twice keeps its last sentence here, while texts holds both; addToStudy
        // drops the repeat.
        sentences.insert(text, sentence);
    }
    try {
        AddReport r;
        {
            // The braces close the step group before changed() is emitted. A batch of the whole
            // list's size (at least 1, for an empty list) makes every text one transaction inside
            // that step.
            StudyStore::StepGroup step(m_store, QStringLiteral("import"), QStringLiteral("the words of the text"));
            r = addToStudy(m_store, texts, withSentences(m_lexicon, sentences), now(), 0, {},
                           std::max<int>(1, int(texts.size())));
        }
        if (added)
            *added = int(r.added.size());
        if (!r.added.isEmpty())
            emit changed();
        // For example, 3 added, 2 present and one unknown read "3 words added to the study list; 2
        // already in it; not known to the dictionary: …". With none added it still begins "0 words
        // added".
        QString said = r.added.size() == 1 ? QStringLiteral("1 word added to the study list")
                                           : QStringLiteral("%1 words added to the study list").arg(r.added.size());
        if (!r.present.isEmpty())
            said += QStringLiteral("; %1 already in it").arg(r.present.size());
        if (!r.unknown.isEmpty())
            said += QStringLiteral("; not known to the dictionary: %1").arg(r.unknown.join(QStringLiteral(", ")));
        return said;
    } catch (const DataError &e) {
        return e.message();
    }
}

QString StudyList::add(const QString &text, const QString &sentence)
{
    try {
        const AddReport r = addToStudy(m_store, {text}, withSentences(m_lexicon, {{text, sentence}}), now());
        if (!r.added.isEmpty()) {
            emit changed();
            return QStringLiteral("%1 added to the study list").arg(r.added.first());
        }
        if (!r.present.isEmpty())
            return QStringLiteral("%1 is already in the study list").arg(r.present.first());
        // Neither added nor present means the lexicon had no item for the text; unknownReason
        // supplies why.
        return unknownReason(text) + QStringLiteral("; not added to the study list");
    } catch (const DataError &e) {
        return e.message();
    }
}

int StudyList::dueCount(QString *why)
{
    try {
        // A store that cannot be read counts 0 due, with its message passed back through why.
        return m_store.counts(now(), startOfToday()).due();
    } catch (const DataError &e) {
        if (why)
            *why = e.message();
        return 0;
    }
}

void StudyList::follow(bool on)
{
    if (!on) {
        if (m_follow)
            m_follow->stop();
        return;
    }
    // A list that cannot be read is asked again at the next look: its
    // message is the window's to show.
    auto version = [this] {
        try {
            return m_store.dataVersion();
        } catch (const DataError &) {
            return m_version;
        }
    };
    // The timer is made once and owned by this object; later calls reuse it.
    if (!m_follow) {
        m_follow = new QTimer(this);
        m_follow->setInterval(kFollowInterval);
        connect(m_follow, &QTimer::timeout, this, [this, version] {
            const qint64 v = version();
            if (v != m_version) {
                m_version = v;
                emit changed();
            }
        });
    }
    // Taken afresh on each start, so changes made while following was off do not emit on the first
    // tick.
    m_version = version();
    m_follow->start();
}
