// Arhiva as a process: without a usable archive in its folder it says so and ends (never an
// empty window that looks like an empty archive), and Velmar, waiting in the tray, is told.
#include "LokalnaVeza.h"
#include "TestSupport.h"

#include <QDir>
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
};

void TestArhivaProgram::withoutArchiveSaysSoAndEnds_data()
{
    QTest::addColumn<QByteArray>("sadrzaj");
    QTest::addColumn<QString>("poruka");
    QTest::newRow("no Arhiva.mdb") << QByteArray() << "Arhiva ne postoji: nema datoteke";
    QTest::newRow("Arhiva.mdb is no database") << QByteArray("not a database\r\n") << "nije baza podataka";
}

void TestArhivaProgram::withoutArchiveSaysSoAndEnds()
{
    QFETCH(QByteArray, sadrzaj);
    QFETCH(QString, poruka);
    const QString arhiva = QDir(binDir()).filePath(QStringLiteral("Arhiva"));
    QVERIFY2(QFileInfo::exists(arhiva), qPrintable(arhiva));
    QTemporaryDir programFolder;
    QTemporaryDir runtime;
    QTemporaryDir elsewhere;
    const QDir dir(programFolder.path());
    QVERIFY(QFile::copy(arhiva, dir.filePath(QStringLiteral("Arhiva"))));
    if (!sadrzaj.isNull()) {
        QFile f(dir.filePath(QStringLiteral("Arhiva.mdb")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(sadrzaj);
    }
    // Velmar's end of the socket, in a runtime folder of this test.
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    QLocalServer velmar;
    QVERIFY(velmar.listen(LokalnaVeza::ImeServera(QString::fromLatin1(LokalnaVeza::kNaslovVelmara))));

    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LABHOST_AUTO_DIALOGS"), QString());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(elsewhere.path()); // it works in its own folder, wherever started
    p.start(dir.filePath(QStringLiteral("Arhiva")), {});
    QVERIFY(p.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(velmar.hasPendingConnections(), 30000);
    QLocalSocket* veza = velmar.nextPendingConnection();
    QTRY_VERIFY(veza->canReadLine());
    QCOMPARE(veza->readLine(), QByteArray("Our broadcast message\n"));
    if (p.state() != QProcess::NotRunning)
        QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 1);
    const QString greske = QString::fromUtf8(p.readAllStandardError());
    QVERIFY2(greske.contains(QStringLiteral("DIALOG kind=Plain")) && greske.contains(poruka), qPrintable(greske));
    // It never made a database of the folder.
    QCOMPARE(QFile(dir.filePath(QStringLiteral("Arhiva.mdb"))).size(), qint64(sadrzaj.size()));
    QCOMPARE(QFile::exists(dir.filePath(QStringLiteral("Arhiva.mdb"))), !sadrzaj.isNull());
}

QTEST_GUILESS_MAIN(TestArhivaProgram)
#include "test_arhiva_program.moc"
