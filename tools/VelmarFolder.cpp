/*
 * Lays out a laboratory folder and carries out the command-line tasks on it: copying the programs,
 * creating or upgrading the buffer, working and archive databases, and adding the units list,
 * report templates, access code and a first administrator. Each step appends lines to a Result and
 * clears ok when it fails, and what already exists is mostly kept. layOutOnServer and
 * migrateToServer also write the password and settings files and put a server to use through
 * Db::useServer, so that the working day and the archive become PostgreSQL schemas; each clears
 * the server again before returning. The user, alarm and audit tasks open the working database
 * through openWorkingDatabase and close it when they are done.
 */
#include "VelmarFolder.h"

#include "Cp1250.h"
#include "DbConnection.h"
#include "DbQuery.h"
#include "DbTransaction.h"
#include "Korisnici.h"
#include "PrelazakNaServer.h"
#include "PristupniKod.h"
#include "RadnaBaza.h"
#include "Revizija.h"
#include "Schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>
#include <QSettings>
#include <QSqlQuery>

#include <optional>

// The templates are compiled into this static library; this keeps the linker from
// dropping them.
static void initTemplates()
{
    // Registers the templates resource so that the :/templates/ paths read further down resolve.
    Q_INIT_RESOURCE(templates);
}

namespace {
// An existing file gets the tables and indexes of this release, in place.
void upgradeDatabase(const QString& path, Schema::File schema, VelmarFolder::Result& r)
{
    // from stays -1 and ok stays false when the file does not open as a database.
    QString error;
    int from = -1;
    bool ok = false;
    {
        // The handle lives only in this block, so it is gone before Db::close runs below.
        QSqlDatabase db = Db::connection(path);
        if (db.isOpen()) {
            from = Schema::version(db);
            const Schema::Result upgraded = Schema::upgrade(db, schema);
            ok = upgraded.ok;
            error = upgraded.error;
        } else {
            error = QStringLiteral("not a database");
        }
        // Reported only when the version changed; an up-to-date file gets no line beyond the
        // "kept" one from createDatabase.
        if (ok && from != Schema::version(db))
            r.lines << QStringLiteral("upgraded %1 from version %2 to %3").arg(path).arg(from).arg(Schema::version(db));
    }
    Db::close(path);
    if (!ok) {
        r.ok = false;
        r.lines << QStringLiteral("cannot upgrade %1: %2").arg(path, error);
    }
}

// On a server the working day and the archive are schemas of its database: made when
// missing, upgraded in place when they exist (another workstation may have made them).
void prepareOnServer(const QString& path, Schema::File schema, VelmarFolder::Result& r)
{
    // Dereferenced unchecked: createDatabase calls this only after Db::server() has tested true.
    const Baza::Podesavanja server = *Db::server();
    const QString where = QStringLiteral("schema %1 of database %2 on %3")
                              .arg(Schema::postgresSchema(schema), server.baza, server.host);
    QSqlDatabase db = Db::connection(path);
    // A negative version before preparing is reported as a created schema; otherwise the schema
    // existed and is kept with its old and new versions.
    const int from = db.isOpen() ? Schema::version(db) : -1;
    const Schema::Result prepared = db.isOpen() ? Schema::preparePostgres(db, schema)
                                                : Schema::Result{false, QStringLiteral("no connection to the server")};
    if (!prepared) {
        r.ok = false;
        r.lines << QStringLiteral("cannot prepare %1: %2").arg(where, prepared.error);
    } else if (from < 0) {
        r.lines << QStringLiteral("created %1").arg(where);
    } else {
        r.lines << QStringLiteral("kept %1 (version %2, now %3)").arg(where).arg(from).arg(Schema::version(db));
    }
    // The handle is dropped before Db::close, so the connection is no longer in use when it is
    // closed.
    db = QSqlDatabase();
    Db::close(path);
}

void createDatabase(const QDir& dir, const QString& name, Schema::File schema, VelmarFolder::Result& r)
{
    const QString path = dir.filePath(name);
    // The buffer always stays a local file; with a server, only the working day and the archive
    // become schemas.
    if (Db::server() && schema != Schema::File::Buffer) {
        prepareOnServer(path, schema, r);
        return;
    }
    if (QFileInfo::exists(path)) {
        r.lines << QStringLiteral("kept %1 (it exists; a database file is never replaced)").arg(path);
        upgradeDatabase(path, schema, r);
        return;
    }
    // Reached only when no file exists, so an existing database is upgraded in place, never
    // replaced.
    const Schema::Result created = Schema::createFile(path, schema);
    if (created) {
        r.lines << QStringLiteral("created %1").arg(path);
    } else {
        r.ok = false;
        r.lines << QStringLiteral("cannot create %1: %2").arg(path, created.error);
    }
}

// A laboratory's own list of units is kept as it is.
void createUnits(const QDir& dir, VelmarFolder::Result& r)
{
    const QString path = dir.filePath(VelmarFolder::unitsFile());
    if (QFileInfo::exists(path)) {
        r.lines << QStringLiteral("kept %1 (it exists)").arg(path);
        return;
    }
    QFile from(QStringLiteral(":/templates/Jedinice.txt"));
    QFile to(path);
    // NewOnly fails if the file appeared after the check, so a units list is never overwritten.
    // The whole template must be written and flushed for the step to count.
    if (from.open(QIODevice::ReadOnly) && to.open(QIODevice::NewOnly | QIODevice::WriteOnly) &&
        to.write(from.readAll()) == from.size() && to.flush()) {
        r.lines << QStringLiteral("created %1").arg(path);
        return;
    }
    r.ok = false;
    r.lines << QStringLiteral("cannot create %1: %2").arg(path, to.errorString());
}

// Copies to name.part, gives it the source's permissions so an executable stays executable, then
// swaps it in. Any leftover .part is removed first, since QFile::copy does not overwrite an
// existing file.
bool copyProgram(const QString& from, const QString& to)
{
    // A copy on top of a running program fails or corrupts it; a fresh file does neither.
    const QString part = to + QStringLiteral(".part");
    QFile::remove(part);
    if (!QFile::copy(from, part))
        return false;
    QFile::setPermissions(part, QFile::permissions(from));
    QFile::remove(to);
    return QFile::rename(part, to);
}
} // namespace

