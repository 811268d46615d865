/*
 * Builds a fresh Zirevor902.mdb test database for the printing tests and copies the report
 * templates into a folder. maliDan recreates the file from the schema and then, in one
 * transaction, inserts channels with reference ranges, patients, result headers and result items.
 * The data covers odd cases: an unknown channel, an item not for printing, a header without a
 * patient, and the same channel number on another disk set. izvrsi and jedna run every statement
 * on the connection from zirevor; new ids are read back with max() right after each insert, so
 * inserts must stay sequential. fiksniDatum supplies constant DATE and TIME values.
 */
#include "StampaFixture.h"

#include "DbConnection.h"
#include "Schema.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>

namespace StampaFixture {

// Copies each of the five templates from LABHOST_TEMPLATES into folder; any failed copy aborts the
// run.
void sabloni(const QString& folder)
{
    for (const char* ime : {"StampanjeRezultata.frf", "StampanjeRezultata1.frf", "Protokol.frf",
                            "SifrarnikKanala.frf", "frArhiva.frf"}) {
        const QString to = QDir(folder).filePath(QLatin1String(ime));
        // QFile::copy does not overwrite an existing file, so a copy left by an earlier run is
        // removed first.
        QFile::remove(to);
        if (!QFile::copy(QStringLiteral(LABHOST_TEMPLATES "/") + QLatin1String(ime), to))
            qFatal("cannot copy %s", ime);
        // Sets the copy to owner read and write, so tests can change it and a later run can remove
        // it.
        QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
    }
}

// Every helper below gets its connection here, including the transaction and commit in maliDan.
QSqlDatabase zirevor()
{
    return Db::connection(QStringLiteral("Zirevor902.mdb"));
}

// Binds vrednosti to the ? placeholders in list order. A prepare or exec failure aborts with
// Db::describeFailure text, so the fixture never goes on half-built.
void izvrsi(const QString& sql, const QVariantList& vrednosti)
{
    QSqlQuery q(zirevor());
    if (!q.prepare(sql))
        qFatal("%s", qPrintable(Db::describeFailure(q)));
    for (const QVariant& v : vrednosti)
        q.addBindValue(v);
    if (!Db::exec(q))
        qFatal("%s", qPrintable(Db::describeFailure(q)));
}

// Returns column 0 of the first row, or an invalid QVariant when the query fails or has no rows.
// Callers' toLongLong then yields 0.
QVariant jedna(const QString& sql)
{
    QSqlQuery q(zirevor());
    if (!q.exec(sql) || !q.next())
        return {};
    return q.value(0);
}

QHash<QString, QString> fiksniDatum()
{
    return {{QStringLiteral("DATE"), QStringLiteral("01.02.2026")}, {QStringLiteral("TIME"), QStringLiteral("10:30")}};
}

namespace {
// Reads the new channel's id back as the largest id, which holds only while ids grow and nothing
// else writes in between. The range row spans ages 0 to 150 years, with female bounds zOd..zDo and
// male bounds mOd..mDo.
qint64 kanal(int disketa, const QString& kanal, const QString& skr, const QString& naziv, const QString& jed,
             double redosled, double zOd, double zDo, double mOd, double mDo)
{
    izvrsi(QStringLiteral("INSERT INTO tblSifrarnikKanala (SFK_OpiDisketa, SFK_CosKanal, SFK_CosSkracenica, "
                          "SFK_DssNaziv, SFK_CosJedinice, SFK_NuiRedosledStampe) VALUES (?, ?, ?, ?, ?, ?)"),
           {disketa, kanal, skr, naziv, jed, redosled});
    const qint64 id = jedna(QStringLiteral("SELECT max(SFK_CdiSifrarnikKanala) FROM tblSifrarnikKanala")).toLongLong();
    izvrsi(QStringLiteral("INSERT INTO tblMaxMinVrednosti (MAX_CdiSifrarnikKanala, MAX_NusStarostOd, "
                          "MAX_VldVremeStarostOd, MAX_NusStarostDo, MAX_VldVremeStarostDo, MAX_NusZeneOd, "
                          "MAX_NusZeneDo, MAX_NusMuskarciOd, MAX_NusMuskarciDo) VALUES (?, 0, 'godina', 150, 'godina', ?, ?, ?, ?)"),
           {id, zOd, zDo, mOd, mDo});
    return id;
}

// stampaj and datRodj are stored as 1 or 0. Every patient gets the same entry date and the same
// comment containing an en dash.
void pacijent(const QString& ident, const QString& ime, const QString& prezime, const QString& pol,
              const QString& rodjen, bool stampaj, bool datRodj, const QString& odeljenje)
{
    izvrsi(QStringLiteral("INSERT INTO tblPacijenti (PAC_CosIdentNo, PAC_DssIme, PAC_DssPrezime, PAC_DssPol, "
                          "PAC_VldDatumRodjenja, PAC_OplStampaj, PAC_StampajDatRodj, PAC_DssOdelenje, PAC_VldDatum, "
                          "PAC_DssKomentar) VALUES (?, ?, ?, ?, ?, ?, ?, ?, '2026-02-01', ?)"),
           {ident, ime, prezime, pol, rodjen, stampaj ? 1 : 0, datRodj ? 1 : 0, odeljenje,
            QStringLiteral("Hitno – kontrola")});
}

qint64 zaglavlje(const QString& ident, const QString& uzorak, const QString& pozicija)
{
    // Today's headers: a header of an earlier day would be archived when Velmar starts.
    izvrsi(QStringLiteral("INSERT INTO tblZaglavljeRezultataTestova (ZRT_CosIdentNo, ZRT_CosSampleNo, "
                          "ZRT_CosPositionNo) VALUES (?, ?, ?)"),
           {ident, uzorak, pozicija});
    // Returns the id of the header just inserted, by the same max() rule as kanal.
    return jedna(QStringLiteral("SELECT max(ZRT_CdiZaglavljeRezultataTestova) FROM tblZaglavljeRezultataTestova"))
        .toLongLong();
}

// Priority is always 'R'. The defaults give disk set 1, no alarm and an item marked for printing.
void stavka(qint64 z, const QString& kanal, const QString& rezultat, const QString& flag, int disketa = 1,
            const QString& alarm = QString(), bool zaStampu = true)
{
    izvrsi(QStringLiteral("INSERT INTO tblStavkeRezultataTestova (SRT_CdiZaglavljeRezultataTestova, SRT_CosKanal, "
                          "SRT_CosRezultat, SRT_CosPatVred, SRT_OpiDisketa, SRT_CosAlarm, SRT_OplZaStampu, "
                          "SRT_DssPrioritet) VALUES (?, ?, ?, ?, ?, ?, ?, 'R')"),
           {z, kanal, rezultat, flag, disketa, alarm, zaStampu ? 1 : 0});
}
} // namespace

void maliDan(bool dugacak)
{
    // Removes the old file so that createFile starts from an empty database.
    QFile::remove(QStringLiteral("Zirevor902.mdb"));
    if (const Schema::Result r = Schema::createFile(QStringLiteral("Zirevor902.mdb"), Schema::File::Zirevor902); !r)
        qFatal("%s", qPrintable(r.error));
    // One transaction: a commit per row would wait for the disk a hundred times.
    zirevor().transaction();
    kanal(1, QStringLiteral("1"), QStringLiteral("GLU"), QStringLiteral("Glukoza"), QStringLiteral("mmol/L"), 1, 3.9,
          6.1, 4.1, 6.4);
    kanal(1, QStringLiteral("2"), QStringLiteral("UREA"), QStringLiteral("Urea"), QStringLiteral("mmol/L"), 2, 2.5, 7.5,
          2.8, 8.1);
    kanal(1, QStringLiteral("3"), QStringLiteral("KREA"), QStringLiteral("Kreatinin"), QStringLiteral("µmol/L"), 3, 45,
          84, 1234.5, 1500);
    // The same channel number on disk set 2 is another test.
    kanal(2, QStringLiteral("1"), QStringLiteral("ŽELJ"), QStringLiteral("Železo"), QStringLiteral("µmol/L"), 4, 6.6,
          26, 10.6, 28.3);

    pacijent(QStringLiteral("101"), QStringLiteral("Đorđe"), QStringLiteral("Šćekić"), QStringLiteral("muški"),
             QStringLiteral("1960-05-04"), true, true, QStringLiteral("Interno"));
    pacijent(QStringLiteral("102"), QStringLiteral("Žana"), QStringLiteral("Čolić"), QStringLiteral("ženski"),
             QStringLiteral("1985-01-02"), false, false, QStringLiteral("Hirurgija"));
    pacijent(QStringLiteral("103"), QStringLiteral("Ljubiša"), QStringLiteral("Ćirić"), QStringLiteral("muški"),
             QStringLiteral("1972-11-30"), true, true, QStringLiteral("Dečje"));

    const qint64 z1 = zaglavlje(QStringLiteral("101"), QStringLiteral("11"), QStringLiteral("1"));
    stavka(z1, QStringLiteral("1"), QStringLiteral("7.2"), QStringLiteral("H"), 1, QStringLiteral("A"));
    stavka(z1, QStringLiteral("2"), QStringLiteral("5.0"), QString());
    stavka(z1, QStringLiteral("3"), QStringLiteral("1390"), QString());
    stavka(z1, QStringLiteral("9"), QStringLiteral("99.9"), QString()); // no such channel: left out
    stavka(z1, QStringLiteral("2"), QStringLiteral("4.4"), QString(), 1, QString(), false); // not for printing
    const qint64 z2 = zaglavlje(QStringLiteral("102"), QStringLiteral("12"), QStringLiteral("2"));
    stavka(z2, QStringLiteral("1"), QStringLiteral("3.1"), QStringLiteral("L"));
    // Channel 1 on disk set 2 is Železo, not Glukoza, so 15.2 belongs to that test.
    stavka(z2, QStringLiteral("1"), QStringLiteral("15.2"), QString(), 2);
    const qint64 z3 = zaglavlje(QStringLiteral("103"), QStringLiteral("13"), QStringLiteral("3"));
    stavka(z3, QStringLiteral("2"), QStringLiteral("9.8"), QStringLiteral("H"));
    const qint64 z4 = zaglavlje(QStringLiteral("999"), QStringLiteral("14"), QStringLiteral("4")); // no patient
    // Channel 1 on disk set 1 gives this orphan header a result that matches a real channel.
    stavka(z4, QStringLiteral("1"), QStringLiteral("4.0"), QString());

    if (dugacak) {
        pacijent(QStringLiteral("104"), QStringLiteral("Dušan"), QStringLiteral("Đukić"), QStringLiteral("muški"),
                 QStringLiteral("1990-07-15"), true, true, QStringLiteral("Interno"));
        const qint64 z = zaglavlje(QStringLiteral("104"), QStringLiteral("15"), QStringLiteral("5"));
        // Adds sixty channels, 101 to 160, on disk set 3 with print order 11 to 70 and results 0.5
        // to 30.0. For example, i = 7 gives channel 107, "A7", "Analiza 07", result 3.5 and flag
        // H. Every seventh item (7, 14, … 56) is flagged H, which makes eight in all.
        for (int i = 1; i <= 60; ++i) {
            const QString k = QString::number(100 + i);
            kanal(3, k, QStringLiteral("A%1").arg(i), QStringLiteral("Analiza %1").arg(i, 2, 10, QLatin1Char('0')),
                  QStringLiteral("U/L"), 10 + i, 1, 10, 1, 10);
            stavka(z, k, QString::number(i * 0.5, 'f', 1), i % 7 == 0 ? QStringLiteral("H") : QString(), 3);
        }
    }
    // If the commit fails, nothing was written, so the run stops instead of testing against an
    // empty day.
    if (!zirevor().commit())
        qFatal("cannot write the day");
}

} // namespace StampaFixture
