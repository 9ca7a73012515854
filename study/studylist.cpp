#include "studylist.h"

#include "errors.h"
#include "studyadd.h"
#include "studytime.h"

#include <QDateTime>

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
