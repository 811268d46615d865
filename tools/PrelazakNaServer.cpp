#include "PrelazakNaServer.h"

#include "DbConnection.h"
#include "DbPostgres.h"
#include "DbQuery.h"
#include "DbTransaction.h"
#include "Schema.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QUuid>
#include <QtEndian>

#include <algorithm>
#include <optional>

namespace
{
// Marks a null apart from every text, an empty one included.
const QString kNull = QStringLiteral("\u0000N");

struct Tabela {
    QString ime;           // as SQLite names it
    QStringList kolone;    // as SQLite names them
    QStringList roditelji; // the tables its foreign keys name
};

// The tables of a SQLite file that hold the laboratory's rows: its own tables, without the
// full-text indexes, which PostgreSQL keeps as indexes of the columns.
QList<Tabela> tabele(const QSqlDatabase& db)
{
    QList<Tabela> out;
    QStringList virtuelne;
    QSqlQuery q(db);
    q.exec(QStringLiteral(
        "SELECT name, sql FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
        "ORDER BY name"));
    QList<QPair<QString, QString>> sve;
    while (q.next())
        sve << qMakePair(q.value(0).toString(), q.value(1).toString());
    for (const auto& [ime, sql] : sve)
        if (sql.startsWith(QLatin1String("CREATE VIRTUAL"), Qt::CaseInsensitive)) virtuelne << ime;
    for (const auto& [ime, sql] : sve) {
        const bool senka = std::any_of(virtuelne.cbegin(), virtuelne.cend(), [&](const QString& v) {
            return ime == v || ime.startsWith(v + QLatin1Char('_'));
        });
        if (senka) continue;
        Tabela t{ime, {}, {}};
        QSqlQuery k(db);
        k.prepare(QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"));
        k.addBindValue(ime);
        k.exec();
        while (k.next())
            t.kolone << k.value(0).toString();
        QSqlQuery r(db);
        r.prepare(QStringLiteral("SELECT DISTINCT \"table\" FROM pragma_foreign_key_list(?)"));
        r.addBindValue(ime);
        r.exec();
        while (r.next())
            if (r.value(0).toString().compare(ime, Qt::CaseInsensitive) != 0)
                t.roditelji << r.value(0).toString();
        out << t;
    }
    // Each table after those its foreign keys name, so that every row finds its parent.
    QList<Tabela> poredak;
    QStringList gotove;
    while (!out.isEmpty()) {
        const auto spremna = std::find_if(out.begin(), out.end(), [&](const Tabela& t) {
            return std::all_of(t.roditelji.cbegin(), t.roditelji.cend(), [&](const QString& r) {
                return gotove.contains(r, Qt::CaseInsensitive) ||
                       std::none_of(out.cbegin(), out.cend(), [&](const Tabela& o) {
                           return o.ime.compare(r, Qt::CaseInsensitive) == 0;
                       });
            });
        });
        // A cycle of keys is left in name order: its inserts then fail and say so.
        const auto uzeta = spremna == out.end() ? out.begin() : spremna;
        gotove << uzeta->ime;
        poredak << *uzeta;
        out.erase(uzeta);
    }
    return poredak;
}

QString navodnici(const QSqlDatabase& db, const QString& ime)
{
    return db.driver()->escapeIdentifier(ime, QSqlDriver::TableName);
}

struct Greska {
    QString tekst;
};

// A statement that cannot be prepared (DDL), run as it is.
void naredba(const QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql)) throw Greska{Db::describeFailure(q)};
}

