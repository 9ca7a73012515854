/*
 * Converts study times, kept as seconds since the Unix epoch, to and from text. parseStudyTime
 * reads an ISO 8601 date and time with an optional zone and, on failure, returns nullopt and puts
 * a sentence naming the text into error when one is given. utcText writes seconds back as UTC
 * text, and startOfLocalDay gives the local midnight that begins a day. UTC and offset times are
 * worked out with integer day arithmetic; times with no zone go through QDateTime and the system
 * time zone.
 */
#include "studytime.h"

#include "errors.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace {

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar, and
// back (H. Hinnant's algorithms).
std::int64_t daysFromCivil(std::int64_t y, int m, int d)
{
    // Counts January and February as the last months of the year before, so a leap day falls at
    // the end of the counted year. For 1970-01-01, y becomes 1969, era 4, yoe 369, doy 306 and doe
    // 135080, which gives 0.
    y -= m <= 2;
    // Integer division truncates toward zero, so a negative year is lowered by 399 first to round
    // its era down.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void civilFromDays(std::int64_t z, std::int64_t &y, int &m, int &d)
{
    z += 719468;
    // Lowered by 146096 for the same reason: a negative day count must still fall into the era
    // below it.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // mp counts months from March (0 is March, 11 is February), the inverse of the doy formula
    // above.
    const std::int64_t mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    // January and February belong to the year after the March-based year.
    y = yoe + era * 400 + (m <= 2);
}

bool leap(int y)
{
    // 2000 is a leap year; 1900 is not.
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int daysInMonth(int y, int m)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // m must be 1 to 12; parseStudyTime tests the month before it calls this.
    return m == 2 && leap(y) ? 29 : days[m - 1];
}

// A cursor over the text. take advances only on a match, and peek gives a null QChar at the end,
// so every test past the end fails.
class Reader {
public:
    explicit Reader(QStringView text)
        : m_text(text) {}

    bool atEnd() const { return m_pos >= m_text.size(); }
    QChar peek() const { return atEnd() ? QChar() : m_text[m_pos]; }
    bool take(QChar c)
    {
        if (peek() != c)
            return false;
        ++m_pos;
        return true;
    }
    // Exactly n ASCII digits.
    bool number(int n, int &value)
    {
        // On failure, the digits already read stay consumed. Callers then give up on the whole
        // text.
        value = 0;
        for (int i = 0; i < n; ++i) {
            const QChar c = peek();
            if (c < u'0' || c > u'9')
                return false;
            value = value * 10 + (c.unicode() - u'0');
            ++m_pos;
        }
        return true;
    }
    bool digitNext() const { return peek() >= u'0' && peek() <= u'9'; }
    void skipDigits()
    {
        while (digitNext())
            ++m_pos;
    }

private:
    QStringView m_text;
    qsizetype m_pos = 0;
};

std::optional<std::int64_t> failed(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return std::nullopt;
}

} // namespace

std::optional<std::int64_t> parseStudyTime(QStringView text, QString *error)
{
    const QString shown = quoted(text.trimmed());
    const QString expected = QStringLiteral(
        "%1 is not a time in ISO 8601 (for example 2026-01-05T08:00:00Z or 2026-01-05T09:00+01:00)").arg(shown);
    Reader in(text.trimmed());
    // second stays 0 when the time has no seconds part.
    int year, month, day, hour, minute, second = 0;
    if (!in.number(4, year) || !in.take(u'-') || !in.number(2, month) || !in.take(u'-') || !in.number(2, day))
        return failed(error, expected);
    if (!in.take(u'T') && !in.take(u't') && !in.take(u' '))
        return failed(error, in.atEnd() ? QStringLiteral("%1 has no time of day (2026-01-05T08:00Z)").arg(shown)
                                        : expected);
    if (!in.number(2, hour) || !in.take(u':') || !in.number(2, minute))
        return failed(error, expected);
    if (in.take(u':')) {
        if (!in.number(2, second))
            return failed(error, expected);
        if (in.take(u'.') || in.take(u',')) {
            if (!in.digitNext())
                return failed(error, expected);
            in.skipDigits(); // fractions of a second are dropped
        }
    }
    // Ranges are tested only after the text has parsed. The || tests the month first, so
    // daysInMonth never sees a month out of range.
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month))
        return failed(error, QStringLiteral("%1: there is no such date").arg(shown));
    if (hour > 23 || minute > 59 || second > 59)
        return failed(error, QStringLiteral("%1: there is no such time of day").arg(shown));

    // The wall-clock time counted as if it were UTC. An offset is subtracted later:
    // 2026-01-05T09:00+01:00 gives 08:00Z.
    const std::int64_t local = daysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
    if (in.atEnd()) {
        const QDateTime t(QDate(year, month, day), QTime(hour, minute, second), Qt::LocalTime);
        // A date and time that Qt marks invalid in the system zone is refused.
        if (!t.isValid())
            return failed(error, QStringLiteral("%1 is not a local time here").arg(shown));
        return t.toSecsSinceEpoch();
    }
    if (in.take(u'Z') || in.take(u'z'))
        return in.atEnd() ? std::optional(local) : failed(error, expected);
    // Read before take, because take moves past the sign.
    const QChar sign = in.peek();
    if (!in.take(u'+') && !in.take(u'-'))
        return failed(error, expected);
    int offsetHours, offsetMinutes = 0;
    if (!in.number(2, offsetHours))
        return failed(error, expected);
    // The minutes are optional, and so is the colon before them: +01, +0100 and +01:00 all parse.
    if (!in.atEnd()) {
        in.take(u':');
        if (!in.number(2, offsetMinutes) || !in.atEnd())
            return failed(error, expected);
    }
    if (offsetHours > 18 || offsetMinutes > 59)
        return failed(error, QStringLiteral("%1: the offset from UTC is out of range").arg(shown));
    const std::int64_t offset = (offsetHours * 3600 + offsetMinutes * 60) * (sign == u'-' ? -1 : 1);
    return local - offset;
}

QString utcText(std::int64_t seconds)
{
    // Rounds down for negative seconds, so rest is always 0 to 86399. For -1, days is -1 and rest
    // 86399: 1969-12-31T23:59:59Z.
    const std::int64_t days = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
    const std::int64_t rest = seconds - days * 86400;
    std::int64_t y;
    int m, d;
    civilFromDays(days, y, m, d);
    return QStringLiteral("%1-%2-%3T%4:%5:%6Z")
        .arg(y, 4, 10, QLatin1Char('0'))
        .arg(m, 2, 10, QLatin1Char('0'))
        .arg(d, 2, 10, QLatin1Char('0'))
        .arg(rest / 3600, 2, 10, QLatin1Char('0'))
        .arg(rest / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(rest % 60, 2, 10, QLatin1Char('0'));
}

std::int64_t startOfLocalDay(std::int64_t seconds)
{
    const QDateTime local = QDateTime::fromSecsSinceEpoch(seconds);
    // The instant's local calendar date, at 00:00 local time.
    return QDateTime(local.date(), QTime(0, 0)).toSecsSinceEpoch();
}