// Program names looked for in the programs folder; layOut skips any that is missing there.
QStringList VelmarFolder::programs()
{
    return {QStringLiteral("Zelvan"), QStringLiteral("Velmar"), QStringLiteral("Arhiva"),
            QStringLiteral("analyser-sim")};
}

// Runs in order: folders, programs, databases, units, templates, access code, and last the
// administrator, which needs the working database and runs only when every earlier step succeeded.
VelmarFolder::Result VelmarFolder::layOut(const QString& folder, const QString& programsFolder)
{
    Result r;
    QDir dir(folder);
    // Creating the template folder also creates the folder itself.
    if (!dir.mkpath(Schema::templateFolder())) {
        r.ok = false;
        r.lines << QStringLiteral("cannot create %1").arg(dir.filePath(Schema::templateFolder()));
        return r;
    }
    const QDir source(programsFolder);
    // An empty programs folder skips copying entirely, as migrateToServer asks.
    for (const QString& name : programsFolder.isEmpty() ? QStringList() : programs()) {
        const QString from = source.filePath(name);
        if (!QFileInfo::exists(from))
            continue;
        const QString to = dir.filePath(name);
        // Equal canonical paths mean the programs already run from this folder, even through a
        // link, so nothing is copied onto itself. A missing target has an empty canonical path and
        // never matches.
        if (QFileInfo(from).canonicalFilePath() == QFileInfo(to).canonicalFilePath()) {
            r.lines << QStringLiteral("%1 is already in place").arg(to);
        } else if (copyProgram(from, to)) {
            r.lines << QStringLiteral("copied %1").arg(to);
        } else {
            r.ok = false;
            r.lines << QStringLiteral("cannot copy %1 to %2").arg(from, to);
        }
    }
    // The buffer database is created twice: once as the working file, and once under its template
    // name.
    createDatabase(dir, Schema::fileName(Schema::File::Buffer), Schema::File::Buffer, r);
    createDatabase(dir, Schema::templateFile(Schema::File::Buffer),
                   Schema::File::Buffer, r);
    createDatabase(dir, Schema::fileName(Schema::File::Zirevor902), Schema::File::Zirevor902, r);
    createDatabase(dir, Schema::fileName(Schema::File::Arhiva), Schema::File::Arhiva, r);
    createUnits(dir, r);
    // A laboratory's own templates (its name, logo, signatures) are never replaced.
    initTemplates();
    // Templates the folder already has are kept, so a laboratory's edits survive another layOut.
    for (const QString& name : templates()) {
        const QString to = dir.filePath(name);
        if (QFileInfo::exists(to)) {
            r.lines << QStringLiteral("kept %1 (it exists)").arg(to);
        } else if (QFile::copy(QStringLiteral(":/templates/") + name, to)) {
            // A file copied out of the resources is read-only; the owner gets write permission so
            // the laboratory can edit it.
            QFile::setPermissions(to, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                          QFileDevice::ReadOther);
            r.lines << QStringLiteral("created %1").arg(to);
        } else {
            r.ok = false;
            r.lines << QStringLiteral("cannot create %1").arg(to);
        }
    }
    const QString code = PristupniKod::Datoteka(folder);
    if (QFileInfo::exists(code)) {
        r.lines << QStringLiteral("kept %1 (it exists)").arg(code);
    } else {
        QString error;
        // The plain code is shown only in this run's lines.
        if (PristupniKod::Snimi(folder, initialAccessCode(), &error)) {
            r.lines << QStringLiteral("created %1").arg(code);
            // Said once, here: the file keeps only its hash.
            r.lines << QStringLiteral("initial access code of the report designer: %1 "
                                      "(change it with: velmar-folder --access-code %2)")
                           .arg(initialAccessCode(), folder);
        } else {
            r.ok = false;
            r.lines << error;
        }
    }
    if (r.ok) {
        // Its lines are appended and its ok replaces r.ok, which was true here.
        const Result admin = ensureAdministrator(folder);
        r.ok = admin.ok;
        r.lines << admin.lines;
    }
    return r;
}

