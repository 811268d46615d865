#include "database/UDatotekeBaze.h"

#include "DbConnection.h"
#include "DbQuery.h"
#include "ErrorLog.h"
#include "ProgramFolder.h"
#include "RegionalFormat.h"
#include "Schema.h"
#include "database/UDMBuffer.h"
#include "database/UDataModule.h"
#include "YUDlg.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlError>
#include <QTemporaryFile>
#include <QUuid>
#include <QtDebug>

#include <algorithm>
#include <filesystem>
#include <system_error>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {
const QString kBackup = QStringLiteral("Backup");
const QString kGreska = QStringLiteral("Greska");
const QString kBrojac = QStringLiteral("BrBekapa.txt");

// Flushes a file (or, on POSIX, a folder after a rename) to the disk.
bool sinhronizuj(const QString& path, bool folder = false)
{
#ifdef Q_OS_WIN
    if (folder)
        return true;
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite))
        return false;
    return _commit(f.handle()) == 0;
#else
    const int fd = ::open(QFile::encodeName(path).constData(), folder ? O_RDONLY : O_RDWR);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
#endif
}

// An empty file next to `target`, readable and writable by its owner only; empty name
// when it cannot be created.
QString praznaPrivremena(const QString& target)
{
    QTemporaryFile tmp(target + QStringLiteral(".XXXXXX"));
    tmp.setAutoRemove(false);
    if (!tmp.open())
        return {};
    tmp.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return tmp.fileName();
}

// Puts the finished file `tmp` in the place of the database `target` in one rename.
// Companions left by an earlier file would be read as part of the new one (a stale WAL
// is replayed into it), so they go first.
bool zameni(const QString& tmp, const QString& target)
{
    if (!sinhronizuj(tmp)) {
        QFile::remove(tmp);
        return false;
    }
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        const QString companion = target + QLatin1String(suffix);
        if (QFileInfo::exists(companion) && !QFile::remove(companion)) {
            qWarning().noquote() << "cannot remove" << companion;
            QFile::remove(tmp);
            return false;
        }
    }
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(QFile::encodeName(tmp).constData()),
                            std::filesystem::path(QFile::encodeName(target).constData()), error);
    if (error) {
        qWarning().noquote() << "cannot rename" << tmp << "to" << target << QString::fromStdString(error.message());
        QFile::remove(tmp);
        return false;
    }
    sinhronizuj(QFileInfo(target).absolutePath(), true);
    return true;
}

// `source` copied over `target` through a temporary file in the target's folder.
bool zameniKopijom(const QString& source, const QString& target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QString tmp = praznaPrivremena(target);
    if (tmp.isEmpty())
        return false;
    QFile out(tmp);
    const QByteArray bytes = in.readAll();
    const bool written = in.error() == QFileDevice::NoError && out.open(QIODevice::WriteOnly) &&
                         out.write(bytes) == bytes.size() && out.flush();
    out.close();
    if (!written) {
        QFile::remove(tmp);
        return false;
    }
    return zameni(tmp, target);
}

