/*
 * Builds quality-control test data: kontrola assembles a control message with the intake helpers,
 * while materijal and cilj store a control material and its target through DMKontrola in
 * intake::baza(). Any Db::Error from storing stops the whole test run through qFatal with its
 * message, so a caller either gets the stored material's id or never returns.
 */
#pragma once
// Control materials, targets and control messages for the quality-control tests.
#include "IntakeFixtures.h"
#include "qc/UDMKontrola.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace qc {

// A control message ("F") run under `sample` at `pos`, one item per (channel, value).
inline QByteArray kontrola(const QByteArray& sample, const QByteArray& pos,
                           const QList<QPair<QByteArray, QByteArray>>& stavke)
{
    // Sample, position and item count are right-justified with spaces to 6, 3 and 3 characters, so
    // a sample "12" becomes "    12" and two items give "  2".
    QByteArray p = intake::zaglavlje("F ", sample.rightJustified(6, ' '), pos.rightJustified(3, ' '), "",
                                     QByteArray::number(stavke.size()).rightJustified(3, ' '));
    for (const auto& [kanal, vrednost] : stavke)
        p += intake::stavka(kanal, vrednost);
    return intake::poruka(p);
}

inline qint64 materijal(const QString& naziv, int nivo, const QString& sampleNo, const QString& pozicija = {})
{
    KontrolniMaterijal m;
    m.naziv = naziv;
    m.nivo = nivo;
    // The lot is "L" followed by the level, and the material expires one year from today.
    m.lot = QStringLiteral("L") + QString::number(nivo);
    m.istice = QDate::currentDate().addYears(1);
    m.sampleNo = sampleNo;
    m.pozicija = pozicija;
    try {
        return DMKontrola::SacuvajMaterijal(intake::baza(), m, QStringLiteral("test"));
    } catch (const Db::Error& e) {
        qFatal("%s", qPrintable(e.message()));
    }
}

// By default the target has been valid for the last 30 days, so results of today fall inside it.
inline void cilj(qint64 materijal, int disketa, const QString& kanal, double srednja, double sd,
                 const QDate& od = QDate::currentDate().addDays(-30))
{
    try {
        DMKontrola::SacuvajCilj(intake::baza(), KontrolniCilj{0, materijal, disketa, kanal, srednja, sd, od},
                                QStringLiteral("test"));
    } catch (const Db::Error& e) {
        qFatal("%s", qPrintable(e.message()));
    }
}

} // namespace qc