QStringList VelmarFolder::templates()
{
    return {QStringLiteral("StampanjeRezultata.frf"), QStringLiteral("StampanjeRezultata1.frf"),
            QStringLiteral("Protokol.frf"), QStringLiteral("SifrarnikKanala.frf"), QStringLiteral("frArhiva.frf"),
            QStringLiteral("KontrolaKvaliteta.frf"), QStringLiteral("KumulativniIzvestaj.frf")};
}

QString VelmarFolder::initialAccessCode()
{
    return QStringLiteral("#qaxvr427");
}

VelmarFolder::Result VelmarFolder::setAccessCode(const QString& folder, const QString& code)
{
    Result r;
    if (!QFileInfo(folder).isDir()) {
        r.ok = false;
        r.lines << QStringLiteral("%1 is not a folder").arg(folder);
        return r;
    }
    // Checked before the folder's file is touched, so a rejected code leaves the old one in force.
    if (!PristupniKod::Prihvatljiv(code)) {
        r.ok = false;
        r.lines << QStringLiteral("an empty or blank access code is not accepted");
        return r;
    }
    QString error;
    if (!PristupniKod::Snimi(folder, code, &error)) {
        r.ok = false;
        r.lines << error;
        return r;
    }
    r.lines << QStringLiteral("changed the access code in %1").arg(PristupniKod::Datoteka(folder));
    return r;
}