QStringList redoviTeksta(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The warning when the template of Buffer.mdb is not there; empty when it is.
QString bezSablona()
{
    if (!QFileInfo(ProgramFolder::file(Schema::templateFolder())).isDir())
        return QCoreApplication::translate("DatotekeBaze", "Ne postoji folder Prazne! Moguće su greške!");
    if (!QFileInfo(ProgramFolder::file(Schema::templateFile(Schema::File::Buffer))).isFile())
        return QCoreApplication::translate("DatotekeBaze", "U folderu prazne ne postoji Buffer.mdb! Moguće su greške!");
    return {};
}

bool napraviFolder(const QString& path)
{
    return QFileInfo(path).isDir() || QDir().mkdir(path);
}

// The server's own dump tool, of the newest server installed, else the one on PATH.
QString pgDump()
{
    QStringList verzije = QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(verzije.begin(), verzije.end(), [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
    for (auto it = verzije.crbegin(); it != verzije.crend(); ++it) {
        const QString alat = QStringLiteral("/usr/lib/postgresql/%1/bin/pg_dump").arg(*it);
        if (QFileInfo(alat).isExecutable())
            return alat;
    }
    return QStringLiteral("pg_dump");
}

// On a server the copy is pg_dump's of the working day's schema (and the helpers every
// schema uses), in its custom format for pg_restore. The password reaches pg_dump through
// its environment, never its command line.
bool snimiSaServera(const Baza::Podesavanja& server, const QString& target)
{
    const Baza::Lozinka lozinka = Baza::ProcitajLozinku(server);
    if (!lozinka.lozinka) {
        qWarning().noquote() << "pg_dump:" << lozinka.greska;
        return false;
    }
    const QString tmp = praznaPrivremena(target);
    if (tmp.isEmpty())
        return false;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!lozinka.lozinka->isEmpty())
        env.insert(QStringLiteral("PGPASSWORD"), *lozinka.lozinka);
    env.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("5"));
    QProcess dump;
    dump.setProcessEnvironment(env);
    dump.setStandardInputFile(QProcess::nullDevice());
    dump.start(pgDump(), {QStringLiteral("--format=custom"), QStringLiteral("--no-password"), QStringLiteral("--host"),
                          server.host, QStringLiteral("--port"), QString::number(server.port),
                          QStringLiteral("--username"), server.korisnik, QStringLiteral("--schema"),
                          Schema::postgresSchema(Schema::File::Zirevor902), QStringLiteral("--schema"),
                          QStringLiteral("public"), QStringLiteral("--file"), tmp, QStringLiteral("--"), server.baza});
    const bool ok = dump.waitForFinished(10 * 60 * 1000) && dump.exitStatus() == QProcess::NormalExit &&
                    dump.exitCode() == 0;
    if (!ok) {
        if (dump.state() != QProcess::NotRunning) {
            dump.kill();
            dump.waitForFinished(5000);
        }
        qWarning().noquote() << "pg_dump failed:" << dump.errorString()
                             << QString::fromLocal8Bit(dump.readAllStandardError()).trimmed();
        QFile::remove(tmp);
        return false;
    }
    return zameni(tmp, target);
}

// The name of a copy of the working database: a file's copy is a database file, a server's
// a dump.
QString imeKopije(const QString& osnova)
{
    return osnova + (Db::server() ? QStringLiteral(".dump") : QStringLiteral(".mdb"));
}
} // namespace

QSqlQuery DatotekeBaze::Pripremi(const QString& fileName, const QString& sql)
{
    QSqlDatabase db = Db::connection(fileName);
    QSqlQuery query(db);
    if (!db.isOpen()) {
        // The driver would only say "Driver not loaded".
        qWarning().noquote() << "cannot prepare on" << fileName << ": the file is missing, empty or not a database";
        return query;
    }
    if (!query.prepare(sql))
        qWarning().noquote() << "cannot prepare on" << fileName << ":" << sql << "|" << query.lastError().text();
    return query;
}

bool DatotekeBaze::OtvoriKonekciju()
{
    const QString fileName = TDataModule1::fileName();
    // Why it is not usable, as it is: a missing file, a read error and another version
    // are different faults for whoever reads the log.
    const QString razlog = [&]() -> QString {
        QSqlDatabase db = Db::connection(fileName);
        if (!db.isOpen())
            return QStringLiteral("cannot be opened (missing, empty, unreadable or not a database)");
        // A laboratory's file of an earlier version is brought up to this one in place; one
        // of a newer version is refused. On a server the first workstation makes the schema.
        const bool server = Db::isPostgres(db);
        if (const Schema::Result upgraded = server ? Schema::preparePostgres(db, Schema::File::Zirevor902)
                                                   : Schema::upgrade(db, Schema::File::Zirevor902);
            !upgraded)
            return upgraded.error;
        try {
            if (!Db::first(Db::run(db, QString(),
                                   server ? QStringLiteral("SELECT 1 WHERE to_regclass('tblZaglavljeRezultataTestova')"
                                                           " IS NOT NULL")
                                          : QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table'"
                                                           " AND name = 'tblZaglavljeRezultataTestova'"))))
                return QStringLiteral("is not a working database (it has no result tables)");
        } catch (const Db::Error& e) {
            return QStringLiteral("cannot be read: ") + e.databaseText();
        }
        return {};
    }();
    if (!razlog.isEmpty()) {
        qWarning().noquote() << fileName << razlog;
        Db::close(fileName);
    }
    return razlog.isEmpty();
}

