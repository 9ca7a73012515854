#include "studystats.h"

#include "studystore.h"

#include <QDateTime>
#include <QJsonArray>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <limits>

namespace {

std::int64_t startOf(QDate date)
{
    return date.startOfDay().toSecsSinceEpoch();
}

// The days as a table of the statement: VALUES (i, from, until), ...
QString dayTable(int rows, std::vector<std::int64_t> &values,
                 const std::function<std::pair<std::int64_t, std::int64_t>(int)> &range)
{
    QStringList parts;
    for (int i = 0; i < rows; ++i) {
        const auto [from, until] = range(i);
        values.insert(values.end(), {i, from, until});
        parts.append(QStringLiteral("(?, ?, ?)"));
    }
    return QStringLiteral("VALUES ") + parts.join(QStringLiteral(", "));
}

// A same-day return, as StudyItem::returnsSameDay() says.
const char *const kLearning = "due < last_review + scheduled_days * 86400";

QString percent(double share)
{
    return QString::number(share * 100, 'f', 1) + u'%';
}

} // namespace

std::optional<double> StudyStats::retention() const
{
    if (retentionReviews == 0)
        return std::nullopt;
    return double(remembered) / retentionReviews;
}

StudyStats studyStats(StudyStore &store, std::int64_t now)
{
    StudyStats s;
    const QDate today = QDateTime::fromSecsSinceEpoch(now).date();
    const QDate first = today.addDays(1 - kStatsDays);
    for (int i = 0; i < kStatsDays; ++i) {
        s.reviewsPerDay.push_back({first.addDays(i)});
        s.duePerDay.push_back({today.addDays(i)});
    }
    // Each part of the statement gives rows of (part, day, figures...):
    // one statement reads one state of the list, so the figures agree.
    std::vector<std::int64_t> values;
    const QString past = dayTable(kStatsDays, values, [&](int i) {
        const QDate d = first.addDays(i);
        return std::pair(startOf(d), std::min(startOf(d.addDays(1)), now + 1));
    });
    const QString ahead = dayTable(kStatsDays, values, [&](int i) {
        const QDate d = today.addDays(i);
        return std::pair(i == 0 ? std::numeric_limits<std::int64_t>::min() : startOf(d), startOf(d.addDays(1)));
    });
    values.insert(values.end(), {startOf(first), now, now, now});
    // Counted on the indexes wherever they can be: the grades of a day on
    // reviews (at), its first grades on items (first_review), the states on
    // items (state, due) and the same-day returns' own index. Only the
    // retention reads the reviews of the window themselves.
    const QString sql =
        QStringLiteral(
            "WITH past(i, lo, hi) AS (%1), ahead(i, lo, hi) AS (%2) "
            "SELECT 0, i, (SELECT count(*) FROM reviews WHERE at >= lo AND at < hi),"
            " (SELECT count(*) FROM items WHERE first_review >= lo AND first_review < hi), 0, 0 FROM past "
            "UNION ALL SELECT 1, i, (SELECT count(*) FROM items WHERE state = 1 AND due >= lo AND due < hi), 0, 0, 0 "
            " FROM ahead "
            "UNION ALL SELECT 2, 0, count(*), sum(grade <> 1), 0, 0 FROM reviews WHERE kind = 1 AND at >= ? AND at <= ? "
            "UNION ALL SELECT 3, (SELECT count(*) FROM items), (SELECT count(*) FROM items WHERE state = 0),"
            " (SELECT count(*) FROM items WHERE %3), (SELECT count(*) FROM items WHERE state = 1 AND due <= ?),"
            " (SELECT count(*) FROM items WHERE due <= ? AND %3)")
            .arg(past, ahead, QLatin1String(kLearning));
    for (const std::vector<std::int64_t> &row : store.select(sql, values)) {
        const auto day = size_t(std::clamp<std::int64_t>(row[1], 0, kStatsDays - 1));
        switch (row[0]) {
        case 0:
            s.reviewsPerDay[day].reviews = int(row[2] - row[3]);
            s.reviewsPerDay[day].newItems = int(row[3]);
            break;
        case 1:
            s.duePerDay[day].due = int(row[2]);
            break;
        case 2:
            s.retentionReviews = int(row[2]);
            s.remembered = int(row[3]);
            break;
        default: {
            // Graded items due now, less the returns among them.
            StudyTotals &t = s.totals;
            t = {int(row[1]), int(row[2]), int(row[3]), int(row[4] - row[5]), 0};
            t.notDue = t.items - t.newItems - t.learning - t.due;
        }
        }
    }
    return s;
}