VelmarFolder::Result VelmarFolder::loadAlarms(const QString& csvFile, const QString& folder)
{
    Result r;
    // Each failure marks r and returns a copy of it, so every early return carries its reason.
    const auto fail = [&r](const QString& line) {
        r.ok = false;
        r.lines << line;
        return r;
    };
    QFile csv(csvFile);
    if (!csv.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read %1").arg(csvFile));
    struct Alarm {
        QString code, name, priority;
    };
    QList<Alarm> alarms;
    QSet<QString> codes;
    // Decoded as CP1250 and split on LF; a CR before the LF is removed by trimmed() below.
    const QStringList lines = Cp1250::toUnicode(csv.readAll()).split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // code;name with an optional priority. "A1;Name" gives two fields, and value(2) then
        // yields an empty priority.
        const QStringList f = line.split(QLatin1Char(';'));
        const QString where = QStringLiteral("%1 line %2").arg(csvFile).arg(i + 1);
        if (f.size() < 2 || f.size() > 3)
            return fail(where + QStringLiteral(": expected code;name;priority"));
        Alarm a{f[0].trimmed(), f[1].trimmed(), f.value(2).trimmed()};
        if (a.code.isEmpty() || a.code.size() > 50 || a.name.size() > 50 || a.priority.size() > 50)
            return fail(where + QStringLiteral(": empty code or a field longer than 50 characters"));
        // Codes compare case-insensitively: "a1" after "A1" is reported as given twice.
        if (codes.contains(a.code.toUpper()))
            return fail(where + QStringLiteral(": code %1 given twice").arg(a.code));
        codes.insert(a.code.toUpper());
        alarms << a;
    }
    const QString path = QDir(folder).filePath(Schema::fileName(Schema::File::Zirevor902));
    // The whole file is checked before the database is opened, so a bad line leaves tblAlarmi
    // unchanged.
    if (!QFileInfo(path).isFile())
        return fail(QStringLiteral("%1 does not exist").arg(path));
    QSqlDatabase db = Db::connection(path);
    if (!db.isOpen())
        return fail(QStringLiteral("cannot open %1").arg(path));
    // The DELETE and all the inserts run in one transaction, committed only after every insert has
    // run.
    Db::Transaction transaction(db);
    if (!transaction.active())
        return fail(QStringLiteral("cannot open %1: %2").arg(path, transaction.error()));
    static const Db::Statement kAppendAlarm{
        "AppendAlarm", "INSERT INTO tblAlarmi (ARI_CdsAlarm, ARI_DssIme, ARI_CdsPrioritet) VALUES (?, ?, ?)"};
    std::optional<QString> error;
    try {
        Db::run(db, QString(), QStringLiteral("DELETE FROM tblAlarmi"));
        // An empty field is stored as the empty string, never as NULL.
        for (const Alarm& a : alarms)
            Db::run(db, kAppendAlarm, {Db::textValue(a.code), Db::textValue(a.name), Db::textValue(a.priority)});
        if (!transaction.commit())
            error = transaction.error();
    } catch (const Db::Error& e) {
        error = e.databaseText();
    }
    if (error)
        return fail(QStringLiteral("cannot load the alarms into %1: %2").arg(path, *error));
    r.lines << QStringLiteral("loaded %1 alarm codes into %2").arg(alarms.size()).arg(path);
    return r;
}

