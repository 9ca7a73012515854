/*
 * Gathers the study figures for the last kStatsDays days and the next kStatsDays from one SQL
 * statement, then formats them as JSON or text. Each row of the statement starts with a tag: 0
 * reviews per day, 1 due per day, 2 retention, 3 totals, and 4 to 6 per kind of review. The loop
 * below files each row by its tag into StudyStats and per-kind ModeStats. Bound values are
 * appended in the order their ? appear in the SQL, which fixes the order in which the parts are
 * built. Recognition's own figures are derived afterwards as the whole less the other kinds'.
 */
#include "studystats.h"

#include "studystore.h"

#include <QDateTime>
#include <QJsonArray>
#include <QStringList>
#include <algorithm>
#include <array>
#include <functional>
#include <limits>

namespace {

std::int64_t startOf(QDate date)
{
    // Local midnight, as QDate::startOfDay gives it.
    return date.startOfDay().toSecsSinceEpoch();
}

// The days as a table of the statement: VALUES (i, from, until), ...
QString dayTable(int rows, std::vector<std::int64_t> &values,
                 const std::function<std::pair<std::int64_t, std::int64_t>(int)> &range)
{
    QStringList parts;
    for (int i = 0; i < rows; ++i) {
        const auto [from, until] = range(i);
        // Each row binds three values, and values is shared by the whole statement, so tables must
        // be built in the order they appear in it.
        values.insert(values.end(), {i, from, until});
        parts.append(QStringLiteral("(?, ?, ?)"));
    }
    return QStringLiteral("VALUES ") + parts.join(QStringLiteral(", "));
}

// A same-day return, as StudyItem::returnsSameDay() says.
const char *const kLearning = "due < last_review + scheduled_days * 86400";

QString percent(double share)
{
    // 0.9123 becomes "91.2%".
    return QString::number(share * 100, 'f', 1) + u'%';
}

} // namespace

// Null when no reviews count toward retention; 45 remembered of 50 gives 0.9.
std::optional<double> StudyStats::retention() const
{
    if (retentionReviews == 0)
        return std::nullopt;
    return double(remembered) / retentionReviews;
}

std::optional<double> ModeStats::retention() const
{
    if (retentionReviews == 0)
        return std::nullopt;
    return double(remembered) / retentionReviews;
}

