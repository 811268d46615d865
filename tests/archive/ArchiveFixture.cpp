/*
 * Builds and inspects archive databases for tests, either as a local SQLite file or as the
 * PostgreSQL schema that stands for the file's name on the server. The row builders (kanal,
 * pacijent, zaglavlje, stavka, velikiDan) write through insert on a connection the caller passes
 * in. dump, count, scalar, script and exec take a path instead and open a connection of their own
 * for the length of the call through Vlastita. Failures end the process through qFatal instead of
 * returning an error. dump spells names through a lower-case map built once from freshly created
 * schema files, so dumps of the two engines can be compared line by line.
 */
#include "ArchiveFixture.h"

#include "DbConnection.h"
#include "DbQuery.h"
#include "Schema.h"

#include <QFileInfo>
#include <QHash>
#include <QSqlError>
#include <QTemporaryDir>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

#include <algorithm>

// Prepares `sql` after Db::sqlFor has put it into the connection's dialect, binds `values` by
// position and runs it. The return value is the new row's key: lastInsertId on SQLite,
// Db::insertedKey on PostgreSQL, and 0 when the latter throws Db::Error.
qint64 ArchiveFixture::insert(QSqlDatabase db, const QString& sql, const QVariantList& values)
{
    QSqlQuery q(db);
    if (!q.prepare(Db::sqlFor(db, sql)))
        qFatal("%s", qPrintable(Db::describeFailure(q)));
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!Db::exec(q))
        qFatal("%s", qPrintable(Db::describeFailure(q)));
    if (!Db::isPostgres(db))
        return q.lastInsertId().toLongLong();
    try {
        return Db::insertedKey(db, q, QStringLiteral("insert"));
    } catch (const Db::Error&) {
        // A statement that inserts into a table without a key of its own.
        return 0;
    }
}

namespace {

// A connection of its own to `path`, closed and removed with the object; on the server the
// thread's connection to the file's schema.
class Vlastita
{
public:
    // When Db::schemaOnServer names a schema for `path`, the existing connection
    // Db::connection(file name) is borrowed and `name` stays empty. Otherwise a QSQLITE connection
    // is added under a fresh UUID, so that any number of instances can be open at once.
    explicit Vlastita(const QString& path)
    {
        if (!Db::schemaOnServer(path).isEmpty()) {
            server = Db::connection(QFileInfo(path).fileName());
            if (!server.isOpen())
                qFatal("cannot open %s on the server", qPrintable(path));
            return;
        }
        name = QUuid::createUuid().toString();
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open())
            qFatal("cannot open %s", qPrintable(path));
    }
    // Only a connection this object added is removed; the borrowed server connection is left
    // alone. Callers declare their QSqlDatabase and QSqlQuery copies after the object, so those
    // are destroyed before removeDatabase runs.
    ~Vlastita()
    {
        if (!name.isEmpty())
            QSqlDatabase::removeDatabase(name);
    }
    // An empty `name` is what marks the server case; on SQLite the connection is looked up by its
    // UUID on every call.
    QSqlDatabase db() const { return name.isEmpty() ? server : QSqlDatabase::database(name); }

private:
    QString name;
    QSqlDatabase server;
};

// The names of the tables and columns as the schema writes them, by their lower case:
// PostgreSQL folds the unquoted names that SQLite keeps, and a dump reads the same on both.
const QHash<QString, QString>& imena()
{
    static const QHash<QString, QString> sva = [] {
        QHash<QString, QString> out;
        QTemporaryDir dir;
        for (const Schema::File f : {Schema::File::Zirevor902, Schema::File::Arhiva}) {
            const QString path = dir.filePath(Schema::fileName(f));
            if (const Schema::Result r = Schema::createFile(path, f); !r)
                qFatal("%s", qPrintable(r.error));
            const QString ime = QUuid::createUuid().toString();
            {
                // The file itself, also while the server stands for its name.
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), ime);
                db.setDatabaseName(path);
                if (!db.open())
                    qFatal("cannot open %s", qPrintable(path));
                QSqlQuery q(db);
                q.exec(QStringLiteral("SELECT m.name, p.name FROM sqlite_master m, pragma_table_info(m.name) p "
                                      "WHERE m.type = 'table'"));
                while (q.next()) {
                    // Column 0 is the table name and column 1 the column name. A table name comes
                    // back once per column, so it is inserted again with the same value; if two
                    // names differ only in case, the last one read wins.
                    for (int i = 0; i < 2; ++i)
                        out.insert(q.value(i).toString().toLower(), q.value(i).toString());
                }
            }
            // The inner scope has already destroyed `db` and `q`, so no handle is still using the
            // connection when it is removed.
            QSqlDatabase::removeDatabase(ime);
        }
        return out;
    }();
    return sva;
}