// The file's tables copied into `shema` on `pg` inside the caller's transaction, each then
// read back and compared.
void kopiraj(const QSqlDatabase& lite, const QSqlDatabase& pg, const QString& shema,
             const QString& fajl, QStringList& linije)
{
    const QString sh = navodnici(pg, shema);
    const QList<Tabela> sve = tabele(lite);
    const auto naServeru = [&](const Tabela& t) {
        return sh + QLatin1Char('.') + navodnici(pg, t.ime.toLower());
    };
    // Children first: the fresh schema's own defaults (alarm codes, settings) give way to
    // the file's rows. Triggers would add rows of their own (the archive's dictionary) or
    // refuse the audit trail's rows as they are: the rows are copied as the file holds them.
    for (auto it = sve.crbegin(); it != sve.crend(); ++it) {
        QSqlQuery postoji =
            Db::run(pg, QString(), QStringLiteral("SELECT to_regclass(?) IS NOT NULL"),
                    {shema + QLatin1Char('.') + it->ime.toLower()});
        if (!postoji.next() || !postoji.value(0).toBool())
            throw Greska{
                QStringLiteral("%1: table %2 has no counterpart on the server").arg(fajl, it->ime)};
        postoji.finish();
        naredba(pg, QStringLiteral("ALTER TABLE %1 DISABLE TRIGGER USER").arg(naServeru(*it)));
        Db::run(pg, QString(), QStringLiteral("DELETE FROM %1").arg(naServeru(*it)));
    }
    for (const Tabela& t : sve) {
        QStringList liteKolone, pgKolone, mesta, tekst;
        for (const QString& k : t.kolone) {
            liteKolone << navodnici(lite, k);
            pgKolone << navodnici(pg, k.toLower());
            mesta << QStringLiteral("?");
            tekst << navodnici(pg, k.toLower()) + QStringLiteral("::text");
        }
        QSqlQuery citaj(lite);
        citaj.setForwardOnly(true);
        if (!citaj.exec(QStringLiteral("SELECT %1 FROM %2")
                            .arg(liteKolone.join(QLatin1String(", ")), navodnici(lite, t.ime))))
            throw Greska{Db::describeFailure(citaj)};
        QSqlQuery upis(pg);
        if (!upis.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                              .arg(naServeru(t), pgKolone.join(QLatin1String(", ")),
                                   mesta.join(QLatin1String(", ")))))
            throw Greska{Db::describeFailure(upis)};
        PrelazakNaServer::Kontrolni izvor;
        qint64 redova = 0;
        while (citaj.next()) {
            QStringList red;
            for (int i = 0; i < t.kolone.size(); ++i) {
                upis.bindValue(i, citaj.value(i));
                red << PrelazakNaServer::Tekst(citaj.value(i));
            }
            if (!upis.exec()) throw Greska{Db::describeFailure(upis)};
            izvor.Dodaj(red);
            ++redova;
        }
        naredba(pg, QStringLiteral("ALTER TABLE %1 ENABLE TRIGGER USER").arg(naServeru(t)));
        // Keys drawn on the server go on after the copied ones.
        for (const QString& k : t.kolone) {
            QSqlQuery niz =
                Db::run(pg, QString(), QStringLiteral("SELECT pg_get_serial_sequence(?, ?)"),
                        {shema + QLatin1Char('.') + t.ime.toLower(), k.toLower()});
            const QString sekvenca = niz.next() ? niz.value(0).toString() : QString();
            niz.finish();
            if (!sekvenca.isEmpty() && redova > 0)
                Db::run(pg, QString(),
                        QStringLiteral("SELECT setval(?, (SELECT max(%1) FROM %2))")
                            .arg(navodnici(pg, k.toLower()), naServeru(t)),
                        {sekvenca});
        }
        // Read back as the server holds it.
        PrelazakNaServer::Kontrolni cilj;
        qint64 procitano = 0;
        QSqlQuery nazad = Db::run(
            pg, QString(),
            QStringLiteral("SELECT %1 FROM %2").arg(tekst.join(QLatin1String(", ")), naServeru(t)));
        while (nazad.next()) {
            QStringList red;
            for (int i = 0; i < t.kolone.size(); ++i)
                red << (nazad.isNull(i) ? kNull : nazad.value(i).toString());
            cilj.Dodaj(red);
            ++procitano;
        }
        nazad.finish();
        if (procitano != redova || cilj.Vrednost() != izvor.Vrednost())
            throw Greska{
                QStringLiteral(
                    "%1: table %2 does not check out: %3 rows (checksum %4) in the file, %5 "
                    "(checksum %6) on the server")
                    .arg(fajl, t.ime)
                    .arg(redova)
                    .arg(izvor.Vrednost())
                    .arg(procitano)
                    .arg(cilj.Vrednost())};
        linije << QStringLiteral("%1 %2: %3 rows, checksum %4 on both")
                      .arg(fajl, t.ime)
                      .arg(redova)
                      .arg(izvor.Vrednost());
    }
}
} // namespace

void PrelazakNaServer::Kontrolni::Dodaj(const QStringList& red)
{
    QCryptographicHash h(QCryptographicHash::Sha256);
    for (const QString& v : red) {
        const QByteArray b = v.toUtf8();
        h.addData(QByteArray::number(b.size()) + ':');
        h.addData(b);
    }
    // A sum: the same for any order, and a row copied twice changes it.
    zbir += qFromBigEndian<quint64>(h.result().constData());
}

QString PrelazakNaServer::Kontrolni::Vrednost() const
{
    return QString::number(zbir, 16).rightJustified(16, QLatin1Char('0'));
}

QString PrelazakNaServer::Tekst(const QVariant& v)
{
    if (v.isNull()) return kNull;
    switch (v.typeId()) {
    case QMetaType::Double:
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::QByteArray:
        return QStringLiteral("\\x") + QString::fromLatin1(v.toByteArray().toHex());
    default:
        return v.toString();
    }
}