StudyStats studyStats(StudyStore &store, std::int64_t now)
{
    StudyStats s;
    const QDate today = QDateTime::fromSecsSinceEpoch(now).date();
    // The past window runs from kStatsDays - 1 days back up to today, while the due days start at
    // today.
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
        // Past days end at the next midnight, or at now + 1 for today, so a review at exactly now
        // is counted by the exclusive upper bound.
        return std::pair(startOf(d), std::min(startOf(d.addDays(1)), now + 1));
    });
    const QString ahead = dayTable(kStatsDays, values, [&](int i) {
        const QDate d = today.addDays(i);
        // Today's due range starts at the smallest int64, so overdue items count on day 0.
        return std::pair(i == 0 ? std::numeric_limits<std::int64_t>::min() : startOf(d), startOf(d.addDays(1)));
    });
    // These four bind part 2's window (inclusive at both ends) and part 3's two due <= now tests.
    values.insert(values.end(), {startOf(first), now, now, now});
    // The kinds of review counted apart: those the list asks and those
    // graded in; none for a list of recognition alone (then none of the
    // statement's parts below that count them run).
    int kinds = store.settings().modes | modeBit(ReviewMode::Recognition);
    for (const std::vector<std::int64_t> &row : store.select(QStringLiteral("SELECT DISTINCT mode FROM item_modes"), {}))
        kinds |= modeBit(kReviewModes[size_t(std::clamp<std::int64_t>(row[0], 0, 2))]);
    // When false, no per-kind parts are added and s.modes stays empty.
    const bool apart = kinds != kRecognitionOnly;
    // Each kind apart: its reviews a day and first reviews (kind 0), its
    // retention, on the reviews' index (at, kind, grade, mode) alone; and
    // the schedules of the kinds besides recognition.
    QString eachKind;
    // Recognition's are the whole less the others' (below): one reading
    // fewer of the reviews.
    for (ReviewMode m : kReviewModes) {
        // Recognition gets no part of its own; its figures are worked out after the rows are read.
        if (!apart || !hasMode(kinds, m) || m == ReviewMode::Recognition)
            continue;
        // Part 4 rows are (4, day, mode, that mode's reviews that day, its kind-0 reviews, 0).
        // Part 5 rows are (5, mode, kind-1 reviews in the window, those not graded 1, 0, 0). So
        // row[1] is a day in part 4 but a mode in part 5.
        eachKind += QStringLiteral(
                        "UNION ALL SELECT 4, i, %1, (SELECT count(*) FROM reviews WHERE at >= lo AND at < hi AND mode = %1),"
                        " (SELECT count(*) FROM reviews WHERE at >= lo AND at < hi AND kind = 0 AND mode = %1), 0 FROM past "
                        "UNION ALL SELECT 5, %1, count(*), sum(grade <> 1), 0, 0 FROM reviews WHERE kind = 1 AND at >= ? AND "
                        "at <= ? AND mode = %1 ")
                        .arg(int(m));
        values.insert(values.end(), {startOf(first), now});
    }
    if (apart) {
        // Part 6 gives, per mode in item_modes: graded count, same-day returns, due now, and
        // returns among those due now.
        eachKind += QStringLiteral("UNION ALL SELECT 6, mode, count(*), sum(%1), sum(due <= ?), sum(due <= ? AND %1) FROM "
                                   "item_modes GROUP BY mode")
                        .arg(QLatin1String(kLearning));
        values.insert(values.end(), {now, now});
    }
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
            " (SELECT count(*) FROM items WHERE due <= ? AND %3) %4")
            .arg(past, ahead, QLatin1String(kLearning), eachKind);
    std::array<ModeStats, 3> modes;
    // Indexed as kReviewModes, each with the same dates as the whole's reviewsPerDay, so days line
    // up by index.
    for (size_t m = 0; m < modes.size(); ++m) {
        modes[m].mode = kReviewModes[m];
        for (const ReviewDay &d : s.reviewsPerDay)
            modes[m].reviewsPerDay.push_back({d.date});
    }
    auto modeOf = [&](std::int64_t m) -> ModeStats & { return modes[size_t(std::clamp<std::int64_t>(m, 0, 2))]; };
    for (const std::vector<std::int64_t> &row : store.select(sql, values)) {
        // row[1] is a day only for parts 0, 1 and 4; for the other parts this clamped value goes
        // unused.
        const auto day = size_t(std::clamp<std::int64_t>(row[1], 0, kStatsDays - 1));
        switch (row[0]) {
        case 4: {
            ReviewDay &d = modeOf(row[2]).reviewsPerDay[day];
            d.newItems = int(row[4]);
            // For example, 12 reviews of which 3 were first reviews give reviews 9 and newItems 3.
            d.reviews = int(row[3] - row[4]);
            break;
        }
        case 5:
            modeOf(row[1]).retentionReviews = int(row[2]);
            modeOf(row[1]).remembered = int(row[3]);
            break;
        case 6: {
            // Graded ones; the rest of the items are new in that kind.
            StudyTotals &t = modeOf(row[1]).totals;
            t.learning = int(row[3]);
            // For example, with 10 graded, 2 returns, and 5 due of which 2 are returns: due is 3
            // and notDue is 10 - 2 - 3 = 5.
            t.due = int(row[4] - row[5]);
            t.notDue = int(row[2]) - t.learning - t.due;
            break;
        }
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
        // Tag 3 is the only remaining one: items, state 0, same-day returns, state 1 due now, and
        // returns due now.
        default: {
            // Graded items due now, less the returns among them.
            StudyTotals &t = s.totals;
            // notDue is set to 0 here and then replaced by the remainder below.
            t = {int(row[1]), int(row[2]), int(row[3]), int(row[4] - row[5]), 0};
            t.notDue = t.items - t.newItems - t.learning - t.due;
        }
        }
    }
    // With a single kind, the whole's figures are recognition's and no per-kind figures are
    // reported.
    if (!apart)
        return s;
    // Recognition starts as a copy of the whole and loses each other kind's figures. For example,
    // 100 retention reviews of which other kinds had 30 leave recognition 70.
    ModeStats &recognition = modes[0];
    recognition.totals = s.totals;
    recognition.retentionReviews = s.retentionReviews;
    recognition.remembered = s.remembered;
    for (size_t d = 0; d < s.reviewsPerDay.size(); ++d)
        recognition.reviewsPerDay[d] = s.reviewsPerDay[d];
    for (const ModeStats &m : modes) {
        if (m.mode == ReviewMode::Recognition)
            continue;
        recognition.retentionReviews -= m.retentionReviews;
        recognition.remembered -= m.remembered;
        for (size_t d = 0; d < s.reviewsPerDay.size(); ++d)
            recognition.reviewsPerDay[d].reviews -= m.reviewsPerDay[d].reviews + m.reviewsPerDay[d].newItems;
    }
    for (ModeStats &m : modes) {
        if (m.mode != ReviewMode::Recognition) {
            // Part 6 counts only graded items of that kind, so its new items are all items less
            // the graded ones.
            m.totals.items = s.totals.items;
            m.totals.newItems = m.totals.items - m.totals.learning - m.totals.due - m.totals.notDue;
        }
        // Only kinds the list asks or has graded in are reported, in kReviewModes order.
        if (hasMode(kinds, m.mode))
            s.modes.push_back(std::move(m));
    }
    return s;
}

