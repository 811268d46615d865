// A transfer killed with SIGKILL at any moment: after ZavrsiPrekinutiPrenos the pair of
// files is either "archive holds the day once, day tables empty" or "archive without the
// day, day tables intact", never anything in between.
#include "ArchiveFixture.h"
#include "DbConnection.h"
#include "ProgramFolder.h"
#include "TestSupport.h"
#include "archiving/UDMPrebacivanjeUArhivu.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

namespace {
// The day's tables in the working file: patients, result headers and result items. They are dumped
// before the transfer and compared after recovery to show the day was left untouched.
const QStringList kDan = {QStringLiteral("tblPacijenti"), QStringLiteral("tblZaglavljeRezultataTestova"),
                          QStringLiteral("tblStavkeRezultataTestova")};
// The archive's tables. Each recovered archive is compared whole against the dump taken before any
// transfer and the dump taken after an uninterrupted one.
const QStringList kArhiva = {QStringLiteral("ArhivaZRT"), QStringLiteral("ArhivaSRT")};

// Resolves the child executable from binDir() when it is set, else from the directory of this test
// executable.
QString child()
{
    const QString dir = binDir().isEmpty() ? QCoreApplication::applicationDirPath() : binDir();
    return QDir(dir).filePath(QStringLiteral("archive_transfer_child"));
}

QString radna(const QString& folder)
{
    return QDir(folder).filePath(QStringLiteral("Zirevor902.mdb"));
}

QString arhiva(const QString& folder)
{
    return QDir(folder).filePath(QStringLiteral("Arhiva.mdb"));
}

// Copies only the two database files. QFile::copy does not overwrite, so the target must be a
// fresh directory. The copy stops at the first failure, which can leave the working file copied
// without the archive.
bool kopiraj(const QString& from, const QString& to)
{
    for (const char* name : {"Zirevor902.mdb", "Arhiva.mdb"}) {
        if (!QFile::copy(QDir(from).filePath(QLatin1String(name)), QDir(to).filePath(QLatin1String(name))))
            return false;
    }
    return true;
}
} // namespace

class TestArchiveCrash : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void killedAtEachPointOfTheTransfer_data();
    void killedAtEachPointOfTheTransfer();
    void killedAtRandomMoments();

private:
    // Finishes what the killed child left and checks the pair; returns whether the day
    // ended in the archive.
    bool zavrsiIProveri(const QString& folder);

    QTemporaryDir sablon; // a large day, not yet transferred
    QStringList danPre, arhivaPre; // the template's day and archive tables
    QStringList arhivaPosle; // the archive tables after an uninterrupted transfer
    qint64 trajanjeMs = 0; // of an uninterrupted transfer, child start to exit
};

// Builds the template once. A copy of it is then transferred without interruption to record the
// expected archive and the run time. The template itself stays untransferred, and every test
// starts from its own copy.
void TestArchiveCrash::initTestCase()
{
    QVERIFY2(QFile::exists(child()), qPrintable(child()));
    QProcess p;
    // 3000 patients with 12 items each over 12 channels, and 100 headers without patient.
    p.start(child(), {sablon.path(), QStringLiteral("--pripremi"), QStringLiteral("3000"), QStringLiteral("12"),
                      QStringLiteral("12"), QStringLiteral("100")});
    QVERIFY(p.waitForFinished(120000));
    QCOMPARE(p.exitCode(), 0);
    // Only the two .mdb files are copied, so the prepared working file must have no pending
    // write-ahead log. Otherwise its copies would lack part of the day.
    QVERIFY(!QFile::exists(radna(sablon.path()) + QStringLiteral("-wal")) ||
            QFile(radna(sablon.path()) + QStringLiteral("-wal")).size() == 0);
    danPre = ArchiveFixture::dump(radna(sablon.path()), kDan);
    arhivaPre = ArchiveFixture::dump(arhiva(sablon.path()), kArhiva);

    // A scratch copy, so the uninterrupted transfer leaves the template untransferred.
    QTemporaryDir ceo;
    QVERIFY(kopiraj(sablon.path(), ceo.path()));
    QElapsedTimer timer;
    timer.start();
    p.start(child(), {ceo.path()});
    QVERIFY(p.waitForFinished(120000));
    // Covers the child's startup as well as the transfer. killedAtRandomMoments spreads its kill
    // times over this span.
    trajanjeMs = timer.elapsed();
    QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
    arhivaPosle = ArchiveFixture::dump(arhiva(ceo.path()), kArhiva);
    // 3100 headers are the 3000 with a patient plus the 100 without one.
    QCOMPARE(ArchiveFixture::count(arhiva(ceo.path()), QStringLiteral("ArhivaZRT")), 3100);
    // The samples without patient keep their items too.
    QCOMPARE(ArchiveFixture::count(arhiva(ceo.path()), QStringLiteral("ArhivaSRT")), 3100 * 12);
    // After a full transfer the working file keeps no result items.
    QCOMPARE(ArchiveFixture::count(radna(ceo.path()), QStringLiteral("tblStavkeRezultataTestova")), 0);
    qInfo("an uninterrupted transfer of the day took %lld ms (child start to exit)", trajanjeMs);
}

