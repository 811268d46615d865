/*
 * Runs the delta check of the day in phases. When asked, it first clears every mark in its own
 * transaction. It then reads every unchecked item whose channel has a delta limit into memory and
 * finishes that statement. It groups the items by identification number and looks up the patient's
 * earlier results once per group, over the widest day window of the group's channels. It compares
 * each item with the last earlier result of its channel. Last, it writes all outcomes in one write
 * transaction, where the `SRT_CosDelta IS NULL` condition leaves an item checked meanwhile
 * untouched and uncounted.
 */
#include "day/UPrethodniRezultati.h"

#include "DbConnection.h"
#include "DbQuery.h"
#include "ErrorLog.h"
#include "DbTransaction.h"
#include "evaluation/UDeltaProvera.h"

#include <QSqlQuery>

#include <algorithm>

namespace Prethodni {
namespace {
// The step name of every transaction and statement here, and so of any Db::Error they raise.
const QString kKorak = QStringLiteral("PrethodniRezultati");

// The ORDER BY keeps the items of one identification number together; the grouping loop depends on
// that.
const Db::Statement kZaProveru{
    "DeltaZaProveru",
    "SELECT i.SRT_CdiStavkeRezulataTestova, i.SRT_CosKanal, i.SRT_OpiDisketa, s.SFK_CosSkracenica,"
    " i.SRT_CosRezultat, i.SRT_VltVreme, h.ZRT_CosIdentNo, h.ZRT_VldDatum,"
    " s.SFK_NusDeltaGranica, s.SFK_CosDeltaVrsta, s.SFK_OpiDeltaDani"
    " FROM tblSifrarnikKanala s"
    " INNER JOIN tblStavkeRezultataTestova i ON i.SRT_CosKanal = s.SFK_CosKanal AND i.SRT_OpiDisketa = s.SFK_OpiDisketa"
    " INNER JOIN tblZaglavljeRezultataTestova h"
    "  ON h.ZRT_CdiZaglavljeRezultataTestova = i.SRT_CdiZaglavljeRezultataTestova"
    " WHERE s.SFK_NusDeltaGranica IS NOT NULL AND i.SRT_CosDelta IS NULL"
    " ORDER BY h.ZRT_CosIdentNo, i.SRT_CdiStavkeRezulataTestova"};
const Db::Statement kUpisi{
    "DeltaUpisi",
    "UPDATE tblStavkeRezultataTestova SET SRT_CosDelta = ?, SRT_CosDeltaPrethodni = ?, SRT_VldDeltaPrethodni = ?,"
    " SRT_DssDeltaPodudaranje = ? WHERE SRT_CdiStavkeRezulataTestova = ? AND SRT_CosDelta IS NULL"};
// Clears the outcome of every checked item, so all of them wait again.
const Db::Statement kIspocetka{
    "DeltaIspocetka",
    "UPDATE tblStavkeRezultataTestova SET SRT_CosDelta = NULL, SRT_CosDeltaPrethodni = NULL,"
    " SRT_VldDeltaPrethodni = NULL, SRT_DssDeltaPodudaranje = NULL WHERE SRT_CosDelta IS NOT NULL"};
} // namespace

Provereno ProveriDan(QSqlDatabase dan, QSqlDatabase arhiva, bool ispocetka)
{
    Provereno ukupno;
    // Committed before the read, so the read then sees every item with a limit as waiting.
    if (ispocetka) {
        Db::WriteTransaction t(dan, kKorak);
        Db::run(dan, kKorak, kIspocetka).finish();
        t.commit();
    }

    struct Stavka {
        qint64 kljuc = 0;
        QString kanal;
        int disketa = 0;
        QString skracenica;
        QString rezultat;
        QString vreme;
        QString identNo;
        QDate datum;
        std::optional<Delta::Granica> granica;
    };
    QList<Stavka> stavke;
    {
        QSqlQuery& q = Db::run(dan, kKorak, kZaProveru);
        while (q.next()) {
            Stavka s;
            s.kljuc = q.value(0).toLongLong();
            s.kanal = Db::text(q.value(1));
            s.disketa = q.value(2).toInt();
            s.skracenica = Db::text(q.value(3));
            s.rezultat = Db::text(q.value(4));
            s.vreme = Db::text(q.value(5));
            s.identNo = Db::text(q.value(6));
            s.datum = Db::date(q.value(7));
            s.granica = Delta::IzPolja(q.value(8), q.value(9), q.value(10));
            stavke << s;
        }
        // The statement is finished before the patient lookups run their own statements on the
        // same connection.
        q.finish();
    }
    if (stavke.isEmpty())
        return ukupno;

    struct Upis {
        qint64 kljuc;
        QString oznaka;
        QString prethodni;
        QDate datum;
        QString podudaranje;
    };
    QList<Upis> upisi;
    // Each pass takes one group, from `od` up to but not including `doStavke`. The widest window
    // is used for all channels of the group: with limits of 7 and 30 days, history from 30 days
    // back is read.
    for (qsizetype od = 0; od < stavke.size();) {
        qsizetype doStavke = od;
        int dani = 0;
        while (doStavke < stavke.size() && stavke[doStavke].identNo == stavke[od].identNo) {
            if (stavke[doStavke].granica)
                dani = std::max(dani, stavke[doStavke].granica->dani);
            ++doStavke;
        }
        // A header without a valid date is checked as of today.
        const QDate danas = stavke[od].datum.isValid() ? stavke[od].datum : QDate::currentDate();
        const Identitet::Pacijent pacijent = PacijentDana(dan, stavke[od].identNo);
        const Nalaz nalaz = ZaPacijenta(dan, arhiva, pacijent, stavke[od].identNo, danas, danas.addDays(-dani));
        for (qsizetype i = od; i < doStavke; ++i) {
            const Stavka& s = stavke[i];
            // How the patient was recognised is written even when no earlier result was found.
            Upis u{s.kljuc, QString(), QString(), QDate(), Identitet::Kod(nalaz.nacin)};
            const std::optional<Rezultat> pre = PoslednjiPre(nalaz.rezultati, s.kanal, s.disketa, s.skracenica, s.vreme);
            // A result that does not parse as a number gets no mark, but its previous value and
            // date are still written.
            const std::optional<double> sada = Db::number(QVariant(s.rezultat.trimmed()));
            if (pre) {
                u.prethodni = pre->tekst;
                u.datum = pre->datum;
            }
            // The item is marked only when Delta::Proveri reports the limit exceeded.
            if (pre && sada &&
                Delta::Proveri(s.granica, *sada, danas, Delta::Prethodni{*pre->broj, pre->datum}) ==
                    Delta::Ishod::Prekoracena)
                u.oznaka = Delta::Oznaka();
            upisi << u;
        }
        od = doStavke;
    }

    Db::WriteTransaction t(dan, kKorak);
    for (const Upis& u : upisi) {
        QSqlQuery& q = Db::run(dan, kKorak, kUpisi,
                               {Db::textValue(u.oznaka), Db::textOrNull(u.prethodni), Db::dateValue(u.datum),
                                Db::textValue(u.podudaranje), u.kljuc});
        // Zero affected rows means the item was checked meanwhile; it is counted neither as
        // checked nor as marked.
        if (q.numRowsAffected() == 1) {
            ++ukupno.stavki;
            if (!u.oznaka.isEmpty())
                ++ukupno.oznaceno;
        }
        q.finish();
    }
    t.commit();
    return ukupno;
}

Provereno ProveriRadniDan(bool ispocetka)
{
    try {
        return ProveriDan(Db::connection(QStringLiteral("Zirevor902.mdb")),
                          Db::readOnlyConnection(QStringLiteral("Arhiva.mdb")), ispocetka);
    } catch (const Db::Error& e) {
        // The database text, when present, is put before the description, and the whole line is
        // cut to 1000 characters.
        const QString zasto = e.databaseText().isEmpty() ? QString() : e.databaseText() + QStringLiteral("; ");
        ErrorLog::write(DatotekaGreske(), {(e.step() + QStringLiteral(": ") + zasto + e.description()).left(1000)});
    }
    // After a failure, both counts are 0.
    return {};
}

} // namespace Prethodni
