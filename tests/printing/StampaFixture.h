#pragma once
// A small working day for the report tests: patients with č ć đ š ž in their names,
// results with flags, alarms, units and ranges, a header without patient, an item whose
// channel is not in the code list and one not marked for printing.
#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

namespace StampaFixture {
// Copies the shipped templates into `folder` (writable).
void sabloni(const QString& folder);
// Creates Zirevor902.mdb in the current folder with the day; `dugacak` adds a patient with
// 60 results (ident "104"), whose report runs over several pages.
void maliDan(bool dugacak = false);
QSqlDatabase zirevor();
QVariant jedna(const QString& sql);
void izvrsi(const QString& sql, const QVariantList& vrednosti = {});
// Fixed date and time for the reports, so their pages do not change from day to day.
QHash<QString, QString> fiksniDatum();
} // namespace StampaFixture