PrelazakNaServer::Ishod PrelazakNaServer::Prenesi(const QString& folder,
                                                  const Baza::Podesavanja& server)
{
    Ishod r;
    const QDir dir(folder);
    struct Fajl {
        Schema::File vrsta;
        QString putanja;
    };
    QList<Fajl> fajlovi;
    for (Schema::File f : {Schema::File::Zirevor902, Schema::File::Arhiva}) {
        const QString putanja = dir.filePath(Schema::fileName(f));
        if (QFileInfo(putanja).isFile()) {
            fajlovi << Fajl{f, putanja};
            continue;
        }
        if (f == Schema::File::Zirevor902) {
            r.ok = false;
            r.linije << QStringLiteral("%1 is missing: nothing to copy").arg(putanja);
            return r;
        }
        r.linije << QStringLiteral("%1 is missing: the server's archive starts empty").arg(putanja);
    }
    // A schema that is there already holds another folder's day, or will: it is never
    // written into.
    for (const Fajl& f : fajlovi) {
        QSqlDatabase naServeru = Db::connection(f.putanja);
        const bool postoji = !naServeru.isOpen() || Schema::version(naServeru) >= 0;
        naServeru = QSqlDatabase();
        Db::close(f.putanja);
        if (postoji) {
            r.ok = false;
            r.linije << QStringLiteral("schema %1 of database %2 already exists on the server (or "
                                       "the server cannot "
                                       "say): nothing was copied (a server schema is never "
                                       "overwritten; copy into a "
                                       "new database)")
                            .arg(Schema::postgresSchema(f.vrsta), server.baza);
            return r;
        }
    }
    // What this run made goes again when the copy fails, so that it can be run again.
    QStringList napravljene;
    const auto ukloniNapravljene = [&] {
        try {
            const QSqlDatabase db = Db::postgres(server, QStringLiteral("public"));
            for (const QString& shema : napravljene)
                naredba(db, QStringLiteral("DROP SCHEMA %1 CASCADE").arg(navodnici(db, shema)));
        } catch (const Db::Error& e) {
            r.linije << e.message();
        } catch (const Greska& g) {
            r.linije << g.tekst;
        }
    };
    for (const Fajl& f : fajlovi) {
        // The file at this release's version first, as the programs would bring it, so that
        // its tables are those of the server's schema.
        Schema::Result s = Schema::upgradeFile(f.putanja, f.vrsta);
        if (s) {
            // The schema on the server, made as the programs make it.
            QSqlDatabase naServeru = Db::connection(f.putanja);
            s = Schema::preparePostgres(naServeru, f.vrsta);
            naServeru = QSqlDatabase();
            Db::close(f.putanja);
            if (s) napravljene << Schema::postgresSchema(f.vrsta);
        }
        if (!s) {
            r.ok = false;
            r.linije << QStringLiteral("cannot prepare %1 for the server: %2")
                            .arg(Schema::fileName(f.vrsta), s.error);
            ukloniNapravljene();
            return r;
        }
    }

    QSqlDatabase pg;
    try {
        pg = Db::postgres(server, QStringLiteral("public"));
    } catch (const Db::Error& e) {
        r.ok = false;
        r.linije << e.message();
        ukloniNapravljene();
        return r;
    }
    std::optional<Db::Transaction> t(std::in_place, pg);
    if (!t->active()) {
        r.ok = false;
        r.linije << t->error();
        t.reset();
        ukloniNapravljene();
        return r;
    }
    QStringList linije;
    try {
        for (const Fajl& f : fajlovi) {
            const QString ime =
                QStringLiteral("prelazak-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
            const auto ukloni = qScopeGuard([&] { QSqlDatabase::removeDatabase(ime); });
            QSqlDatabase lite = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), ime);
            lite.setDatabaseName(f.putanja);
            lite.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=%1")
                                       .arg(Db::kBusyTimeoutMs));
            if (!lite.open()) throw Greska{QStringLiteral("cannot open %1").arg(f.putanja)};
            // One snapshot of the file, however long the copy takes.
            QSqlQuery(lite).exec(QStringLiteral("BEGIN"));
            kopiraj(lite, pg, Schema::postgresSchema(f.vrsta), Schema::fileName(f.vrsta), linije);
        }
    } catch (const Greska& g) {
        r.ok = false;
        linije << g.tekst;
    } catch (const Db::Error& e) {
        r.ok = false;
        linije << e.message();
    }
    if (r.ok && !t->commit()) {
        r.ok = false;
        linije << t->error();
    }
    if (!r.ok) {
        t.reset(); // rolled back
        ukloniNapravljene();
        r.linije << linije << QStringLiteral("nothing was copied to the server");
        return r;
    }
    r.linije << linije;
    return r;
}
