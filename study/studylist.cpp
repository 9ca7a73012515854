#include "studylist.h"

#include "errors.h"
#include "studyadd.h"
#include "studytime.h"

#include <QDateTime>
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

QString StudyList::add(const QString &text)
{
    try {
        const AddReport r = addToStudy(m_store, {text}, m_lexicon, now());
        if (!r.added.isEmpty()) {
            emit changed();
            return QStringLiteral("%1 added to the study list").arg(r.added.first());
        }
        if (!r.present.isEmpty())
            return QStringLiteral("%1 is already in the study list").arg(r.present.first());
        return unknownReason(text) + QStringLiteral("; not added to the study list");
    } catch (const DataError &e) {
        return e.message();
    }
}

int StudyList::dueCount(QString *why)
{
    try {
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
    m_version = version();
    m_follow->start();
}