QStringList DatotekeBaze::OtvoriBazu(std::function<bool()> openPrikaz, std::function<bool()> openRezultati)
{
    const std::pair<std::function<bool()>, QString> steps[] = {
        {OtvoriKonekciju, QCoreApplication::translate("DatotekeBaze", "Ne mogu da otvorim konekciju ka bazi!")},
        {std::move(openPrikaz), QCoreApplication::translate("DatotekeBaze", "Ne mogu da otvorim ADOQPrikazRezultataPoPacijentima!")},
        {std::move(openRezultati), QCoreApplication::translate("DatotekeBaze", "Ne mogu da otvorim ADOQRezultati!")},
    };
    QStringList shown;
    for (const auto& [step, message] : steps) {
        if (!step || !step()) {
            ShowMessage(message);
            shown << message;
        }
    }
    return shown;
}

bool DatotekeBaze::DrainBuffer(const std::function<void()>& pollingStep)
{
    const QString bufferName = TDMBuffer::fileName();
    // A missing or empty file holds no message: it is simply replaced.
    const QFileInfo info(bufferName);
    if (info.exists() && info.size() > 0) {
        QSqlQuery buffer = DMBuffer->ADOQBuffer();
        if (!Db::exec(buffer))
            throw GreskaBuffera("Buffer.mdb cannot be read: " + buffer.lastError().text().toStdString());
        const bool hasRows = buffer.next();
        buffer.finish();
        if (hasRows) {
            if (pollingStep)
                pollingStep();
            return false;
        }
    }
    Db::close(bufferName);

    const QString sablon = ProgramFolder::file(Schema::templateFile(Schema::File::Buffer));
    const QString nemaSablona = bezSablona();
    if (!nemaSablona.isEmpty()) {
        YUMessageDlg(nemaSablona, mtWarning, mbOK, 0);
        return true;
    }
    // The template numbers its rows from 1 again; with the watermark still high they
    // would count as already stored. Without the reset the old file stays: its numbers
    // go on growing, so nothing is lost.
    QSqlQuery reset = DataModule1->ADOQNulirajPrijemBuffer();
    if (!Db::exec(reset)) {
        ErrorLog::write(greskaDrainFile(), {QStringLiteral("DrainBuffer: tblPrijemBuffer")});
        return true;
    }
    reset.finish();
    if (!zameniKopijom(sablon, ProgramFolder::file(bufferName)))
        ErrorLog::write(greskaDrainFile(), {QStringLiteral("DrainBuffer: Buffer.mdb nije zamenjen")});
    return true;
}

QString DatotekeBaze::ZameniBufferSablonom()
{
    const QString nemaSablona = bezSablona();
    if (!nemaSablona.isEmpty())
        return nemaSablona;
    const QString bufferName = TDMBuffer::fileName();
    Db::close(bufferName);
    if (!zameniKopijom(ProgramFolder::file(Schema::templateFile(Schema::File::Buffer)), ProgramFolder::file(bufferName)))
        return QCoreApplication::translate("DatotekeBaze", "Buffer.mdb nije zamenjen praznim iz foldera Prazne!");
    return {};
}

