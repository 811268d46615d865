// Arhiva as a process: without a usable archive in its folder it says so and ends (never an
// empty window that looks like an empty archive), and Velmar, waiting in the tray, is told;
// --folder names a program folder elsewhere.
#include "LokalnaVeza.h"
#include "TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TestArhivaProgram : public QObject
{
    Q_OBJECT
private slots:
    void withoutArchiveSaysSoAndEnds_data();
    void withoutArchiveSaysSoAndEnds();
    void folderOptionNamesTheFolderElsewhere_data();
    void folderOptionNamesTheFolderElsewhere();
};

void TestArhivaProgram::withoutArchiveSaysSoAndEnds_data()
{
    QTest::addColumn<QByteArray>("sadrzaj");
    QTest::addColumn<QString>("poruka");
    QTest::newRow("no Arhiva.mdb") << QByteArray() << "Arhiva ne postoji: nema datoteke";
    QTest::newRow("Arhiva.mdb is no database") << QByteArray("not a database\r\n") << "nije baza podataka";
}

namespace {
// What one run of Arhiva showed: its exit code, its dialogs (standard error), and whether
// Velmar, waiting in the tray, was told that it closed.
struct Ishod {
    int exitCode = -1;
    QString dijalozi;
    bool velmarObavesten = false;
};

Ishod pokreni(const QString& arhiva, const QStringList& argumenti)
{
    Ishod ishod;
    QTemporaryDir runtime;
    QTemporaryDir elsewhere;
    // Velmar's end of the socket, in a runtime folder of this test.
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    QLocalServer velmar;
    if (!velmar.listen(LokalnaVeza::ImeServera(QString::fromLatin1(LokalnaVeza::kNaslovVelmara))))
        return ishod;

    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LABHOST_AUTO_DIALOGS"), QString());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(elsewhere.path()); // it works in its own folder, wherever started
    p.start(arhiva, argumenti);
    if (!p.waitForStarted())
        return ishod;
    QElapsedTimer sat;
    sat.start();
    while (!velmar.hasPendingConnections() && sat.elapsed() < 30000)
        QTest::qWait(20);
    if (QLocalSocket* veza = velmar.nextPendingConnection()) {
        while (!veza->canReadLine() && veza->waitForReadyRead(5000)) {
        }
        ishod.velmarObavesten = veza->readLine() == QByteArray("Our broadcast message\n");
    }
    if (p.state() != QProcess::NotRunning)
        p.waitForFinished(30000);
    if (p.exitStatus() == QProcess::NormalExit)
        ishod.exitCode = p.exitCode();
    ishod.dijalozi = QString::fromUtf8(p.readAllStandardError());
    return ishod;
}
} // namespace

void TestArhivaProgram::withoutArchiveSaysSoAndEnds()
{
    QFETCH(QByteArray, sadrzaj);
    QFETCH(QString, poruka);
    const QString arhiva = QDir(binDir()).filePath(QStringLiteral("Arhiva"));
    QVERIFY2(QFileInfo::exists(arhiva), qPrintable(arhiva));
    QTemporaryDir programFolder;
    const QDir dir(programFolder.path());
    QVERIFY(QFile::copy(arhiva, dir.filePath(QStringLiteral("Arhiva"))));
    if (!sadrzaj.isNull()) {
        QFile f(dir.filePath(QStringLiteral("Arhiva.mdb")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(sadrzaj);
    }
    const Ishod ishod = pokreni(dir.filePath(QStringLiteral("Arhiva")), {});
    QVERIFY(ishod.velmarObavesten);
    QCOMPARE(ishod.exitCode, 1);
    QVERIFY2(ishod.dijalozi.contains(QStringLiteral("DIALOG kind=Plain")) && ishod.dijalozi.contains(poruka),
             qPrintable(ishod.dijalozi));
    // It never made a database of the folder.
    QCOMPARE(QFile(dir.filePath(QStringLiteral("Arhiva.mdb"))).size(), qint64(sadrzaj.size()));
    QCOMPARE(QFile::exists(dir.filePath(QStringLiteral("Arhiva.mdb"))), !sadrzaj.isNull());
}

void TestArhivaProgram::folderOptionNamesTheFolderElsewhere_data()
{
    QTest::addColumn<bool>("postoji");
    QTest::addColumn<QString>("poruka");
    // The archive of that folder is read, not one beside the executable.
    QTest::newRow("a folder whose Arhiva.mdb is no database") << true << "nije baza podataka";
    QTest::newRow("no such folder") << false << "ne postoji.\\rNapravite ga komandom: velmar-folder ";
}

void TestArhivaProgram::folderOptionNamesTheFolderElsewhere()
{
    QFETCH(bool, postoji);
    QFETCH(QString, poruka);
    QTemporaryDir elsewhere;
    const QString folder = elsewhere.filePath(QStringLiteral("laboratorija"));
    if (postoji) {
        QVERIFY(QDir().mkpath(folder));
        QFile f(QDir(folder).filePath(QStringLiteral("Arhiva.mdb")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a database\r\n");
    }
    const Ishod ishod =
        pokreni(QDir(binDir()).filePath(QStringLiteral("Arhiva")), {QStringLiteral("--folder"), folder});
    QVERIFY(ishod.velmarObavesten);
    QCOMPARE(ishod.exitCode, 1);
    QVERIFY2(ishod.dijalozi.contains(poruka), qPrintable(ishod.dijalozi));
    QCOMPARE(QFileInfo::exists(folder), postoji); // never laid out by the viewer
}

QTEST_GUILESS_MAIN(TestArhivaProgram)
#include "test_arhiva_program.moc"