// The key is the lower-case name, so PostgreSQL's folded "tblpacijenti" maps to "tblPacijenti". A
// SQLite name that already has capitals is not a key and is returned unchanged, which is the
// schema's spelling anyway. An unknown name is also returned as it is.
QString ime(const QString& naServeru)
{
    return imena().value(naServeru, naServeru);
}
} // namespace

// Inserts one channel whose name is the short name plus " naziv". It then adds one min/max row per
// entry of `opsezi`, tied to the channel's key and with 'godina' as both age units. Returns the
// channel's key; an empty `opsezi` leaves the channel without ranges.
qint64 ArchiveFixture::kanal(QSqlDatabase db, int disketa, const QString& kanal, const QString& skracenica,
                             double redosled, const QList<Opseg>& opsezi, const QString& jedinice)
{
    const qint64 id = insert(db,
                             QStringLiteral("INSERT INTO tblSifrarnikKanala (SFK_OpiDisketa, SFK_CosKanal, "
                                            "SFK_CosSkracenica, SFK_DssNaziv, SFK_CosJedinice, "
                                            "SFK_NuiRedosledStampe) VALUES (?, ?, ?, ?, ?, ?)"),
                             {disketa, kanal, skracenica, skracenica + QStringLiteral(" naziv"), jedinice, redosled});
    for (const Opseg& o : opsezi) {
        insert(db,
               QStringLiteral("INSERT INTO tblMaxMinVrednosti (MAX_CdiSifrarnikKanala, MAX_NusStarostOd, "
                              "MAX_VldVremeStarostOd, MAX_NusStarostDo, MAX_VldVremeStarostDo, MAX_NusZeneOd, "
                              "MAX_NusZeneDo, MAX_NusMuskarciOd, MAX_NusMuskarciDo) "
                              "VALUES (?, ?, 'godina', ?, 'godina', ?, ?, ?, ?)"),
               {id, o.starostOd, o.starostDo, o.zeneOd, o.zeneDo, o.muskarciOd, o.muskarciDo});
    }
    return id;
}

// The birth date is stored as ISO text (yyyy-MM-dd) and the print flag as 1 or 0. First name, ward
// and comment are fixed values.
qint64 ArchiveFixture::pacijent(QSqlDatabase db, const QString& ident, const QString& prezime, const QString& pol,
                                const QDate& rodjen, bool stampajDatRodj)
{
    return insert(db,
                  QStringLiteral("INSERT INTO tblPacijenti (PAC_CosIdentNo, PAC_DssIme, PAC_DssPrezime, PAC_DssPol, "
                                 "PAC_DssOdelenje, PAC_VldDatumRodjenja, PAC_DssKomentar, PAC_StampajDatRodj) "
                                 "VALUES (?, 'Ime', ?, ?, 'Interno', ?, 'komentar', ?)"),
                  {ident, prezime, pol, rodjen.toString(Qt::ISODate), stampajDatRodj ? 1 : 0});
}

// Every field but the ident is fixed. The header refers to its patient only through the ident
// text, so an ident with no patient row is accepted.
qint64 ArchiveFixture::zaglavlje(QSqlDatabase db, const QString& ident)
{
    return insert(db,
                  QStringLiteral("INSERT INTO tblZaglavljeRezultataTestova (ZRT_CosFrame, ZRT_CosFunctionChr, "
                                 "ZRT_CosSampleNo, ZRT_CosPositionNo, ZRT_CosIdentNo, ZRT_CosResultCount) "
                                 "VALUES ('1', 'N', '0001', '01', ?, '03')"),
                  {ident});
}

