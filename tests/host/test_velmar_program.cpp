// Velmar as a process: it works in its own folder whatever folder it was started from, the
// dialog hook of the end-to-end runs answers and reports every dialog, a second copy ends at
// once, and SIGTERM closes it in order.
#include "Schema.h"
#include "TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

class TestVelmarProgram : public QObject
{
    Q_OBJECT
private slots:
    void startsInItsFolderAndReportsDialogs();

private:
    // Reads the process's standard error until it holds `count` dialog lines or ends.
    static QStringList dialogLines(QProcess& p, int count);
};

QStringList TestVelmarProgram::dialogLines(QProcess& p, int count)
{
    QStringList lines;
    QByteArray pending;
    QElapsedTimer bound;
    bound.start();
    while (lines.size() < count && bound.elapsed() < 60000 && p.state() != QProcess::NotRunning) {
        p.waitForReadyRead(500);
        pending += p.readAllStandardError();
        int nl;
        while ((nl = pending.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(pending.left(nl));
            pending.remove(0, nl + 1);
            if (line.startsWith(QLatin1String("DIALOG ")))
                lines << line;
        }
    }
    return lines;
}

void TestVelmarProgram::startsInItsFolderAndReportsDialogs()
{
    const QString velmar = QDir(binDir()).filePath(QStringLiteral("Velmar"));
    QVERIFY2(QFileInfo::exists(velmar), qPrintable(velmar));

    QTemporaryDir programFolder;
    QTemporaryDir runtime; // the single-instance lock of this run only
    QTemporaryDir elsewhere;
    const QDir dir(programFolder.path());
    QVERIFY(QFile::copy(velmar, dir.filePath(QStringLiteral("Velmar"))));
    QVERIFY(dir.mkdir(QStringLiteral("Prazne")));
    for (auto [name, file] : {std::pair{"Zirevor902.mdb", Schema::File::Zirevor902},
                              std::pair{"Buffer.mdb", Schema::File::Buffer},
                              std::pair{"Prazne/Buffer.mdb", Schema::File::Buffer},
                              std::pair{"Arhiva.mdb", Schema::File::Arhiva}})
        QVERIFY(Schema::createFile(dir.filePath(QLatin1String(name)), file));
    {
        // A header of yesterday without patient: start-up offers the old day to the archive,
        // and the transfer asks whether to go on without that header.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("prep"));
        db.setDatabaseName(dir.filePath(QStringLiteral("Zirevor902.mdb")));
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.prepare(QStringLiteral("INSERT INTO tblZaglavljeRezultataTestova (ZRT_CosIdentNo, ZRT_VldDatum) "
                                         "VALUES ('X1', ?)")));
        q.addBindValue(QDate::currentDate().addDays(-1).toString(Qt::ISODate));
        QVERIFY(q.exec());
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("prep"));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    // The transfer's question at start-up, then the archive question when closing.
    env.insert(QStringLiteral("LABHOST_AUTO_DIALOGS"), QStringLiteral("No,no"));

    QProcess first;
    first.setProcessEnvironment(env);
    first.setWorkingDirectory(elsewhere.path());
    first.start(dir.filePath(QStringLiteral("Velmar")), {});
    QVERIFY(first.waitForStarted());
    const QStringList lines = dialogLines(first, 3);
    QCOMPARE(lines,
             (QStringList{
                 "DIALOG kind=Warning buttons=OK answer=OK text=Ne mogu da pokrenem proces Zelvan!",
                 "DIALOG kind=Confirmation buttons=OK answer=OK text=Ostali su vam podaci od prethodnog "
                 "radnog dana, počinjem da ih arhiviram",
                 "DIALOG kind=Information buttons=Yes,No answer=No text=Postoje rezultati uzoraka za čiji broj "
                 "nije unet pacijent. Ti rezultati biće arhivirani pod brojem uzorka, kao \"bez pacijenta\"."
                 "\\rDa li želite da nastavite arhiviranje?",
             }));
    // Its files went to its own folder, not to the folder it was started from.
    QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("EndOfDataCode.txt"))));
    QVERIFY(QDir(elsewhere.path()).isEmpty());

    QProcess second;
    second.setProcessEnvironment(env);
    second.start(dir.filePath(QStringLiteral("Velmar")), {});
    QVERIFY(second.waitForFinished(30000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QVERIFY(!second.readAllStandardError().contains("DIALOG"));
    QCOMPARE(first.state(), QProcess::Running);

    // SIGTERM closes it as the user does: the archive question (answered No), the drain,
    // the backup, the port settings stored; then it ends normally.
    first.terminate();
    QCOMPARE(dialogLines(first, 1),
             QStringList{"DIALOG kind=Confirmation buttons=Yes,No,Cancel answer=No text=Da li želite pre "
                         "izlaska da prebacim podatke u arhivu?"});
    QVERIFY(first.state() == QProcess::NotRunning || first.waitForFinished(30000));
    QCOMPARE(first.exitStatus(), QProcess::NormalExit);
    QCOMPARE(first.exitCode(), 0);
    QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("Backup/Zirevor9021.mdb"))));
    QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("ComPodesavanja.Ini"))));
}

QTEST_GUILESS_MAIN(TestVelmarProgram)
#include "test_velmar_program.moc"
