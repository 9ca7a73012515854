// Times of the study list: seconds since 1970-01-01 00:00 UTC, read from
// and written as ISO 8601.
#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>

// Reads "2026-01-05T08:00:00Z", "2026-01-05T09:00+01:00",
// "2026-01-05 08:00:00.250-0500": a date, T or a blank, hours and minutes,
// optional seconds and fraction (dropped), then Z or an offset (+HH, +HHMM,
// +HH:MM); without one the time is local. nullopt, with `error` saying what
// is wrong, for anything else.
std::optional<std::int64_t> parseStudyTime(QStringView text, QString *error = nullptr);

// "2026-01-04T08:00:00Z".
QString utcText(std::int64_t seconds);

// Midnight of the local day of a time: new items and the review limit are
// shared out by day.
std::int64_t startOfLocalDay(std::int64_t seconds);