namespace {
// The working database of `folder`, open; an empty name and a line in `r` when it is not.
QString openWorkingDatabase(const QString& folder, VelmarFolder::Result& r)
{
    const QString path = QDir(folder).filePath(Schema::fileName(Schema::File::Zirevor902));
    // On a server the working database is a schema, not a file beside the programs.
    if (!Db::server() && !QFileInfo(path).isFile()) {
        r.ok = false;
        r.lines << QStringLiteral("%1 does not exist (lay the folder out first: velmar-folder %2)").arg(path, folder);
        return {};
    }
    // The connection stays open for the caller, who closes it with Db::close(path).
    if (!Db::connection(path).isOpen()) {
        r.ok = false;
        r.lines << QStringLiteral("cannot open %1").arg(path);
        return {};
    }
    return path;
}

// Who a change from the command line is recorded under: the tool and the system's user.
QString commandLineUser()
{
    // USER, else LOGNAME; for example "velmar-folder:lab", or just "velmar-folder" when neither is
    // set.
    const QString user = qEnvironmentVariable("USER", qEnvironmentVariable("LOGNAME"));
    return QStringLiteral("velmar-folder") + (user.isEmpty() ? QString() : QLatin1Char(':') + user);
}

// Ten picks from 32 characters (24 letters, 8 digits) by the system generator give 32^10 = 2^50
// possible passwords.
QString randomPassword()
{
    // No letters that read alike (l, 1, O, 0), as it is copied from the screen by hand.
    static const char kZnaci[] = "abcdefghijkmnpqrstuvwxyz23456789";
    QString p;
    for (int i = 0; i < 10; ++i)
        p += QLatin1Char(kZnaci[QRandomGenerator::system()->bounded(int(sizeof kZnaci - 1))]);
    return p;
}
} // namespace

VelmarFolder::Result VelmarFolder::ensureAdministrator(const QString& folder)
{
    Result r;
    const QString path = openWorkingDatabase(folder, r);
    if (path.isEmpty())
        return r;
    try {
        // Any existing user ends the step, so running it again never adds a second administrator
        // or changes a password.
        if (!Korisnici::Svi(Db::connection(path)).isEmpty())
            return r;
        const QString password = randomPassword();
        Korisnici::Postavi(Db::connection(path),
                           {0, QStringLiteral("admin"), QStringLiteral("Administrator"), Korisnici::Uloga::Administrator, true},
                           password, commandLineUser());
        // Said once, here: the database keeps only its hash.
        r.lines << QStringLiteral("initial password of the user admin (administrator): %1 "
                                  "(change it with: velmar-folder --user %2 admin Administrator administrator)")
                       .arg(password, folder);
    } catch (const Db::Error& e) {
        r.ok = false;
        r.lines << QStringLiteral("cannot record the administrator in %1: %2").arg(path, e.message());
    }
    Db::close(path);
    return r;
}

VelmarFolder::Result VelmarFolder::setUser(const QString& folder, const QString& code, const QString& name,
                                           const QString& role, const QString& password)
{
    Result r;
    // The role is checked before the database is opened, so an unknown role touches nothing.
    const std::optional<Korisnici::Uloga> uloga = Korisnici::UlogaIz(role);
    if (!uloga) {
        r.ok = false;
        r.lines << QStringLiteral("unknown role %1 (tehnicar, lekar or administrator)").arg(role);
        return r;
    }
    const QString path = openWorkingDatabase(folder, r);
    if (path.isEmpty())
        return r;
    try {
        const Korisnici::Korisnik k =
            Korisnici::Postavi(Db::connection(path), {0, code, name, *uloga, true}, password, commandLineUser());
        r.lines << QStringLiteral("user %1 (%2, %3) is set in %4").arg(k.sifra, k.ime, role, path);
    } catch (const Db::Error& e) {
        r.ok = false;
        // The database's own text is preferred when there is one, for example a constraint the new
        // user broke.
        r.lines << (e.databaseText().isEmpty() ? e.message() : e.databaseText());
    }
    Db::close(path);
    return r;
}

VelmarFolder::Result VelmarFolder::verifyAudit(const QString& folder)
{
    Result r;
    const QString path = openWorkingDatabase(folder, r);
    if (path.isEmpty())
        return r;
    try {
        const Revizija::Provera p = Revizija::Proveri(Db::connection(path));
        // prviLos holds the first row that fails the check; when it is empty, every row passed and
        // redova counts them.
        if (p.prviLos) {
            r.ok = false;
            r.lines << QStringLiteral("the audit trail of %1 is broken at row %2: %3").arg(path).arg(*p.prviLos).arg(p.razlog);
        } else {
            r.lines << QStringLiteral("the audit trail of %1 holds: %2 rows, each as it was written").arg(path).arg(p.redova);
        }
    } catch (const Db::Error& e) {
        r.ok = false;
        r.lines << QStringLiteral("cannot read the audit trail of %1: %2").arg(path, e.message());
    }
    Db::close(path);
    return r;
}

