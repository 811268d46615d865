/*
 * Builds the cumulative report. Results are grouped per channel into one row each; a QMap is used,
 * so rows come in the order of the channel names. The sample's own first current result fills the
 * Danas column and up to kRanijih others follow. Rows are then padded to the full column list and
 * prepared by the report engine with the patient variables.
 */
#include "UKumulativniIzvestaj.h"

#include "RegionalFormat.h"
#include "ReportData.h"
#include "ReportEngine.h"
#include "ReportTemplate.h"

#include <QCoreApplication>
#include <QMap>

namespace KumulativniIzvestaj {

QString OpisPacijenta(const Identitet::Pacijent& pacijent, const QString& identNo)
{
    // An empty surname or first name leaves no stray blank; when both are empty, "bez podataka" is
    // shown.
    const QString ime = QStringLiteral("%1 %2").arg(pacijent.prezime, pacijent.ime).trimmed();
    return QCoreApplication::translate("TfrmIstorijaRezultata", "Pacijent: %1, Id %2%3")
        .arg(ime.isEmpty() ? QCoreApplication::translate("TfrmIstorijaRezultata", "bez podataka") : ime, identNo,
             pacijent.jmbg.isEmpty() ? QString()
                                     : QCoreApplication::translate("TfrmIstorijaRezultata", ", JMBG %1").arg(pacijent.jmbg));
}

Priprema Pripremi(const QString& sablon, const QString& pacijent, const Prethodni::Nalaz& nalaz,
                  const QHash<QString, QString>& promenljive)
{
    Priprema out;
    Report::Template t;
    if (!Report::load(sablon, t, &out.greska))
        return out;

    // The results come newest first: the first of the sample shown is its own.
    QMap<QString, QVariantList> poKanalu;
    for (const Prethodni::Rezultat& r : nalaz.rezultati) {
        const QString analiza = r.skracenica.isEmpty() ? r.kanal : r.skracenica;
        QVariantList& red = poKanalu[analiza];
        if (red.isEmpty())
            red = {analiza, r.naziv, r.jedinice, QString()};
        // Only the first current result of a channel fills Danas, and only before any earlier one
        // was added (size 4). Any later current result falls through and is listed as an earlier
        // one.
        if (r.tekuci && red[3].toString().isEmpty() && red.size() == 4) {
            red[3] = r.tekst;
            continue;
        }
        // Beyond kRanijih, results are dropped: with four listed, a fifth earlier one is ignored.
        if (red.size() < 4 + kRanijih)
            red << QStringLiteral("%1 (%2)").arg(r.tekst, kratakDatum(r.datum));
    }
    QStringList polja = {QStringLiteral("Analiza"), QStringLiteral("Naziv"), QStringLiteral("Jedinice"),
                         QStringLiteral("Danas")};
    for (int i = 1; i <= kRanijih; ++i)
        polja << QStringLiteral("Ranije%1").arg(i);
    QList<QVariantList> redovi;
    for (QVariantList red : poKanalu) {
        // Channels with fewer earlier results get empty cells, so every row matches the field
        // list.
        while (red.size() < polja.size())
            red << QString();
        redovi << red;
    }
    Report::MemoryDataSource izvor(polja, redovi);
    Report::Data data;
    data.variables = {{QStringLiteral("Pacijent"), pacijent},
                      {QStringLiteral("Podudaranje"), Identitet::Opis(nalaz.nacin)},
                      {QStringLiteral("Tekuci"), QCoreApplication::translate("KumulativniIzvestaj", "Danas")}};
    data.variables.insert(promenljive);
    data.add(Redovi(), &izvor);
    out.ok = Report::prepare(t, data, out.izvestaj, &out.greska);
    // Counted as empty only when preparing succeeded, so a failure is never reported as "no
    // results".
    out.prazno = out.ok && redovi.isEmpty();
    return out;
}

} // namespace KumulativniIzvestaj