// Runs the recovery with the current directory and ProgramFolder pointed at the folder, then
// restores both before checking. Every failed check calls qFatal, which aborts the whole run
// rather than one data row.
bool TestArchiveCrash::zavrsiIProveri(const QString& folder)
{
    const QString previous = QDir::currentPath();
    QDir::setCurrent(folder);
    ProgramFolder::setPathForTesting(folder);
    TDMPrebacivanjeUArhivu dm;
    const TDMPrebacivanjeUArhivu::Zavrseno zavrseno = dm.ZavrsiPrekinutiPrenos();
    Db::close(QStringLiteral("Zirevor902.mdb"));
    ProgramFolder::setPathForTesting(QString());
    QDir::setCurrent(previous);
    if (!zavrseno)
        qFatal("ZavrsiPrekinutiPrenos failed: %s", qPrintable(zavrseno.greska->message()));

    const QStringList arh = ArchiveFixture::dump(arhiva(folder), kArhiva);
    const QStringList dan = ArchiveFixture::dump(radna(folder), kDan);
    // Transfer records in the working file not yet marked finished.
    const qint64 nedovrseno =
        ArchiveFixture::scalar(radna(folder),
                               QStringLiteral("SELECT count(*) FROM tblPrenosUArhivu WHERE PUA_OplZavrsen = 0"))
            .toLongLong();
    // Bookkeeping rows written into the archive. A finished transfer must leave exactly one.
    const qint64 zapisi = ArchiveFixture::count(arhiva(folder), QStringLiteral("ArhivaPrenos"));
    // First allowed state: the archive equals the uninterrupted result exactly, so it holds the
    // day once, and the day tables must be empty.
    if (arh == arhivaPosle) {
        if (ArchiveFixture::count(radna(folder), kDan[0]) + ArchiveFixture::count(radna(folder), kDan[1]) +
                ArchiveFixture::count(radna(folder), kDan[2]) !=
            0)
            qFatal("the archive holds the day but the day tables are not empty");
        if (zapisi != 1 || nedovrseno != 0)
            qFatal("bookkeeping after a finished transfer: %lld records, %lld pending", zapisi, nedovrseno);
        return true;
    }
    // Second allowed state: the archive is unchanged, so the day tables must equal the template's,
    // and no transfer record may remain in either file.
    if (arh == arhivaPre) {
        if (dan != danPre)
            qFatal("the archive lacks the day but the day tables changed");
        if (zapisi != 0 || ArchiveFixture::count(radna(folder), QStringLiteral("tblPrenosUArhivu")) != 0)
            qFatal("bookkeeping of a transfer that never happened is left");
        return false;
    }
    qFatal("the archive holds part of the day or holds it twice (%lld rows)", qint64(arh.size()));
    return false;
}

// Each row pairs a kill point with the expected outcome. Kills up to the middle of the copy must
// leave the day intact. Kills after the copy must leave it archived.
void TestArchiveCrash::killedAtEachPointOfTheTransfer_data()
{
    QTest::addColumn<int>("tacka");
    QTest::addColumn<bool>("arhivirano");
    QTest::newRow("after the announcement") << int(TDMPrebacivanjeUArhivu::Tacka::PosleNajave) << false;
    QTest::newRow("inside the copy") << int(TDMPrebacivanjeUArhivu::Tacka::PosleZaglavlja) << false;
    QTest::newRow("after the copy") << int(TDMPrebacivanjeUArhivu::Tacka::PosleKopije) << true;
    QTest::newRow("inside the deletion") << int(TDMPrebacivanjeUArhivu::Tacka::PosleBrisanjaPacijenata) << true;
}

void TestArchiveCrash::killedAtEachPointOfTheTransfer()
{
    QFETCH(int, tacka);
    QFETCH(bool, arhivirano);
    QTemporaryDir dir;
    QVERIFY(kopiraj(sablon.path(), dir.path()));
    QProcess p;
    // With --ubij and a point, the child is expected to end by a crash, which the next check
    // requires.
    p.start(child(), {dir.path(), QStringLiteral("--ubij"), QString::number(tacka)});
    QVERIFY(p.waitForFinished(120000));
    QCOMPARE(p.exitStatus(), QProcess::CrashExit);
    QCOMPARE(zavrsiIProveri(dir.path()), arhivirano);
}

// Eight runs with kills at random delays. The seed is logged so a failing sequence can be
// replayed.
void TestArchiveCrash::killedAtRandomMoments()
{
    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    QStringList ishodi;
    for (int i = 0; i < 8; ++i) {
        // Spread over the whole run, a little past its end.
        const int posleMs = int(random.bounded(quint32(trajanjeMs * 13 / 10 + 1)));
        QTemporaryDir dir;
        QVERIFY(kopiraj(sablon.path(), dir.path()));
        QProcess p;
        p.start(child(), {dir.path()});
        QVERIFY(p.waitForStarted());
        QThread::msleep(posleMs);
        p.kill();
        QVERIFY(p.waitForFinished(120000));
        // A delay past the end lets the child exit normally before kill() reaches it.
        const bool ubijen = p.exitStatus() == QProcess::CrashExit;
        const bool arhivirano = zavrsiIProveri(dir.path());
        ishodi << QStringLiteral("%1 ms: %2, %3")
                      .arg(posleMs)
                      .arg(ubijen ? QStringLiteral("killed") : QStringLiteral("had finished"),
                           arhivirano ? QStringLiteral("day in the archive") : QStringLiteral("day intact"));
        // A child that was not killed had finished, so only the archived state is acceptable.
        if (!ubijen)
            QVERIFY(arhivirano);
    }
    qInfo("seed %u; %s", seed, qPrintable(ishodi.join(QStringLiteral("; "))));
}

QTEST_GUILESS_MAIN(TestArchiveCrash)
#include "test_archive_crash.moc"
