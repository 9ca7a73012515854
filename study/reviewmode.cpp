/*
 * modeFromName inverts modeName by trying each mode in turn, so the two always agree on the words.
 */
#include "reviewmode.h"

#include <QStringList>

QString modeName(ReviewMode mode)
{
    switch (mode) {
    case ReviewMode::Recall:
        return QStringLiteral("recall");
    case ReviewMode::Listening:
        return QStringLiteral("listening");
    case ReviewMode::Recognition:
        // Recognition, and any value outside the enum, reaches the return after the switch.
        break;
    }
    return QStringLiteral("recognition");
}

std::optional<ReviewMode> modeFromName(const QString &name)
{
    // " Recall " and "RECALL" both give Recall.
    const QString n = name.trimmed().toLower();
    for (ReviewMode m : kReviewModes)
        if (modeName(m) == n)
            return m;
    return std::nullopt;
}

QString modeTitle(ReviewMode mode)
{
    switch (mode) {
    case ReviewMode::Recall:
        return QStringLiteral("Write it");
    case ReviewMode::Listening:
        return QStringLiteral("Listen");
    case ReviewMode::Recognition:
        break;
    }
    return QStringLiteral("Read it");
}

QString modesText(int modes)
{
    QStringList names;
    // Names come in kReviewModes order, whatever the bits: 3 gives "recognition, recall", and 0
    // gives an empty string.
    for (ReviewMode m : kReviewModes)
        if (hasMode(modes, m))
            names.append(modeName(m));
    return names.join(QStringLiteral(", "));
}
