#pragma once
// Small archives for the viewer's tests: headers and items written straight into a fresh
// Arhiva.mdb (of the current version, of version 1 as an earlier release left it, or of the
// version before the dictionary of numbers and names).
#include "DbConnection.h"
#include "Schema.h"
#include "TestSupport.h"
#include "UDataModule.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QUuid>
#include <QVariant>
#include <QtTest>

struct ZaglavljeFixture {
    QString ident;
    QString ime;
    QString prezime;
    QString datum; // ZRT_VldDatum
    QVariant datumRodjenja = QVariant(); // PAC_VldDatumRodjenja, NULL when invalid
    bool prikaziDatumRodjenja = true;
    QString pol = QStringLiteral("ženski");
    QString odeljenje = QStringLiteral("Interno");
    bool bezPacijenta = false; // a sample whose number had no patient: PAC_CdiPacijenti NULL
};

struct StavkaFixture {
    QString ident;
    QString datum;
    QString skracenica;
    QVariant rezultat;
    QString patVred;
    // The result as written and the channel, kept since the archive's fourth version; both
    // left out (NULL) when null, as in rows archived before.
    QVariant tekst = QVariant();
    QVariant kanal = QVariant();
};

inline void izvrsiFixture(QSqlDatabase db, const QString& sql, const QVariantList& vrednosti = {})
{
    QSqlQuery q(db);
    if (!q.prepare(sql))
        qFatal("%s", qPrintable(Db::describeFailure(q)));
    for (const QVariant& v : vrednosti)
        q.addBindValue(v);
    if (!q.exec())
        qFatal("%s", qPrintable(Db::describeFailure(q)));
}

// A new archive at `path`: of the current version, or of version 1 (no trigram index).
// On a run against the server: a fresh archive schema there (of the current version only).
inline void napraviArhivu(const QString& path, bool verzija1 = false)
{
    if (TestFolder::onServer()) {
        if (verzija1)
            qFatal("an archive of an earlier release is a file");
        TestFolder::createOnServer(QFileInfo(path).fileName(), int(Schema::File::Arhiva));
        return;
    }
    if (!verzija1) {
        if (const Schema::Result r = Schema::createFile(path, Schema::File::Arhiva); !r)
            qFatal("%s", qPrintable(r.error));
        return;
    }
    const QString ime = QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), ime);
        db.setDatabaseName(path);
        if (!db.open())
            qFatal("cannot open %s", qPrintable(path));
        if (const Schema::Result r = Schema::create(db, Schema::File::Arhiva); !r)
            qFatal("%s", qPrintable(r.error));
        db.close();
    }
    QSqlDatabase::removeDatabase(ime);
}

// The version whose upgrade step brings the dictionary of numbers and names (found by its
// file, so a renumbered step needs no change here).
inline int verzijaSaRecnikom()
{
    for (int v = Schema::kVersion + 1; v <= Schema::latestVersion(Schema::File::Arhiva); ++v) {
        if (QFile::exists(QStringLiteral(":/db/Arhiva/upgrade/%1/01-ArhivaRecnik.sql").arg(v)))
            return v;
    }
    qFatal("no upgrade step brings ArhivaRecnik");
}

// A new archive at `path` of the version just before the dictionary, as the release before
// it left one: the creation script and the upgrade steps up to that version.
inline void napraviArhivuBezRecnika(const QString& path)
{
    napraviArhivu(path, true);
    const QString ime = QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), ime);
        db.setDatabaseName(path);
        if (!db.open())
            qFatal("cannot open %s", qPrintable(path));
        const int doVerzije = verzijaSaRecnikom() - 1;
        izvrsiFixture(db, QStringLiteral("BEGIN"));
        for (int v = Schema::kVersion + 1; v <= doVerzije; ++v) {
            const QDir folder(QStringLiteral(":/db/Arhiva/upgrade/%1").arg(v));
            for (const QString& skripta : folder.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
                QFile f(folder.filePath(skripta));
                if (!f.open(QIODevice::ReadOnly))
                    qFatal("cannot read %s", qPrintable(f.fileName()));
                if (const Schema::Result r = Schema::execScript(db, QString::fromUtf8(f.readAll())); !r)
                    qFatal("%s", qPrintable(r.error));
            }
        }
        izvrsiFixture(db, QStringLiteral("PRAGMA user_version = %1").arg(doVerzije));
        izvrsiFixture(db, QStringLiteral("COMMIT"));
        db.close();
    }
    QSqlDatabase::removeDatabase(ime);
}