qint64 ArchiveFixture::stavka(QSqlDatabase db, qint64 zaglavlje, const QString& kanal, const QString& rezultat,
                              int disketa, const QString& alarm)
{
    return insert(db,
                  QStringLiteral("INSERT INTO tblStavkeRezultataTestova (SRT_CdiZaglavljeRezultataTestova, "
                                 "SRT_CosKanal, SRT_CosRezultat, SRT_CosAlarm, SRT_CosPatVred, SRT_OpiDisketa, "
                                 "SRT_DssPrioritet) VALUES (?, ?, ?, ?, '', ?, 'Rutina')"),
                  {zaglavlje, kanal, rezultat, alarm, disketa});
}

// Every row is written inside one transaction that is committed only at the end. For each channel
// k, the print order is (k * 7) % kanala; with kanala = 10, k = 3 gives 1. Each channel also gets
// two age ranges, 0–18 and 18–120, whose bounds grow with k.
void ArchiveFixture::velikiDan(QSqlDatabase db, int pacijenata, int stavkiPoPacijentu, int kanala, int bezPacijenta)
{
    if (!db.transaction())
        qFatal("%s", qPrintable(db.lastError().text()));
    for (int k = 1; k <= kanala; ++k)
        kanal(db, 1, QString::number(k), QStringLiteral("K%1").arg(k), (k * 7) % kanala,
              {{0, 18, 1, 2, 1.5, 2.5}, {18, 120, 3.0 + k, 5.0 + k, 3.5 + k, 5.5 + k}});
    // The same rows in each engine's words.
    const bool server = Db::isPostgres(db);
    // Patients 1..pacijenata get idents P000001 and so on and surnames Prezime1 and so on. Sex
    // alternates, the birth date is 400 + 13·i days before today, and the print flag is i % 2. For
    // example, i = 1 gives P000001, ženski, 413 days back and flag 1.
    insert(db, server ? QStringLiteral(
            "INSERT INTO tblPacijenti (PAC_CosIdentNo, PAC_DssIme, PAC_DssPrezime, PAC_DssPol, PAC_DssOdelenje, "
            "PAC_VldDatumRodjenja, PAC_DssKomentar, PAC_StampajDatRodj) "
            "SELECT 'P' || lpad(i::text, 6, '0'), 'Ime', 'Prezime' || i, "
            "CASE i % 2 WHEN 0 THEN 'muški' ELSE 'ženski' END, 'Interno', "
            "to_char(localtimestamp - make_interval(days => 400 + i * 13), 'YYYY-MM-DD'), '', i % 2 "
            "FROM generate_series(1, ?) AS n(i)")
                      : QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
            "INSERT INTO tblPacijenti (PAC_CosIdentNo, PAC_DssIme, PAC_DssPrezime, PAC_DssPol, PAC_DssOdelenje, "
            "PAC_VldDatumRodjenja, PAC_DssKomentar, PAC_StampajDatRodj) "
            "SELECT printf('P%06d', i), 'Ime', printf('Prezime%d', i), "
            "CASE i % 2 WHEN 0 THEN 'muški' ELSE 'ženski' END, 'Interno', "
            "date('now', 'localtime', printf('-%d days', 400 + i * 13)), '', i % 2 FROM n"),
        {pacijenata});
    // Writes pacijenata + bezPacijenta headers; the first pacijenata idents match patients and the
    // rest start with X and have none. With 2 and 1: 0001/P000001, 0002/P000002, 0003/X000003. The
    // bind lists differ because the placeholders appear in a different order in the two texts.
    insert(db, server ? QStringLiteral(
            "INSERT INTO tblZaglavljeRezultataTestova (ZRT_CosFrame, ZRT_CosFunctionChr, ZRT_CosSampleNo, "
            "ZRT_CosPositionNo, ZRT_CosIdentNo, ZRT_CosResultCount) "
            "SELECT '1', 'N', lpad(i::text, 4, '0'), '01', "
            "CASE WHEN i <= ? THEN 'P' ELSE 'X' END || lpad(i::text, 6, '0'), '10' FROM generate_series(1, ?) AS n(i)")
                      : QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
            "INSERT INTO tblZaglavljeRezultataTestova (ZRT_CosFrame, ZRT_CosFunctionChr, ZRT_CosSampleNo, "
            "ZRT_CosPositionNo, ZRT_CosIdentNo, ZRT_CosResultCount) "
            "SELECT '1', 'N', printf('%04d', i), '01', "
            "CASE WHEN i <= ? THEN printf('P%06d', i) ELSE printf('X%06d', i) END, '10' FROM n"),
        server ? QVariantList{pacijenata, pacijenata + bezPacijenta} : QVariantList{pacijenata + bezPacijenta, pacijenata});
    // Each header row already in the table gets items n = 0..stavkiPoPacijentu-1 on channel 1 + n
    // % kanala, with alarm 'A' whenever n % 5 = 0. The result is ((key·31 + n·17) % 1000) / 10 to
    // two places; key 1 with n = 0 gives "3.10". The binds are swapped again to match placeholder
    // order.
    insert(db, server ? QStringLiteral(
            "INSERT INTO tblStavkeRezultataTestova (SRT_CdiZaglavljeRezultataTestova, SRT_CosKanal, "
            "SRT_CosRezultat, SRT_CosAlarm, SRT_CosPatVred, SRT_OpiDisketa, SRT_DssPrioritet) "
            "SELECT h.ZRT_CdiZaglavljeRezultataTestova, CAST(1 + (n.i % ?) AS TEXT), "
            "to_char((h.ZRT_CdiZaglavljeRezultataTestova * 31 + n.i * 17) % 1000 / 10.0, 'FM9990.00'), "
            "CASE WHEN n.i % 5 = 0 THEN 'A' ELSE '' END, '', 1, 'Rutina' "
            "FROM tblZaglavljeRezultataTestova h, generate_series(0, ? - 1) AS n(i) "
            "ORDER BY h.ZRT_CdiZaglavljeRezultataTestova, n.i")
                      : QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ?) "
            "INSERT INTO tblStavkeRezultataTestova (SRT_CdiZaglavljeRezultataTestova, SRT_CosKanal, "
            "SRT_CosRezultat, SRT_CosAlarm, SRT_CosPatVred, SRT_OpiDisketa, SRT_DssPrioritet) "
            "SELECT h.ZRT_CdiZaglavljeRezultataTestova, CAST(1 + (n.i % ?) AS TEXT), "
            "printf('%.2f', (h.ZRT_CdiZaglavljeRezultataTestova * 31 + n.i * 17) % 1000 / 10.0), "
            "CASE WHEN n.i % 5 = 0 THEN 'A' ELSE '' END, '', 1, 'Rutina' "
            "FROM tblZaglavljeRezultataTestova h, n ORDER BY h.ZRT_CdiZaglavljeRezultataTestova, n.i"),
        server ? QVariantList{kanala, stavkiPoPacijentu} : QVariantList{stavkiPoPacijentu, kanala});
    if (!db.commit())
        qFatal("%s", qPrintable(db.lastError().text()));
}

