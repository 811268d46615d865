/*
 * Builds each working-database statement on demand: every accessor passes its SQL to
 * DatotekeBaze::Pripremi, directly or through the private prepared helper. The returned query is
 * therefore bound to the caller's thread connection, and nothing is cached between calls. Only the
 * buffer-reset query comes with a parameter already bound; all the others leave binding to the
 * caller. The two patient-list accessors share one SELECT text, so their columns stay identical.
 */
#include "database/UDataModule.h"

#include "DbConnection.h"
#include "database/UDatotekeBaze.h"

namespace {
TDataModule1 instance;
} // namespace

TDataModule1* const DataModule1 = &instance;

QSqlDatabase TDataModule1::ADOConnection1() const
{
    return Db::connection(fileName());
}

QSqlQuery TDataModule1::prepared(const char* sql) const
{
    // The text is read as UTF-8, which keeps the non-ASCII letters in the quoted column aliases of
    // ADOQRezultati intact.
    return DatotekeBaze::Pripremi(fileName(), QString::fromUtf8(sql));
}

namespace {
// One text for the whole list and for the headers stored after a key, so that an appended
// row has the columns of the rows read before it.
QString prikazPoPacijentima(const char* uslov)
{
    // The condition is spliced between the join and ORDER BY, so a caller passes either nothing or
    // a clause that begins with a space, as " WHERE ...".
    return QStringLiteral("SELECT DISTINCT p.PAC_CdiPacijenti, p.PAC_DssIme, p.PAC_DssPrezime, h.ZRT_CosIdentNo,"
                          " p.PAC_DssPol, p.PAC_VldDatumRodjenja, p.PAC_OplStampaj, h.ZRT_VldDatum,"
                          " h.ZRT_CdiZaglavljeRezultataTestova, h.ZRT_OpiAnalizator, h.ZRT_DssStanje"
                          " FROM tblZaglavljeRezultataTestova h"
                          " LEFT JOIN tblPacijenti p ON p.PAC_CosIdentNo = h.ZRT_CosIdentNo") +
        QString::fromUtf8(uslov) + QStringLiteral(" ORDER BY h.ZRT_CdiZaglavljeRezultataTestova");
}
} // namespace

QSqlQuery TDataModule1::ADOQPrikazRezultataPoPacijentima() const
{
    return DatotekeBaze::Pripremi(fileName(), prikazPoPacijentima(""));
}

QSqlQuery TDataModule1::ADOQPrikazRezultataPoPacijentimaPosle() const
{
    // Only headers whose key is above :Posle; because the list is ordered by key, the appended
    // rows fall after those already shown.
    return DatotekeBaze::Pripremi(fileName(), prikazPoPacijentima(" WHERE h.ZRT_CdiZaglavljeRezultataTestova > :Posle"));
}

QSqlQuery TDataModule1::ADOQRezultati() const
{
    // Ordered by item key so that the grid shows the items in the order they arrived. The
    // reference range is the evaluation's, for the patient: the model fills it in, and the
    // previous result beside the delta mark.
    return prepared(
        "SELECT i.SRT_CdiStavkeRezulataTestova, h.ZRT_CosIdentNo AS \"Ident br\","
        " s.SFK_CosSkracenica AS \"Skraćenica\", s.SFK_DssNaziv AS \"Naziv\","
        " i.SRT_CosRezultat AS \"Rezultat\", s.SFK_CosJedinice AS \"Jedinice\","
        " NULL AS \"Referentni opseg\", a.ARI_DssIme AS \"Alarm\","
        " i.SRT_OpiDisketa AS \"Disketa\", i.SRT_CosPatVred AS \"Patološke vrednosti\","
        " i.SRT_DssPrioritet AS \"Prioritet\", i.SRT_OplZaStampu AS \"Za štampu\","
        " i.SRT_VltVreme AS \"Vreme\", i.SRT_CosKanal,"
        " i.SRT_CosDelta AS \"Delta\", NULL AS \"Prethodni\", i.SRT_CosDeltaPrethodni, i.SRT_VldDeltaPrethodni,"
        " i.SRT_DssDeltaPodudaranje"
        " FROM tblStavkeRezultataTestova i"
        " INNER JOIN tblZaglavljeRezultataTestova h"
        "  ON h.ZRT_CdiZaglavljeRezultataTestova = i.SRT_CdiZaglavljeRezultataTestova"
        " INNER JOIN tblSifrarnikKanala s ON s.SFK_CosKanal = i.SRT_CosKanal"
        " LEFT JOIN tblAlarmi a ON a.ARI_CdsAlarm = i.SRT_CosAlarm"
        " WHERE h.ZRT_CosIdentNo = :IdentNo AND i.SRT_OpiDisketa = s.SFK_OpiDisketa"
        " ORDER BY i.SRT_CdiStavkeRezulataTestova");
}