namespace {
// The password into the folder's Lozinka.txt, readable by its owner only from the first
// byte; the server's settings then name that file. False (and a line) when it fails.
bool writePassword(const QDir& dir, Baza::Podesavanja& server, const std::optional<QString>& password,
                   VelmarFolder::Result& r)
{
    // With no new password, a password file already named is made absolute against the current
    // directory, so the settings keep pointing at the same file.
    if (!password) {
        if (!server.lozinkaFajl.isEmpty())
            server.lozinkaFajl = QFileInfo(server.lozinkaFajl).absoluteFilePath();
        return true;
    }
    const QString path = dir.filePath(VelmarFolder::passwordFile());
    // Removed first because NewOnly refuses an existing file; creating the file new with
    // owner-only permissions means it is never readable by others, even for a moment.
    QFile::remove(path);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        f.write(password->toUtf8() + '\n') < 0 || !f.flush()) {
        r.ok = false;
        r.lines << QStringLiteral("cannot write %1: %2").arg(path, f.errorString());
        return false;
    }
    server.lozinkaFajl = path;
    r.lines << QStringLiteral("wrote the password to %1 (readable by its owner only)").arg(path);
    return true;
}

// Gives the folder the next workstation number on the server and inserts its watermark
// row, in one transaction under a lock so that two folders laid out at the same
// moment cannot take one number. False (and a line) when it fails.
bool takeWorkstationNumber(Baza::Podesavanja& server, VelmarFolder::Result& r)
{
    const QString file = Schema::fileName(Schema::File::Zirevor902);
    const QString step = QStringLiteral("workstation number");
    try {
        // The server connection is the one named after the working file, which layOut has just
        // prepared as a schema.
        const QSqlDatabase db = Db::connection(file);
        Db::WriteTransaction t(db, step);
        // The advisory lock is held until the transaction ends, so a second folder waits here
        // until this number has been inserted.
        Db::run(db, step, QStringLiteral("SELECT pg_advisory_xact_lock(hashtext('labhost radno mesto'))"));
        QSqlQuery najveci = Db::run(db, step, QStringLiteral("SELECT max(PRB_Cdi) FROM tblPrijemBuffer"));
        // The largest number plus one; an empty table reads NULL, which gives 0 and so 1. For
        // example, numbers 1 and 2 give 3.
        const int broj = (najveci.next() ? najveci.value(0).toInt() : 0) + 1;
        // Released before the insert on the same connection.
        najveci.finish();
        Db::run(db, step, QStringLiteral("INSERT INTO tblPrijemBuffer (PRB_Cdi, PRB_CdiBufferZadnji) VALUES (?, 0)"),
                {broj});
        t.commit();
        // Set only after the commit, so the settings never name a number that was not stored.
        server.radnoMesto = broj;
    } catch (const Db::Error& e) {
        r.ok = false;
        r.lines << QStringLiteral("cannot give the folder a workstation number: %1").arg(e.message());
    }
    Db::close(file);
    if (r.ok)
        r.lines << QStringLiteral("the folder is workstation %1 on the server").arg(server.radnoMesto);
    return r.ok;
}

bool writeSettings(const QDir& dir, const Baza::Podesavanja& server, VelmarFolder::Result& r)
{
    // clear() drops every key already in the file, so nothing from a former setup remains beside
    // the server's keys.
    const QString ini = dir.filePath(QLatin1String(Baza::kDatoteka));
    QSettings s(ini, QSettings::IniFormat);
    s.clear();
    s.beginGroup(QStringLiteral("Baza"));
    s.setValue(QStringLiteral("Motor"), QStringLiteral("PostgreSQL"));
    s.setValue(QStringLiteral("Host"), server.host);
    s.setValue(QStringLiteral("Port"), server.port);
    s.setValue(QStringLiteral("Baza"), server.baza);
    s.setValue(QStringLiteral("Korisnik"), server.korisnik);
    if (!server.lozinkaFajl.isEmpty())
        s.setValue(QStringLiteral("LozinkaFajl"), server.lozinkaFajl);
    s.setValue(QStringLiteral("RadnoMesto"), server.radnoMesto);
    s.endGroup();
    // sync() writes the file, and status() then shows whether that worked.
    s.sync();
    if (s.status() != QSettings::NoError) {
        r.ok = false;
        r.lines << QStringLiteral("cannot write %1").arg(ini);
        return false;
    }
    r.lines << QStringLiteral("wrote %1: the working day and the archive live on %2, database %3")
                   .arg(ini, server.host, server.baza);
    return true;
}

