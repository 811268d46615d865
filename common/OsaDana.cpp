#include "OsaDana.h"

#include "RegionalFormat.h"

#include <algorithm>

namespace OsaDana {

double XTacke(qsizetype i)
{
    return double(i) + 1;
}

QList<std::pair<double, QString>> Oznake(const QList<QDate>& dani)
{
    // The date under the first run of each day, but never closer to the label before than
    // an eighth of the axis, so that the labels never run into each other.
    constexpr qsizetype kNajviseOznaka = 8;
    const double razmak = double(std::max<qsizetype>(1, (dani.size() + kNajviseOznaka - 1) / kNajviseOznaka));
    QList<std::pair<double, QString>> out;
    QDate bio;
    for (qsizetype i = 0; i < dani.size(); ++i) {
        const QDate dan = dani[i];
        if (dan != bio && (out.isEmpty() || XTacke(i) - out.last().first >= razmak))
            out.append({XTacke(i), kratakDatum(dan)});
        bio = dan;
    }
    return out;
}

} // namespace OsaDana