QSqlQuery TDataModule1::ADODSZaglavljeRezultataTestova() const
{
    return prepared("SELECT * FROM tblZaglavljeRezultataTestova"
                    " ORDER BY ZRT_CdiZaglavljeRezultataTestova");
}

QSqlQuery TDataModule1::ADODSPacijenti() const
{
    return prepared("SELECT * FROM tblPacijenti ORDER BY PAC_CdiPacijenti");
}

QSqlQuery TDataModule1::ADODSDupliraniIdentNoZaglavlje() const
{
    return prepared("SELECT * FROM tblDupliraniIdentNoZaglavlje"
                    " ORDER BY DIZ_CdiDupliraniIdentNoZaglavlje");
}

QSqlQuery TDataModule1::ADOQPrazanIdentNoZaglavlje() const
{
    return prepared("SELECT * FROM tblPrazanIdentNoZaglavlje"
                    " ORDER BY PIZ_CdiZaglavljeRezultataTestova");
}

QSqlQuery TDataModule1::ADOQUpdateStavkeZaStampu() const
{
    return prepared("UPDATE tblStavkeRezultataTestova SET SRT_OplZaStampu = :SRT_OplZaStampu"
                    " WHERE SRT_CdiStavkeRezulataTestova = :SRT_CdiStavkeRezulataTestova");
}

QSqlQuery TDataModule1::ADOQUpdateStampaj() const
{
    return prepared("UPDATE tblPacijenti SET PAC_OplStampaj = :PAC_OplStampaj"
                    " WHERE PAC_CdiPacijenti = :PAC_CdiPacijenti");
}

QSqlQuery TDataModule1::ADOQOdstiklirajZaStampu() const
{
    // There is no WHERE, so this clears the print flag on every patient row of the working
    // database.
    return prepared("UPDATE tblPacijenti SET PAC_OplStampaj = 0");
}

QSqlQuery TDataModule1::ADOQNulirajPrijemBuffer() const
{
    // The row is chosen by this workstation's number, so other workstations' watermarks stay
    // untouched; a number with no row updates nothing.
    QSqlQuery q = prepared("UPDATE tblPrijemBuffer SET PRB_CdiBufferZadnji = 0 WHERE PRB_Cdi = :PRB_Cdi");
    q.bindValue(QStringLiteral(":PRB_Cdi"), Db::radnoMesto());
    return q;
}

QSqlQuery TDataModule1::ADOQOtisakDana() const
{
    // coalesce turns the max of an empty table into 0, so an empty day gives 0, 0, 0, 0 instead of
    // NULLs. Each subquery stands alone, so the result is always exactly one row.
    return prepared("SELECT (SELECT coalesce(max(ZRT_CdiZaglavljeRezultataTestova), 0) FROM tblZaglavljeRezultataTestova),"
                    " (SELECT count(*) FROM tblZaglavljeRezultataTestova),"
                    " (SELECT coalesce(max(SRT_CdiStavkeRezulataTestova), 0) FROM tblStavkeRezultataTestova),"
                    " (SELECT coalesce(max(REV_CdiRevizija), 0) FROM tblRevizija)");
}
