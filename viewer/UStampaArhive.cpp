/*
 * Prepares the print data for the archive's current filter. Pripremi walks the headers the data
 * module yields, turns each into a row of the header source, and stores that header's items under
 * its AZR_Cdi. The constructor registers both sources under the dataset names frDBDataSet1 and
 * frDBDataSet2, which is how the report finds them. When the report opens the item source for a
 * master row, open looks up that row's AZR_Cdi and serves only its items. Pripremi must run before
 * the report opens the sources.
 */
#include "UStampaArhive.h"

#include <QCoreApplication>

namespace Arhiva {

namespace {
// Column names for the header rows; their order must match the order of values in each row built
// in Pripremi.
const QStringList kPoljaZaglavlja = {
    QStringLiteral("AZR_Cdi"),         QStringLiteral("PAC_CdiPacijenti"),     QStringLiteral("PAC_CosIdentNo"),
    QStringLiteral("PAC_DssIme"),      QStringLiteral("PAC_DssPrezime"),       QStringLiteral("ZRT_CosIdentNo"),
    QStringLiteral("PAC_DssPol"),      QStringLiteral("PAC_VldDatumRodjenja"), QStringLiteral("PAC_OplStampaj"),
    QStringLiteral("ZRT_VldDatum"),    QStringLiteral("PAC_StampajDatRodj"),   QStringLiteral("PAC_DssKomentar"),
    QStringLiteral("PAC_DssOdelenje"), QStringLiteral("PAC_CosJmbg"),          QStringLiteral("PotvrdeKriticnih")};
// Column names for the item rows, in the same order as the values each item row gets in Pripremi.
const QStringList kPoljaStavki = {
    QStringLiteral("ASR_Cdi"),         QStringLiteral("ZRT_CosIdentNo"),    QStringLiteral("SFK_CosSkracenica"),
    QStringLiteral("SFK_DssNaziv"),    QStringLiteral("MAX_NusZeneOd"),     QStringLiteral("MAX_NusZeneDo"),
    QStringLiteral("MAX_NusMuskarciOd"), QStringLiteral("MAX_NusMuskarciDo"), QStringLiteral("SFK_CosJedinice"),
    QStringLiteral("SRT_CosRezultat"), QStringLiteral("ARI_DssIme"),        QStringLiteral("SRT_OpiDisketa"),
    QStringLiteral("SRT_CosPatVred"),  QStringLiteral("SRT_DssPrioritet"),  QStringLiteral("SRT_VldDatum")};
// The header's critical results with their acknowledgement, under the patient as Velmar's
// report writes them; empty without one.
QString potvrdeKriticnih(const QList<TStavka>& stavke)
{
    QStringList potvrde;
    for (const TStavka& t : stavke) {
        // Items without an acknowledgement are left out.
        const QString potvrda = t.PotvrdaKriticnog();
        if (!potvrda.isEmpty())
            potvrde << QStringLiteral("%1 %2 %3: %4").arg(t.Skracenica(), t.Rezultat(), t.SRT_CosPatVred, potvrda);
    }
    // With none, a null string is returned, so no prefix is printed. Two acknowledged items give
    // the prefix followed by "abbr result flag: text; abbr result flag: text".
    return potvrde.isEmpty() ? QString()
                             : QCoreApplication::translate("TStampaArhive", "HH/LL – kritična vrednost. ") +
                                   potvrde.join(QStringLiteral("; "));
}
} // namespace

TStampaArhive::TStampaArhive()
{
    podaci.add(QStringLiteral("frDBDataSet1"), &zaglavlja);
    podaci.add(QStringLiteral("frDBDataSet2"), &stavke);
}

bool TStampaArhive::StavkeZaglavlja::open(const Report::DataSource* master, QString*)
{
    // The master's AZR_Cdi is read as qint64 to match the hash key. With no master, or an id that
    // has no entry, value() yields an empty list, so no items are shown.
    setRows(kPoljaStavki, master ? poZaglavlju.value(master->value(QStringLiteral("AZR_Cdi")).toLongLong())
                                 : QList<QVariantList>{});
    // Always succeeds and never sets the error.
    return true;
}

bool TStampaArhive::Pripremi(const TDataModule1& dm, QString* greska)
{
    // Header rows are collected here and handed to zaglavlja only after the whole read succeeds.
    QList<QVariantList> redovi;
    // Cleared so that items from an earlier print cannot attach to this one.
    stavke.poZaglavlju.clear();
    const bool procitano = dm.StampaniPodaci([&](const TZaglavlje& z, const QList<TStavka>& s) {
        // A sample without patient is printed as the window shows it.
        redovi << QVariantList{z.AZR_Cdi,        z.PAC_CdiPacijenti, z.PAC_CosIdentNo,     z.PAC_DssIme,
                               z.BezPacijenta() ? kBezPacijenta : z.PAC_DssPrezime,
                               z.ZRT_CosIdentNo,   z.PAC_DssPol,         z.PAC_VldDatumRodjenja,
                               z.PAC_OplStampaj, z.ZRT_VldDatum,     z.PAC_StampajDatRodj, z.PAC_DssKomentar,
                               z.PAC_DssOdelenje, z.PAC_CosJmbg,    potvrdeKriticnih(s)};
        // operator[] creates the entry even for a header without items, so every header gets its
        // own list.
        QList<QVariantList>& svoje = stavke.poZaglavlju[z.AZR_Cdi];
        for (const TStavka& t : s)
            svoje << QVariantList{t.ASR_Cdi,           t.ZRT_CosIdentNo,  t.Skracenica(),      t.Naziv(),
                                  t.MAX_NusZeneOd,     t.MAX_NusZeneDo,   t.MAX_NusMuskarciOd, t.MAX_NusMuskarciDo,
                                  t.SFK_CosJedinice,   t.Rezultat(),      t.ARI_DssIme,        t.SRT_OpiDisketa,
                                  t.SRT_CosPatVred,    t.SRT_DssPrioritet, t.SRT_VldDatum};
        return true;
    });
    // The reason comes from dm.greska(), and only when the caller passed a place for it.
    if (!procitano) {
        if (greska)
            *greska = dm.greska();
        return false;
    }
    zaglavlja.setData(kPoljaZaglavlja, redovi);
    return true;
}

} // namespace Arhiva