// The server put to use, and asked whether it answers.
bool useServer(const Baza::Podesavanja& server, const QString& folder, VelmarFolder::Result& r)
{
    // RadnaBaza::Proveri has to reach the server through Db, so the server is put to use first.
    Db::useServer(server);
    const RadnaBaza::Ishod answers = RadnaBaza::Proveri(folder);
    if (answers.ok)
        return true;
    r.ok = false;
    // Carriage returns become spaces, so the message stays a single line.
    r.lines << QString(answers.poruka).replace(QLatin1Char('\r'), QLatin1Char(' '));
    // A server that does not answer is cleared again, so Db is left as it was before the call.
    Db::useServer(std::nullopt);
    return false;
}
} // namespace

VelmarFolder::Result VelmarFolder::layOutOnServer(const QString& folder, const QString& programsFolder,
                                                  Baza::Podesavanja server, const std::optional<QString>& password)
{
    Result r;
    QDir dir(folder);
    if (!dir.mkpath(QStringLiteral("."))) {
        r.ok = false;
        r.lines << QStringLiteral("cannot create %1").arg(folder);
        return r;
    }
    // Password file, then settings, then a check that the server answers; each step stops the
    // chain when it fails.
    if (!writePassword(dir, server, password, r) || !writeSettings(dir, server, r) || !useServer(server, folder, r))
        return r;
    // layOut creates the schemas on the server and the local files.
    const Result laid = layOut(folder, programsFolder);
    r.ok = laid.ok;
    r.lines << laid.lines;
    // The number can be taken only once the working schema exists. The settings are then written
    // again, this time with it.
    if (r.ok && takeWorkstationNumber(server, r))
        writeSettings(dir, server, r);
    Db::useServer(std::nullopt);
    return r;
}

VelmarFolder::Result VelmarFolder::migrateToServer(const QString& folder, Baza::Podesavanja server,
                                                   const std::optional<QString>& password)
{
    Result r;
    QDir dir(folder);
    // A folder that already has settings is refused, so only a folder of SQLite files is migrated.
    if (QFileInfo::exists(dir.filePath(QLatin1String(Baza::kDatoteka)))) {
        r.ok = false;
        r.lines << QStringLiteral("%1 already has %2: it is not a folder of SQLite files")
                       .arg(folder, QLatin1String(Baza::kDatoteka));
        return r;
    }
    if (!writePassword(dir, server, password, r) || !useServer(server, folder, r))
        return r;
    const PrelazakNaServer::Ishod copied = PrelazakNaServer::Prenesi(folder, server);
    r.lines << copied.linije;
    // Only a verified copy switches the folder over; its SQLite files stay as they were.
    if (!copied.ok) {
        r.ok = false;
        Db::useServer(std::nullopt);
        return r;
    }
    // The copied watermark row is this folder's: it keeps number 1, so that its buffer
    // rows already stored are not taken again.
    server.radnoMesto = 1;
    if (writeSettings(dir, server, r)) {
        // With no programs folder, layOut only adds what the copy lacks: the units list, templates
        // and access code, plus an administrator if no user was copied.
        const Result laid = layOut(folder, QString());
        r.ok = laid.ok;
        r.lines << laid.lines;
    }
    // Also reached after a failed settings write, so the server is never left in use.
    Db::useServer(std::nullopt);
    return r;
}