namespace {

QJsonArray reviewDaysJson(const std::vector<ReviewDay> &days)
{
    QJsonArray reviews;
    for (const ReviewDay &d : days)
        reviews.append(QJsonObject{{QStringLiteral("date"), d.date.toString(Qt::ISODate)},
                                   {QStringLiteral("reviews"), d.reviews},
                                   {QStringLiteral("new"), d.newItems}});
    return reviews;
}

QJsonObject retentionJson(std::optional<double> rate, int reviews, int remembered)
{
    // rate is null when there were no retention reviews.
    return QJsonObject{{QStringLiteral("rate"), rate ? QJsonValue(*rate) : QJsonValue(QJsonValue::Null)},
                       {QStringLiteral("reviews"), reviews},
                       {QStringLiteral("remembered"), remembered}};
}

QJsonObject totalsJson(const StudyTotals &t)
{
    return QJsonObject{{QStringLiteral("items"), t.items},
                       {QStringLiteral("new"), t.newItems},
                       {QStringLiteral("learning"), t.learning},
                       {QStringLiteral("due"), t.due},
                       {QStringLiteral("notDue"), t.notDue}};
}

} // namespace

QJsonObject statsJson(const StudyStats &s)
{
    QJsonArray due;
    for (const DueDay &d : s.duePerDay)
        due.append(QJsonObject{{QStringLiteral("date"), d.date.toString(Qt::ISODate)}, {QStringLiteral("due"), d.due}});
    QJsonObject o{{QStringLiteral("retention"), retentionJson(s.retention(), s.retentionReviews, s.remembered)},
                  {QStringLiteral("reviewsPerDay"), reviewDaysJson(s.reviewsPerDay)},
                  {QStringLiteral("duePerDay"), due},
                  {QStringLiteral("totals"), totalsJson(s.totals)}};
    // The per-kind object, keyed by modeName, appears only when kinds were counted apart.
    if (!s.modes.empty()) {
        QJsonObject modes;
        for (const ModeStats &m : s.modes)
            modes.insert(modeName(m.mode),
                         QJsonObject{{QStringLiteral("retention"), retentionJson(m.retention(), m.retentionReviews, m.remembered)},
                                     {QStringLiteral("reviewsPerDay"), reviewDaysJson(m.reviewsPerDay)},
                                     {QStringLiteral("totals"), totalsJson(m.totals)}});
        o.insert(QStringLiteral("modes"), modes);
    }
    return o;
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

QString modeText(const ModeStats &m)
{
    QString name = modeName(m.mode);
    name[0] = name[0].toUpper();
    const std::optional<double> rate = m.retention();
    // The last day is today, since reviewsPerDay ends there; today's count takes reviews and first
    // grades together.
    const ReviewDay today = m.reviewsPerDay.empty() ? ReviewDay{} : m.reviewsPerDay.back();
    const int reviewsToday = today.reviews + today.newItems;
    return QStringLiteral("%1: retention %2, %3 %4 today; %5.")
        .arg(name,
             rate ? QStringLiteral("%1 (%2 of %3 %4)")
                        .arg(percent(*rate))
                        .arg(m.remembered)
                        .arg(m.retentionReviews)
                        .arg(m.retentionReviews == 1 ? QStringLiteral("review") : QStringLiteral("reviews"))
                  : QStringLiteral("not yet known"))
        .arg(reviewsToday)
        .arg(reviewsToday == 1 ? QStringLiteral("review") : QStringLiteral("reviews"))
        .arg(totalsText(m.totals));
}

QString statsText(const StudyStats &s)
{
    // Summary lines start with "#", and data lines are tab-separated behind a leading word
    // ("reviewed", "reviewed <kind>", "due"), so lines can be picked by their first field.
    QString text = QStringLiteral("# %1\n# %2\n").arg(retentionText(s), totalsText(s.totals));
    for (const ModeStats &m : s.modes)
        text += QStringLiteral("# %1\n").arg(modeText(m));
    text += QStringLiteral("# reviewed: date, reviews, new items\n");
    for (const ReviewDay &d : s.reviewsPerDay)
        text += QStringLiteral("reviewed\t%1\t%2\t%3\n").arg(d.date.toString(Qt::ISODate)).arg(d.reviews).arg(d.newItems);
    // Each kind's apart, after the whole: "reviewed recall", ...
    for (const ModeStats &m : s.modes)
        for (const ReviewDay &d : m.reviewsPerDay)
            text += QStringLiteral("reviewed %1\t%2\t%3\t%4\n")
                        .arg(modeName(m.mode), d.date.toString(Qt::ISODate))
                        .arg(d.reviews)
                        .arg(d.newItems);
    // Today's due count includes the overdue items, as the day-0 range above starts at the
    // smallest time.
    text += QStringLiteral("# due: date, items due (today's with the overdue ones)\n");
    for (const DueDay &d : s.duePerDay)
        text += QStringLiteral("due\t%1\t%2\n").arg(d.date.toString(Qt::ISODate)).arg(d.due);
    return text;
}