// Emits "== table", then "-- col|col|…", then one line per row in which each value is type:text or
// NULL, joined by '|'. Tables come in sorted order and rows are ordered by their first column. A
// non-empty `samoTabele` limits the output to those tables.
QStringList ArchiveFixture::dump(const QString& path, const QStringList& samoTabele)
{
    QStringList out;
    Vlastita c(path);
    QSqlDatabase db = c.db();
    const bool server = Db::isPostgres(db);
    QStringList tables;
    {
        QSqlQuery q(db);
        q.exec(server ? QStringLiteral("SELECT table_name FROM information_schema.tables "
                                       "WHERE table_schema = current_schema() AND table_type = 'BASE TABLE'")
                      : QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"));
        while (q.next())
            tables << ime(q.value(0).toString());
    }
    // Binary order, as SQLite sorts the names.
    std::sort(tables.begin(), tables.end());
    for (const QString& t : tables) {
        // The filter compares against the name after ime(), so `samoTabele` must spell names as
        // the schema writes them.
        if (!samoTabele.isEmpty() && !samoTabele.contains(t))
            continue;
        out << QStringLiteral("== ") + t;
        QSqlQuery q(db);
        q.setForwardOnly(true);
        // Table names come from the file's own catalogue.
        if (!q.exec(QStringLiteral("SELECT * FROM \"%1\" ORDER BY 1").arg(server ? t.toLower() : t)))
            qFatal("%s", qPrintable(Db::describeFailure(q)));
        QStringList columns;
        for (int i = 0; i < q.record().count(); ++i)
            columns << ime(q.record().fieldName(i));
        out << QStringLiteral("-- ") + columns.join(QLatin1Char('|'));
        while (q.next()) {
            QStringList row;
            const QSqlRecord r = q.record();
            for (int i = 0; i < r.count(); ++i) {
                // SQLite gives every integer as a 64-bit one.
                const int id = q.value(i).typeId();
                // Int, UInt and ULongLong are reported as qlonglong, so a PostgreSQL int4 holding
                // 5 prints "qlonglong:5", the same as on SQLite. Every other value keeps its own
                // type name.
                const QString tip = id == QMetaType::Int || id == QMetaType::UInt || id == QMetaType::ULongLong
                                        ? QStringLiteral("qlonglong")
                                        : QString::fromLatin1(q.value(i).typeName());
                row << (q.value(i).isNull() ? QStringLiteral("NULL") : QStringLiteral("%1:%2").arg(tip, q.value(i).toString()));
            }
            out << row.join(QLatin1Char('|'));
        }
    }
    return out;
}

qint64 ArchiveFixture::count(const QString& path, const QString& table)
{
    // Unquoted, so that PostgreSQL folds the name as its schema did.
    return scalar(path, QStringLiteral("SELECT count(*) FROM %1").arg(table)).toLongLong();
}

// Returns the first column of the first row. A failing statement ends the process, and so does one
// that returns no row.
QVariant ArchiveFixture::scalar(const QString& path, const QString& sql)
{
    Vlastita c(path);
    QSqlQuery q(c.db());
    if (!q.exec(Db::sqlFor(c.db(), sql)) || !q.next())
        qFatal("%s", qPrintable(Db::describeFailure(q)));
    return q.value(0);
}

// The whole script runs in a single transaction; the error message names the file.
void ArchiveFixture::script(const QString& path, const QString& sql)
{
    Vlastita c(path);
    QSqlDatabase db = c.db();
    if (!db.transaction())
        qFatal("%s", qPrintable(db.lastError().text()));
    if (const Schema::Result r = Schema::execScript(db, sql); !r)
        qFatal("%s: %s", qPrintable(path), qPrintable(r.error));
    if (!db.commit())
        qFatal("%s", qPrintable(db.lastError().text()));
}

// On the server, `sql` goes through Db::sqlFor on the borrowed connection. On SQLite it runs
// exactly as written on a connection added for this call only, without a transaction, and that
// connection is removed once the inner scope has closed its handles.
void ArchiveFixture::exec(const QString& path, const QString& sql)
{
    if (!Db::schemaOnServer(path).isEmpty()) {
        Vlastita c(path);
        QSqlQuery q(c.db());
        if (!q.exec(Db::sqlFor(c.db(), sql)))
            qFatal("%s", qPrintable(Db::describeFailure(q)));
        return;
    }
    const QString name = QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open())
            qFatal("cannot open %s", qPrintable(path));
        QSqlQuery q(db);
        if (!q.exec(sql))
            qFatal("%s", qPrintable(Db::describeFailure(q)));
    }
    QSqlDatabase::removeDatabase(name);
}
