/*
 * Lays out a program folder for end-to-end runs of the real programs, drives them, and reads back
 * what they stored. The constructor runs velmar-folder, writes the settings files and fills the
 * working database with channels, ranges and patients; PostaviPort must then precede PokreniVelmar
 * so that Velmar finds its port. Analizator runs analyser-sim and turns its stdout into the sent
 * messages and their answers. kOpsezi feeds both the fixture and OcekivanFlag, so the flags
 * expected for each sent item are those the stored ranges give. The destructor ends Velmar and
 * every Zelvan of the folder, then closes this process's database connections.
 */
#include "Laboratorija.h"

#include "Analizatori.h"
#include "DbConnection.h"
#include "DbQuery.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTest>
#include <QThread>
#include <QtDebug>

#include <csignal>
#include <sys/wait.h>

namespace e2e {
namespace {
// Channel ranges of the fixture: women's and men's limits per channel of disk set 1,
// for every age from 0 days to 200 years.
struct Opseg {
    const char* kanal;
    // zOd/zDo are the women's lower and upper limits, mOd/mDo the men's.
    double zOd, zDo, mOd, mDo;
};
// Changing a row here changes both the inserted ranges and the expected flags, so the two stay in
// step.
constexpr Opseg kOpsezi[] = {
    {"1", 2000, 6000, 3000, 7000},
    {"2", 1000, 9000, 4000, 5000},
    {"3", 0, 5000, 5000, 9000},
};
// Patients ID1 to ID20: odd numbers women, even numbers men. The other ident numbers have
// no patient, so no sex: they are judged by the range that holds for both sexes.
constexpr int kPacijenata = 20;

bool pisi(const QString& path, const QByteArray& content)
{
    QFile f(path);
    // True only when the whole content was written; a short write counts as failure. The file
    // closes when f goes out of scope.
    return f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
}

// The registered patient's number, 0 for an ident number without a patient.
int pacijent(const QString& ident)
{
    // For example, "ID7" gives 7, while "ID21", "ID" and "X7" give 0.
    if (!ident.startsWith(QLatin1String("ID")))
        return 0;
    bool ok = false;
    const int n = ident.mid(2).toInt(&ok);
    return ok && n >= 1 && n <= kPacijenata ? n : 0;
}

bool zena(const QString& ident)
{
    // An ident number without a patient gives 0 and so counts as not a woman; OcekivanFlag checks
    // for a known patient before it uses this.
    return pacijent(ident) % 2 == 1;
}
} // namespace

bool ParsirajSent(const QByteArray& line, Poslato& p)
{
    // trimmed drops the line end, and fields are separated by single spaces.
    const QList<QByteArray> polja = line.trimmed().split(' ');
    if (polja.size() < 2 || polja[0] != "SENT")
        return false;
    // A number that does not parse becomes 0, and the final check then rejects the line.
    p.n = polja[1].toInt();
    for (const QByteArray& f : polja.mid(2)) {
        // A field without '=' makes both key and value the whole field, since left(-1) and mid(0)
        // return everything.
        const qsizetype eq = f.indexOf('=');
        const QByteArray key = f.left(eq);
        const QString value = QString::fromLatin1(f.mid(eq + 1));
        if (key == "ident") {
            p.ident = value;
        } else if (key == "sample") {
            p.sample = value;
        } else if (key == "items" && !value.isEmpty()) {
            for (const QString& item : value.split(QLatin1Char(','))) {
                // "2:45.6:H" gives kanal "2", rezultat "45.6" and alarm "H"; a missing part
                // becomes an empty string through value().
                const QStringList d = item.split(QLatin1Char(':'));
                Stavka s{d.value(0), d.value(1), d.value(2), {}};
                p.stavke << s;
            }
        }
    }
    // Flags are set only after every field is read, so the order of ident= and items= in the line
    // does not matter.
    for (Stavka& s : p.stavke)
        s.patVred = Laboratorija::OcekivanFlag(p.ident, s.kanal, s.rezultat);
    return p.n > 0;
}

Analizator::Analizator(const QString& program)
{
    proces.setProgram(program);
    // Output is parsed whenever it arrives, which needs a running event loop or one of the wait
    // calls below.
    QObject::connect(&proces, &QProcess::readyReadStandardOutput, [this] { Citaj(); });
}

Analizator::~Analizator()
{
    if (proces.state() != QProcess::NotRunning) {
        proces.kill();
        // Waits up to 5 s for the killed simulator to finish.
        proces.waitForFinished(5000);
    }
}

bool Analizator::Pokreni(const QStringList& args)
{
    proces.setArguments(args);
    // stderr goes straight to this process's stderr, so only stdout carries report lines.
    proces.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    proces.start();
    return proces.waitForStarted(10000);
}

void Analizator::Citaj()
{
    // A line without its newline yet stays in ostatak until the next chunk. "SENT 1 ...\nANS"
    // yields one line and keeps "ANS".
    ostatak += proces.readAllStandardOutput();
    qsizetype nl;
    while ((nl = ostatak.indexOf('\n')) >= 0) {
        const QByteArray line = ostatak.left(nl);
        ostatak.remove(0, nl + 1);
        linije << QString::fromLatin1(line);
        Poslato p;
        if (ParsirajSent(line, p)) {
            // A repeated message number replaces the earlier entry.
            poslato.insert(p.n, p);
        } else if (line.startsWith("ANSWER ")) {
            const QList<QByteArray> f = line.split(' ');
            // "ANSWER 5 ok" stores odgovori[5] = "ok"; only the first word after the number is
            // kept, so "bad checksum" is stored as "bad".
            odgovori.insert(f.value(1).toInt(), QString::fromLatin1(f.value(2)));
        }
    }
}

QByteArray Analizator::Pty(int cekajMs)
{
    QElapsedTimer sat;
    sat.start();
    // Polls in 50 ms steps and scans every line read so far. It gives up early once the simulator
    // has ended, and returns empty when the time runs out.
    while (sat.elapsed() < cekajMs) {
        proces.waitForReadyRead(50);
        Citaj();
        for (const QString& l : linije) {
            if (l.startsWith(QLatin1String("PTY ")))
                return l.mid(4).toLatin1();
        }
        if (proces.state() == QProcess::NotRunning)
            break;
    }
    return {};
}

bool Analizator::Zavrsen()
{
    // Reads what is pending first, so the last lines of a finished simulator are not lost.
    Citaj();
    return proces.state() == QProcess::NotRunning;
}

bool Analizator::Cekaj(int cekajMs)
{
    if (proces.state() != QProcess::NotRunning)
        proces.waitForFinished(cekajMs);
    Citaj();
    return proces.state() == QProcess::NotRunning;
}

Laboratorija::Laboratorija(const QString& folder, const QString& binDir, int kasnjenjeMs,
                           const std::optional<Baza::Podesavanja>& server)
    : folder(folder)
{
    // The server choice is made before any connection is opened, including the one Fixture uses.
    Db::useServer(server);
    QProcess layOut;
    layOut.start(QDir(binDir).filePath(QStringLiteral("velmar-folder")),
                 server ? QStringList{QStringLiteral("--postgres"), server->host, QString::number(server->port),
                                      server->baza, server->korisnik, folder, server->lozinkaFajl}
                        : QStringList{folder});
    // A run that takes over 60 s or exits nonzero stops the setup here, with greska set, so ok()
    // is false.
    if (!layOut.waitForFinished(60000) || layOut.exitCode() != 0) {
        greska = QStringLiteral("velmar-folder: ") + QString::fromLocal8Bit(layOut.readAll());
        return;
    }
    // Each missing program overwrites greska, so only the last one is named. Any error also skips
    // Fixture below.
    for (const char* program : {"Velmar", "Zelvan"}) {
        if (!QFileInfo::exists(fajl(QLatin1String(program))))
            greska = QStringLiteral("%1 is not built").arg(QLatin1String(program));
    }
    // Velmar's single-instance marker lives here, apart from any other run.
    QDir(folder).mkdir(QStringLiteral("runtime"));
    // Owner-only access, which the XDG base directory spec requires of XDG_RUNTIME_DIR.
    QFile::setPermissions(fajl(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Both files use CRLF line ends; the delay is written in milliseconds.
    if (!pisi(fajl(QStringLiteral("EndOfDataCode.txt")), "[ETX][CR][LF]\r\n") ||
        !pisi(fajl(QStringLiteral("VremeOdziva.txt")), QByteArray::number(kasnjenjeMs) + "\r\n"))
        greska = QStringLiteral("cannot write the settings files");
    if (greska.isEmpty() && !Fixture())
        greska = QStringLiteral("cannot fill the working database");
}

Laboratorija::~Laboratorija()
{
    // Processes end first, then this process's connections close.
    Ugasi();
    ZatvoriVeze();
}

void Laboratorija::ZatvoriVeze()
{
    Db::close(fajl(QStringLiteral("Zirevor902.mdb")));
    Db::close(fajl(QStringLiteral("Buffer.mdb")));
}

QString Laboratorija::fajl(const QString& name) const
{
    return QDir(folder).filePath(name);
}

bool Laboratorija::Fixture()
{
    // The whole fixture is one transaction: any failure rolls everything back.
    QSqlDatabase db = Db::connection(fajl(QStringLiteral("Zirevor902.mdb")));
    if (!db.isOpen() || !db.transaction())
        return false;
    QSqlQuery q(db);
    bool ok = true;
    for (const Opseg& o : kOpsezi) {
        q.prepare(QStringLiteral("INSERT INTO tblSifrarnikKanala (SFK_OpiDisketa, SFK_CosKanal, SFK_CosSkracenica, "
                                 "SFK_DssNaziv) VALUES (1, ?, ?, ?)"));
        q.addBindValue(QLatin1String(o.kanal));
        q.addBindValue(QStringLiteral("K") + QLatin1String(o.kanal));
        q.addBindValue(QStringLiteral("Kanal ") + QLatin1String(o.kanal));
        // Once ok is false, later statements are still prepared but no longer executed.
        ok = ok && Db::exec(q);
        QVariant sfk;
        try {
            // The new channel's key links its range row; a thrown error counts as failure.
            sfk = ok ? Db::insertedKey(db, q, QStringLiteral("fixture")) : QVariant();
        } catch (const Db::Error&) {
            ok = false;
        }
        q.prepare(QStringLiteral("INSERT INTO tblMaxMinVrednosti (MAX_CdiSifrarnikKanala, MAX_NusStarostOd, "
                                 "MAX_VldVremeStarostOd, MAX_NusStarostDo, MAX_VldVremeStarostDo, MAX_NusZeneOd, "
                                 "MAX_NusZeneDo, MAX_NusMuskarciOd, MAX_NusMuskarciDo) "
                                 "VALUES (?, 0, 'dana', 200, 'godina', ?, ?, ?, ?)"));
        for (const QVariant& v : {sfk, QVariant(o.zOd), QVariant(o.zDo), QVariant(o.mOd), QVariant(o.mDo)})
            q.addBindValue(v);
        ok = ok && Db::exec(q);
    }
    for (int n = 1; n <= kPacijenata; ++n) {
        const QString ident = QStringLiteral("ID%1").arg(n);
        q.prepare(QStringLiteral("INSERT INTO tblPacijenti (PAC_CosIdentNo, PAC_DssIme, PAC_DssPrezime, PAC_DssPol, "
                                 "PAC_VldDatumRodjenja) VALUES (?, ?, ?, ?, ?)"));
        q.addBindValue(ident);
        q.addBindValue(QStringLiteral("Ime%1").arg(n));
        q.addBindValue(QStringLiteral("Prezime%1").arg(n));
        q.addBindValue(zena(ident) ? QStringLiteral("ženski") : QStringLiteral("muški"));
        // n=1 gives 1951-02-02 and n=20 gives 1970-09-21. The day never exceeds 21, so every date
        // is valid.
        q.addBindValue(QDate(1950 + n, 1 + n % 12, 1 + n).toString(Qt::ISODate));
        ok = ok && Db::exec(q);
    }
    // Releases the query before commit or rollback.
    q.finish();
    if (!ok) {
        db.rollback();
        return false;
    }
    return db.commit();
}

QString Laboratorija::OcekivanFlag(const QString& ident, const QString& kanal, const QString& rezultat)
{
    bool broj = false;
    // A result that is not a number gets no flag, nor does a channel outside kOpsezi.
    const double v = rezultat.toDouble(&broj);
    if (!broj)
        return {};
    for (const Opseg& o : kOpsezi) {
        if (kanal != QLatin1String(o.kanal))
            continue;
        const bool z = zena(ident);
        const bool poznat = pacijent(ident) != 0;
        // Limits are inclusive. On channel 1, 6500 is "H" for ID3 (woman, upper limit 6000) but
        // unflagged for ID4 (man, 7000). An unknown ident gets the widest range, 2000 to 7000, and
        // is also unflagged.
        const double lo = !poznat ? qMin(o.zOd, o.mOd) : z ? o.zOd : o.mOd;
        const double hi = !poznat ? qMax(o.zDo, o.mDo) : z ? o.zDo : o.mDo;
        return v < lo ? QStringLiteral("L") : v > hi ? QStringLiteral("H") : QString();
    }
    return {};
}

bool Laboratorija::PostaviPort(const QByteArray& port, const QByteArray& protokol, int analizator)
{
    // The [Analizator] section is written only when a protocol is given.
    return pisi(fajl(Analizatori::Ime(QStringLiteral("ComPodesavanja.Ini"), analizator)),
                "[ComPort1]\r\nPort=" + port +
                    "\r\nBaudRate=9600\r\nStopBits=1\r\nDataBits=8\r\nParity=None\r\nFlowControl=None\r\n" +
                    (protokol.isEmpty() ? QByteArray() : "[Analizator]\r\nProtokol=" + protokol + "\r\n"));
}

bool Laboratorija::PokreniVelmar(const QString& odgovori)
{
    // Replaces any earlier QProcess; callers end the previous Velmar first.
    velmar = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The test's answers for Velmar's choice dialogs.
    env.insert(QStringLiteral("LABHOST_AUTO_DIALOGS"), odgovori);
    // Gives each program folder its own runtime folder, so the single-instance marker of one run
    // cannot block another.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), fajl(QStringLiteral("runtime")));
    velmar->setProcessEnvironment(env);
    velmar->setWorkingDirectory(folder);
    // A file, not a pipe: the Zelvan it starts writes there too and outlives this process.
    velmar->setStandardOutputFile(fajl(QStringLiteral("velmar.log")), QIODevice::Append);
    velmar->setStandardErrorFile(fajl(QStringLiteral("velmar.log")), QIODevice::Append);
    velmar->start(fajl(QStringLiteral("Velmar")), {});
    return velmar->waitForStarted(10000);
}

void Laboratorija::UbijVelmar()
{
    if (!velmar)
        return;
    if (velmar->state() != QProcess::NotRunning) {
        velmar->kill();
        velmar->waitForFinished(10000);
    }
    // After the reset VelmarRadi is false, and PokreniVelmar may start a fresh process.
    velmar.reset();
}

int Laboratorija::ZatvoriVelmar(int cekajMs)
{
    if (!VelmarRadi())
        return -1;
    // SIGTERM. The result is -1 when Velmar is not running, does not finish in time or crashes;
    // otherwise its exit code.
    velmar->terminate();
    if (!velmar->waitForFinished(cekajMs))
        return -1;
    return velmar->exitStatus() == QProcess::NormalExit ? velmar->exitCode() : -1;
}

bool Laboratorija::VelmarRadi()
{
    return velmar && velmar->state() != QProcess::NotRunning;
}

QList<pid_t> Laboratorija::Zelvani() const
{
    QList<pid_t> out;
    // Canonical, so that it compares equal to the resolved /proc/<pid>/exe target.
    const QString zelvan = QFileInfo(fajl(QStringLiteral("Zelvan"))).canonicalFilePath();
    const QStringList procesi = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& p : procesi) {
        bool broj = false;
        const int pid = p.toInt(&broj);
        if (!broj)
            continue;
        // The target is empty when the link cannot be read, and such processes are skipped.
        const QString exe = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
        if (!exe.isEmpty() && exe == zelvan)
            out << pid_t(pid);
    }
    return out;
}

void Laboratorija::UbijZelvane()
{
    for (const pid_t pid : Zelvani()) {
        ::kill(pid, SIGKILL);
        // Ours to reap when this process is their subreaper; otherwise init's.
        for (int i = 0; i < 100 && ::kill(pid, 0) == 0; ++i) {
            if (::waitpid(pid, nullptr, WNOHANG) == pid)
                break;
            QThread::msleep(10);
        }
    }
}

void Laboratorija::Ugasi()
{
    UbijVelmar();
    UbijZelvane();
}

QByteArray Laboratorija::Log() const
{
    QFile f(fajl(QStringLiteral("velmar.log")));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QVariant Laboratorija::Vrednost(const QString& file, const QString& sql) const
{
    // An invalid QVariant when the query fails or returns no row. Db::sqlFor adapts the SQL to the
    // connection's database.
    const QSqlDatabase db = Db::connection(fajl(file));
    QSqlQuery q(db);
    if (!q.exec(Db::sqlFor(db, sql)) || !q.next())
        return {};
    return q.value(0);
}

int Laboratorija::BrojZaglavlja() const
{
    // A failed query counts as 0 headers.
    return Vrednost(QStringLiteral("Zirevor902.mdb"), QStringLiteral("SELECT count(*) FROM tblZaglavljeRezultataTestova"))
        .toInt();
}

int Laboratorija::RedovaUBufferu() const
{
    const QVariant v = Vrednost(QStringLiteral("Buffer.mdb"), QStringLiteral("SELECT count(*) FROM Buffer"));
    // -1 tells a failed read apart from an empty buffer.
    return v.isValid() ? v.toInt() : -1;
}

QMap<QString, int> Laboratorija::BrojPoIdentu(const QString& sql) const
{
    QMap<QString, int> out;
    const QSqlDatabase db = Db::connection(fajl(QStringLiteral("Zirevor902.mdb")));
    QSqlQuery q(db);
    // A failed query gives an empty map.
    q.exec(Db::sqlFor(db, sql));
    while (q.next())
        out.insert(q.value(0).toString(), q.value(1).toInt());
    return out;
}

QMap<QString, int> Laboratorija::ZaglavljaPoIdentu() const
{
    return BrojPoIdentu(
        QStringLiteral("SELECT ZRT_CosIdentNo, count(*) FROM tblZaglavljeRezultataTestova GROUP BY ZRT_CosIdentNo"));
}

QMap<QString, int> Laboratorija::AnalizatorPoIdentu() const
{
    return BrojPoIdentu(QStringLiteral("SELECT ZRT_CosIdentNo, ZRT_OpiAnalizator FROM tblZaglavljeRezultataTestova"));
}

QMap<QString, QList<Stavka>> Laboratorija::StavkePoIdentu() const
{
    QMap<QString, QList<Stavka>> out;
    const QSqlDatabase db = Db::connection(fajl(QStringLiteral("Zirevor902.mdb")));
    QSqlQuery q(db);
    // ifnull turns NULL alarms and flags into empty strings, as ParsirajSent produces them;
    // ordering by the item key keeps the stored order.
    q.exec(Db::sqlFor(db, QStringLiteral(
        "SELECT h.ZRT_CosIdentNo, i.SRT_CosKanal, i.SRT_CosRezultat, ifnull(i.SRT_CosAlarm, ''), "
        "ifnull(i.SRT_CosPatVred, '') FROM tblStavkeRezultataTestova i "
        "JOIN tblZaglavljeRezultataTestova h ON h.ZRT_CdiZaglavljeRezultataTestova = i.SRT_CdiZaglavljeRezultataTestova "
        "ORDER BY i.SRT_CdiStavkeRezulataTestova")));
    while (q.next()) {
        out[q.value(0).toString()] << Stavka{q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                                             q.value(4).toString()};
    }
    return out;
}

bool CekajUslov(const std::function<bool()>& uslov, int cekajMs)
{
    QElapsedTimer sat;
    sat.start();
    // Checks before the first wait, so a condition that already holds returns at once. qWait runs
    // the event loop, so simulator output is read in between checks; the deadline is checked only
    // every 100 ms.
    while (!uslov()) {
        if (sat.elapsed() > cekajMs)
            return false;
        QTest::qWait(100);
    }
    return true;
}

} // namespace e2e