// Writes the rows through a connection of its own, closed afterwards; on the server through
// the thread's connection to the archive's schema.
inline void upisi(const QString& path, const QList<ZaglavljeFixture>& zaglavlja, const QList<StavkaFixture>& stavke = {})
{
    const bool server = TestFolder::onServer();
    const QString ime = server ? QString() : QUuid::createUuid().toString();
    {
        QSqlDatabase db = server ? Db::connection(QFileInfo(path).fileName())
                                 : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), ime);
        if (!server)
            db.setDatabaseName(path);
        if (!db.isOpen() && !db.open())
            qFatal("%s", qPrintable(db.lastError().text()));
        if (!db.transaction())
            qFatal("%s", qPrintable(db.lastError().text()));
        for (const ZaglavljeFixture& z : zaglavlja)
            izvrsiFixture(db,
                          QStringLiteral("INSERT INTO ArhivaZRT (PAC_CdiPacijenti, PAC_CosIdentNo, PAC_DssIme, PAC_DssPrezime, "
                                         "ZRT_CosIdentNo, PAC_DssPol, PAC_VldDatumRodjenja, PAC_OplStampaj, ZRT_VldDatum, "
                                         "PAC_StampajDatRodj, PAC_DssKomentar, PAC_DssOdelenje) "
                                         "VALUES (?, ?, ?, ?, ?, ?, ?, 0, ?, ?, '', ?)"),
                          {z.bezPacijenta ? QVariant() : QVariant(1), z.ident, z.ime, z.prezime, z.ident, z.pol,
                           z.datumRodjenja, z.datum, z.prikaziDatumRodjenja ? 1 : 0, z.odeljenje});
        for (const StavkaFixture& s : stavke) {
            if (!s.tekst.isNull() || !s.kanal.isNull()) {
                izvrsiFixture(db,
                              QStringLiteral("INSERT INTO ArhivaSRT (SRT_CosPatVred, SRT_OpiDisketa, ZRT_CosIdentNo, "
                                             "SFK_CosSkracenica, SRT_CosRezultat, SRT_VldDatum, SRT_CosRezultatTekst, "
                                             "SRT_CosKanal) VALUES (?, 1, ?, ?, ?, ?, ?, ?)"),
                              {s.patVred, s.ident, s.skracenica.isEmpty() ? QVariant() : QVariant(s.skracenica),
                               s.rezultat, s.datum, s.tekst, s.kanal});
                continue;
            }
            izvrsiFixture(db,
                          QStringLiteral("INSERT INTO ArhivaSRT (SRT_CosPatVred, SRT_OpiDisketa, ZRT_CosIdentNo, "
                                         "SFK_CosSkracenica, SFK_DssNaziv, SRT_CosRezultat, SRT_DssPrioritet, MAX_NusZeneOd, "
                                         "MAX_NusZeneDo, MAX_NusMuskarciOd, MAX_NusMuskarciDo, SFK_CosJedinice, ARI_DssIme, "
                                         "SRT_VldDatum) VALUES (?, 1, ?, ?, ?, ?, 'Rutina', 1, 2, 1.5, 2.5, 'mmol/L', '', ?)"),
                          {s.patVred, s.ident, s.skracenica, s.skracenica + QStringLiteral(" naziv"), s.rezultat, s.datum});
        }
        if (!db.commit())
            qFatal("%s", qPrintable(db.lastError().text()));
        if (!server)
            db.close();
    }
    if (!server)
        QSqlDatabase::removeDatabase(ime);
}

// The keys of every header of the cursor's filter, in the order the print walks them.
inline QList<qint64> kljucevi(const Arhiva::TKursorZaglavlja& k)
{
    QList<qint64> out;
    k.ZaSvako([&out](const Arhiva::TZaglavlje& z) {
        out << z.AZR_Cdi;
        return true;
    });
    return out;
}
