#pragma once
// A small working day for the export tests, and python3 to read the exports back.
#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

namespace ExportFixture {
// The day's date in ZRT_VldDatum and SRT_VltVreme.
QDate dan();
// The surname of the second patient: every HL7 delimiter, the escape character, a quote
// and a comma.
QString tezakPrezime();

// Channels (disk set 1): WBC "11" print order 1, unit "10^9/L", 0-120 years W 4-10 M 4.5-11;
// GLU "10" print order 2, 0-18 years W 3.0-5.0 M 3.1-5.1, 18-120 years W 3.9-6.1 M 4.0-6.2;
// CRP "12" print order 3, no range, name with a comma.
// Headers, in key order:
//   P1 Marko Petrović, muški, 40 years, age ranges: GLU 6.5 H, WBC 7.2, CRP <0.1, plus an
//      unmarked GLU and an item of disk set 2 that has no channel (neither exported);
//   P2 Ana tezakPrezime(), ženski, 10 years, age not used: GLU 2.9 L, WBC 12 p;
//   X9 without patient; Kontrola1, a control sample; P3 whose only item is unmarked.
void napraviDan(QSqlDatabase db);

qint64 zaglavlje(QSqlDatabase db, const QString& ident, const QString& uzorak, const QString& funkcija = QStringLiteral("N "));
qint64 stavka(QSqlDatabase db, qint64 zaglavlje, const QString& kanal, const QString& rezultat, const QString& patVred,
              const QString& vreme, int disketa = 1, bool zaStampu = true);

// The python3 that has the module (empty when none has it); *imaPython: any python3 at all.
QString python(const QString& modul, bool* imaPython);
// Runs python `skripta` with `argumenti`; its standard output, or a failed test.
QByteArray pokreniPython(const QString& python, const QString& skripta, const QStringList& argumenti);
} // namespace ExportFixture