QJsonObject statsJson(const StudyStats &s)
{
    QJsonArray reviews, due;
    for (const ReviewDay &d : s.reviewsPerDay)
        reviews.append(QJsonObject{{QStringLiteral("date"), d.date.toString(Qt::ISODate)},
                                   {QStringLiteral("reviews"), d.reviews},
                                   {QStringLiteral("new"), d.newItems}});
    for (const DueDay &d : s.duePerDay)
        due.append(QJsonObject{{QStringLiteral("date"), d.date.toString(Qt::ISODate)}, {QStringLiteral("due"), d.due}});
    const std::optional<double> rate = s.retention();
    const StudyTotals &t = s.totals;
    return QJsonObject{
        {QStringLiteral("retention"),
         QJsonObject{{QStringLiteral("rate"), rate ? QJsonValue(*rate) : QJsonValue(QJsonValue::Null)},
                     {QStringLiteral("reviews"), s.retentionReviews},
                     {QStringLiteral("remembered"), s.remembered}}},
        {QStringLiteral("reviewsPerDay"), reviews},
        {QStringLiteral("duePerDay"), due},
        {QStringLiteral("totals"), QJsonObject{{QStringLiteral("items"), t.items},
                                               {QStringLiteral("new"), t.newItems},
                                               {QStringLiteral("learning"), t.learning},
                                               {QStringLiteral("due"), t.due},
                                               {QStringLiteral("notDue"), t.notDue}}}};
}

QString retentionText(const StudyStats &s)
{
    const QString over = QStringLiteral("Retention over the last %1 days: ").arg(kStatsDays);
    const std::optional<double> rate = s.retention();
    if (!rate)
        return over + QStringLiteral("no reviews of items past learning yet.");
    return over + QStringLiteral("%1 (%2 of %3 %4 of items past learning not graded Again).")
                      .arg(percent(*rate))
                      .arg(s.remembered)
                      .arg(s.retentionReviews)
                      .arg(s.retentionReviews == 1 ? QStringLiteral("review") : QStringLiteral("reviews"));
}

QString totalsText(const StudyTotals &t)
{
    return QStringLiteral("%1 %2: %3 new, %4 learning, %5 due, %6 not due")
        .arg(t.items)
        .arg(t.items == 1 ? QStringLiteral("item") : QStringLiteral("items"))
        .arg(t.newItems)
        .arg(t.learning)
        .arg(t.due)
        .arg(t.notDue);
}

QString statsText(const StudyStats &s)
{
    QString text = QStringLiteral("# %1\n# %2\n# reviewed: date, reviews, new items\n")
                       .arg(retentionText(s), totalsText(s.totals));
    for (const ReviewDay &d : s.reviewsPerDay)
        text += QStringLiteral("reviewed\t%1\t%2\t%3\n").arg(d.date.toString(Qt::ISODate)).arg(d.reviews).arg(d.newItems);
    text += QStringLiteral("# due: date, items due (today's with the overdue ones)\n");
    for (const DueDay &d : s.duePerDay)
        text += QStringLiteral("due\t%1\t%2\n").arg(d.date.toString(Qt::ISODate)).arg(d.due);
    return text;
}