bool DatotekeBaze::SnimiKopiju(const QString& target)
{
    if (const std::optional<Baza::Podesavanja> server = Db::server())
        return snimiSaServera(*server, target);
    const QString source = ProgramFolder::file(TDataModule1::fileName());
    if (!QFileInfo(source).isFile())
        return false;
    const QString tmp = praznaPrivremena(target);
    if (tmp.isEmpty())
        return false;
    // A connection of its own: VACUUM refuses to run on a connection that has a statement
    // in progress, and the main window's lists keep theirs open. It reads one snapshot,
    // so writers go on and the copy holds exactly the transactions committed before it.
    const QString name = QStringLiteral("kopija-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(source);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(Db::kBusyTimeoutMs));
        if (db.open()) {
            try {
                Db::run(db, QStringLiteral("VACUUM INTO"), QStringLiteral("VACUUM INTO ?"), {tmp});
                ok = true;
            } catch (const Db::Error&) {
                // Logged by the kit; the copy is reported by its caller.
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    if (!ok) {
        QFile::remove(tmp);
        return false;
    }
    return zameni(tmp, target);
}

void DatotekeBaze::NapraviBekap()
{
    QStringList greske;
    const QString brojac = ProgramFolder::file(kBrojac);
    qint64 n = 1;
    if (QFileInfo::exists(brojac)) {
        const QStringList lines = ErrorLog::readFile(brojac);
        bool number = false;
        const qint64 read = lines.isEmpty() ? 0 : lines.first().trimmed().toLongLong(&number);
        if (!number || read < 1)
            greske << QStringLiteral("NapraviBekap: BrBekapa.txt ne sadrzi broj");
        else if (read < 100)
            n = read;
    }
    const QString folder = ProgramFolder::file(kBackup);
    const QString kopija = imeKopije(QFileInfo(Schema::numberedFileName(Schema::File::Zirevor902, int(n))).completeBaseName());
    const QString target = QDir(folder).filePath(kopija);
    if (!napraviFolder(folder))
        greske << QStringLiteral("NapraviBekap: folder Backup nije napravljen");
    else if (!SnimiKopiju(target))
        greske << QStringLiteral("NapraviBekap: %1 nije snimljen").arg(kopija);
    else if (!ErrorLog::writeFile(brojac, {QString::number(n + 1)}))
        greske << QStringLiteral("NapraviBekap: BrBekapa.txt nije upisan");
    if (!greske.isEmpty())
        ErrorLog::write(greskaBekapFile(), greske);
}

void DatotekeBaze::AppException(const QString& message, const QString& intakeLog)
{
    // Main thread only, like the handler it serves.
    static bool running = false;
    const QString folder = ProgramFolder::file(kGreska);
    const QString datum = kratakDatum(QDate::currentDate());
    const bool haveFolder = napraviFolder(folder);
    if (haveFolder)
        ErrorLog::appendFile(QDir(folder).filePath(QStringLiteral("Greska.txt")), {datum + QLatin1Char(' ') + message});
    if (running)
        return;
    running = true;
    try {
        if (haveFolder) {
            ErrorLog::appendFile(QDir(folder).filePath(QStringLiteral("Protok.txt")),
                        QStringList{datum, QString()} + redoviTeksta(intakeLog));
            const QString snimak = imeKopije(QFileInfo(TDataModule1::fileName()).completeBaseName());
            if (!SnimiKopiju(QDir(folder).filePath(snimak)))
                ErrorLog::write(greskaBekapFile(), {QStringLiteral("AppException: Greska\\%1 nije snimljen").arg(snimak)});
        }
        YUMessageDlg(QCoreApplication::translate("DatotekeBaze", "Došlo je do greške: \"") + message +
                         QCoreApplication::translate("DatotekeBaze", "\"\rMolim vas zapišite je, kontaktirajte Vilora, i izađite iz programa i ponovo uđite."),
                     mtWarning, mbOK, 0);
    } catch (...) {
        // The handler of last resort must not throw into the event loop.
        qWarning() << "AppException failed while reporting" << message;
    }
    running = false;
}
