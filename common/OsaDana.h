#pragma once
// The x axis of the charts over days (control charts, a patient's trend): one result a place,
// the result at index i at XTacke(i), and the date under the first result of each day.
#include <QDate>
#include <QList>
#include <QString>

#include <utility>

namespace OsaDana {

double XTacke(qsizetype i);
// The labels for results on `dani` (in their order): at most about eight, never crowded.
QList<std::pair<double, QString>> Oznake(const QList<QDate>& dani);

} // namespace OsaDana
