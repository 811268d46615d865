/*
 * Reads the working day for export, up to given key bounds, into one message per header with its
 * printable items. Headers that are not released are counted but not exported. Each item carries
 * the range its flag was judged by, worked out in C++ through RefOpseg::Opsezi and ZaPacijenta.
 * Small accessors summarise the result: the number of items, whether more than one analyzer is
 * involved, and the earliest date.
 */
#include "export/DanZaIzvoz.h"

#include "DbConnection.h"
#include "DbQuery.h"
#include "evaluation/UProveraPatVred.h"
#include "day/UIzdavanje.h"
#include "evaluation/UReferentniOpseg.h"

#include <QSqlQuery>
#include <QVariant>

namespace Izvoz {

namespace {
// Headers with their patient and their printable items; a header without such items gives
// one row with empty item columns. The item columns come from qryZaArhiviranjeFinal; the
// range is the one the item's flag was judged by (RefOpseg::ZaPacijenta), worked out here
// so that any engine runs the statement.
const char* const kSql =
    "SELECT h.ZRT_CdiZaglavljeRezultataTestova, h.ZRT_VldDatum, h.ZRT_CosSampleNo, "
    "p.PAC_CosIdentNo, p.PAC_DssIme, p.PAC_DssPrezime, p.PAC_DssPol, p.PAC_VldDatumRodjenja, "
    "i.SRT_CdiStavkeRezulataTestova, i.SRT_CosKanal, i.SRT_OpiDisketa, f.SFK_CosSkracenica, f.SFK_DssNaziv, "
    "i.SRT_CosRezultat, ifnull(f.SFK_CosJedinice, ''), i.SRT_CosPatVred, i.SRT_VltVreme, "
    "f.SFK_CdiSifrarnikKanala, p.PAC_StampajDatRodj, "
    "h.ZRT_OpiAnalizator, %1 "
    "FROM tblZaglavljeRezultataTestova h "
    "INNER JOIN tblPacijenti p "
    "  ON p.PAC_CosIdentNo = h.ZRT_CosIdentNo AND p.PAC_CdiPacijenti <= :pac "
    "LEFT JOIN (qryZaArhiviranjeFinal f "
    "  INNER JOIN tblStavkeRezultataTestova i "
    "    ON i.SRT_CdiStavkeRezulataTestova = f.SRT_CdiStavkeRezulataTestova "
    "   AND i.SRT_OplZaStampu = 1 AND i.SRT_CdiStavkeRezulataTestova <= :srt) "
    "  ON f.ZRT_CdiZaglavljeRezultataTestova = h.ZRT_CdiZaglavljeRezultataTestova "
    "WHERE h.ZRT_CdiZaglavljeRezultataTestova <= :zrt "
    "  AND lower(trim(ifnull(h.ZRT_CosFunctionChr, ''))) <> 'f' "
    "ORDER BY h.ZRT_CdiZaglavljeRezultataTestova, f.SFK_NuiRedosledStampe, i.SRT_CdiStavkeRezulataTestova";

// NULL gives a null QString; any other value is trimmed.
QString tekst(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString().trimmed();
}
} // namespace

int DanZaIzvoz::brojStavki() const
{
    int n = 0;
    for (const PorukaIzvoza& p : poruke)
        n += int(p.stavke.size());
    return n;
}

// Any analyzer number other than 1 counts; an empty day gives false.
bool DanZaIzvoz::viseAnalizatora() const
{
    for (const PorukaIzvoza& p : poruke) {
        if (p.analizator != 1)
            return true;
    }
    return false;
}

// The earliest valid yyyy-MM-dd prefix among the messages; an invalid QDate when none parses.
QDate DanZaIzvoz::dan() const
{
    QDate najstariji;
    for (const PorukaIzvoza& p : poruke) {
        const QDate d = QDate::fromString(p.datum.left(10), Qt::ISODate);
        if (d.isValid() && (!najstariji.isValid() || d < najstariji))
            najstariji = d;
    }
    return najstariji;
}

// The ranges and today's date are read once for all rows. %1 becomes the release condition and
// arrives as column 20. Rows come ordered by header, so a header's rows are consecutive. That lets
// a new message start whenever the key changes, and lets an unreleased header with many rows be
// counted once, since neizdato remembers the last one counted.
DanZaIzvoz ProcitajDan(QSqlDatabase db, const Granice& granice)
{
    const RefOpseg::Opsezi opsezi = RefOpseg::Opsezi::Ucitaj(db, QStringLiteral("Izvoz"));
    const QDate danas = QDate::currentDate();
    // Bound in the order the placeholders appear.
    QSqlQuery q = Db::run(db, QString(), QString::fromUtf8(kSql).arg(Izdavanje::UslovIzdato()),
                          {granice.pacijenti, granice.stavke, granice.zaglavlja});
    DanZaIzvoz dan;
    qint64 neizdato = 0;
    while (q.next()) {
        const qint64 zaglavlje = q.value(0).toLongLong();
        // Only released results leave the laboratory while they are released after validation.
        if (!q.value(20).toBool()) {
            if (zaglavlje != neizdato)
                ++dan.neizdatih;
            neizdato = zaglavlje;
            continue;
        }
        if (dan.poruke.isEmpty() || dan.poruke.last().zaglavlje != zaglavlje) {
            PorukaIzvoza p;
            p.zaglavlje = zaglavlje;
            p.datum = tekst(q.value(1));
            p.brojUzorka = tekst(q.value(2));
            p.identNo = tekst(q.value(3));
            p.ime = tekst(q.value(4));
            p.prezime = tekst(q.value(5));
            p.pol = tekst(q.value(6));
            p.datumRodjenja = tekst(q.value(7)).left(10);
            p.analizator = q.value(19).toInt();
            dan.poruke.append(p);
        }
        // The LEFT JOIN leaves the item key NULL when a header has no printable item. Such a
        // header still yields a message, but with no items.
        if (q.value(8).isNull())
            continue; // a header without printable items
        StavkaIzvoza s;
        s.kanal = tekst(q.value(9));
        s.disketa = q.value(10).toInt();
        s.skracenica = tekst(q.value(11));
        s.naziv = tekst(q.value(12));
        s.rezultat = tekst(q.value(13));
        s.jedinica = tekst(q.value(14));
        s.patVred = tekst(q.value(15));
        s.vreme = tekst(q.value(16));
        // A NULL code-list key gives no range, so both limits stay absent. The patient is built
        // from the raw sex and birth-date columns, and PAC_StampajDatRodj decides whether the age
        // is used.
        const RefOpseg::Kanal* k = q.value(17).isNull() ? nullptr : opsezi.PoKljucu(q.value(17).toLongLong());
        const std::optional<RefOpseg::Granice> g =
            k ? RefOpseg::ZaPacijenta(*k, {q.value(6).toString(), q.value(7), q.value(18).toInt() != 0}, danas) : std::nullopt;
        s.donja = g ? g->donja : std::nullopt;
        s.gornja = g ? g->gornja : std::nullopt;
        dan.poruke.last().stavke.append(s);
    }
    return dan;
}

} // namespace Izvoz
