/*
 * Fills the Progress page from a StudyStats snapshot. The constructor builds four word-wrapped,
 * selectable labels and two bar charts in one column, and each call to setStats rewrites all of
 * them. The reviews chart gets one bar per past day, oldest first and today last. The due chart
 * gets one bar per coming day, today first. Each bar carries a short axis label, a longer
 * description and two values.
 */
#include "studyprogress.h"

#include "barchart.h"
#include "studystats.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

// Joins a number to the singular or plural word: count(1, "review", "reviews") gives "1 review",
// while 0 and 2 take the plural.
QString count(int n, const char *one, const char *many)
{
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
}

// A label under today's bar and every seventh from it.
QString dayLabel(QDate date, int fromToday)
{
    // A fromToday of 0 reads "today". Values of 7, 14 and so on get the day and short month. Every
    // other day gets an empty label.
    if (fromToday == 0)
        return QStringLiteral("today");
    return fromToday % 7 == 0 ? date.toString(QStringLiteral("d MMM")) : QString();
}

QString dayName(QDate date, int fromToday)
{
    // The full name used in a bar's description: "Today", or the weekday, day and short month.
    return fromToday == 0 ? QStringLiteral("Today") : date.toString(QStringLiteral("ddd d MMM"));
}

} // namespace

StudyProgress::StudyProgress(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("studyProgress"));
    // Every text label shares these settings, and each is created with the page as its parent.
    auto label = [this](const char *name) {
        auto *l = new QLabel(this);
        l->setObjectName(QLatin1String(name));
        l->setWordWrap(true);
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return l;
    };
    m_retention = label("lbProgressRetention");
    m_retention->setToolTip(QStringLiteral("Reviews of items past learning: neither an item's first review nor its "
                                           "return the same day after Again"));
    m_totals = label("lbProgressTotals");
    m_modes = label("lbProgressModes");
    m_today = label("lbProgressToday");
    m_reviews = new BarChart(this);
    m_reviews->setObjectName(QStringLiteral("chartProgressReviews"));
    m_reviews->setLegend(QStringLiteral("reviews"), QStringLiteral("new items"));
    m_due = new BarChart(this);
    m_due->setObjectName(QStringLiteral("chartProgressDue"));
    m_due->setLegend(QStringLiteral("items due"));

    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(m_retention);
    box->addWidget(m_totals);
    box->addWidget(m_modes);
    box->addWidget(m_today);
    box->addWidget(new QLabel(QStringLiteral("<b>Reviews a day, the last %1 days</b>").arg(kStatsDays), this));
    box->addWidget(m_reviews, 1);
    box->addWidget(new QLabel(QStringLiteral("<b>Due a day, the next %1 days</b>").arg(kStatsDays), this));
    box->addWidget(m_due, 1);
}

void StudyProgress::setStats(const StudyStats &s)
{
    m_retention->setText(retentionText(s));
    m_totals->setText(totalsText(s.totals) + u'.');
    // One line per ModeStats, joined by newlines. With none, the label is hidden rather than left
    // as an empty gap.
    QStringList modes;
    for (const ModeStats &m : s.modes)
        modes.append(modeText(m));
    m_modes->setText(modes.join(u'\n'));
    m_modes->setVisible(!modes.isEmpty());
    std::vector<BarChart::Bar> reviews, due;
    const int days = int(s.reviewsPerDay.size());
    for (int i = 0; i < days; ++i) {
        const ReviewDay &d = s.reviewsPerDay[size_t(i)];
        // The last entry is taken as today. With 30 entries, i = 29 gives fromToday 0 and i = 22
        // gives 7, which is a labelled bar.
        const int fromToday = days - 1 - i;
        reviews.push_back({dayLabel(d.date, fromToday),
                           QStringLiteral("%1: %2, %3")
                               .arg(dayName(d.date, fromToday), count(d.reviews, "review", "reviews"),
                                    count(d.newItems, "new item", "new items")),
                           d.reviews, d.newItems});
    }
    // Here the index counts forward from today, so i = 0 is today, and only that bar's description
    // says the overdue items are included.
    for (int i = 0; i < int(s.duePerDay.size()); ++i) {
        const DueDay &d = s.duePerDay[size_t(i)];
        due.push_back({dayLabel(d.date, i),
                       QStringLiteral("%1: %2 due%3")
                           .arg(dayName(d.date, i), count(d.due, "item", "items"),
                                i == 0 ? QStringLiteral(", the overdue ones with them") : QString()),
                       d.due, 0});
    }
    m_reviews->setBars(std::move(reviews));
    m_due->setBars(std::move(due));
    // Both series need an entry, since today's line reads the last review day and the first due
    // day. Otherwise the line is cleared instead of keeping old figures.
    if (days > 0 && !s.duePerDay.empty()) {
        const ReviewDay &today = s.reviewsPerDay.back();
        m_today->setText(QStringLiteral("Today: %1 and %2 so far; %3 due by the end of the day.")
                             .arg(count(today.reviews, "review", "reviews"), count(today.newItems, "new item", "new items"),
                                  count(s.duePerDay.front().due, "item", "items")));
    } else {
        m_today->clear();
    }
}
