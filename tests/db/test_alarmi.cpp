// A laboratory's own alarm list, loaded with velmar-folder --alarms.
#include "DbConnection.h"
#include "Schema.h"
#include "TestSupport.h"
#include "VelmarFolder.h"

#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QtTest>

namespace {
// Tests loading a laboratory's alarm list from a semicolon-separated file into tblAlarmi of the
// working database, both through VelmarFolder::loadAlarms and through the built command-line tool.
// Each case makes a fresh database holding the 26 delivered alarms, writes the CSV bytes, loads
// them, and compares the table, which alarms() reads as 'code|name|priority' rows. A good file
// replaces the list, while any bad line leaves the delivered list as it was. The loader must not
// create a missing database, and the tool exits with 2 and a usage text when the directory
// argument is missing.
QStringList alarms(const QString& path)
{
    QStringList out;
    QSqlQuery q(Db::connection(path));
    q.exec("SELECT ARI_CdsAlarm || '|' || ARI_DssIme || '|' || ARI_CdsPrioritet FROM tblAlarmi ORDER BY ARI_CdiAlarmi");
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// Writes the exact bytes, so line ends and code-page bytes reach the loader unchanged.
void write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}
} // namespace

class TestAlarmi : public QObject
{
    Q_OBJECT
private slots:
    void load_data();
    void load();
    void missingWorkingDatabaseIsNotCreated();
    void commandLine();
};

void TestAlarmi::load_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QStringList>("expected"); // empty: the delivered list stays
    // The file is read as code page 1250, not UTF-8, as the expected third name shows.
    QTest::newRow("own list, code page 1250")
        << QByteArray("H;Hemoliza;1\r\nL;Lipemija;2\r\nS;Gre\x9Aka uzorka;3\r\n") << true
        << QStringList{"H|Hemoliza|1", "L|Lipemija|2", QString::fromUtf8("S|Greška uzorka|3")};
    // Lines starting with '#' and blank lines are skipped, fields are trimmed, and an empty
    // priority is stored empty.
    QTest::newRow("comments, blanks, no priority")
        << QByteArray("# sifra;naziv;prioritet\n\n A ; Alarm A \nB;Alarm B;\n") << true
        << QStringList{"A|Alarm A|", "B|Alarm B|"};
    // Codes are compared without regard to letter case, so 'h' repeats 'H' and the whole file is
    // rejected.
    QTest::newRow("code twice, letter case ignored") << QByteArray("H;Prvi;1\r\nh;Drugi;1\r\n") << false
                                                     << QStringList();
    QTest::newRow("no name") << QByteArray("H\r\n") << false << QStringList();
    QTest::newRow("too many fields") << QByteArray("H;a;1;x\r\n") << false << QStringList();
    QTest::newRow("empty code") << QByteArray(";Bez koda;1\r\n") << false << QStringList();
    // A 51-character name is over the accepted length, which rejects the file.
    QTest::newRow("name too long") << QByteArray("H;" + QByteArray(51, 'n') + ";1\r\n") << false << QStringList();
}

void TestAlarmi::load()
{
    QFETCH(QByteArray, csv);
    QFETCH(bool, ok);
    QFETCH(QStringList, expected);
    TestFolder folder;
    folder.createDatabase("Zirevor902.mdb", int(Schema::File::Zirevor902));
    const QStringList delivered = alarms(folder.file("Zirevor902.mdb"));
    // The baseline: a fresh schema delivers 26 alarms.
    QCOMPARE(delivered.size(), 26);
    write(folder.file("Alarmi.csv"), csv);
    const VelmarFolder::Result r = VelmarFolder::loadAlarms(folder.file("Alarmi.csv"), folder.path());
    QCOMPARE(r.ok, ok);
    // The result always carries report lines, whether or not the load succeeded.
    QVERIFY(!r.lines.isEmpty());
    // A failed load changes nothing, so the delivered list is still there.
    QCOMPARE(alarms(folder.file("Zirevor902.mdb")), ok ? expected : delivered);
    Db::close(folder.file("Zirevor902.mdb"));
}

void TestAlarmi::missingWorkingDatabaseIsNotCreated()
{
    TestFolder folder;
    write(folder.file("Alarmi.csv"), "H;Hemoliza;1\r\n");
    const VelmarFolder::Result r = VelmarFolder::loadAlarms(folder.file("Alarmi.csv"), folder.path());
    QVERIFY(!r.ok);
    QVERIFY(!QFile::exists(folder.file("Zirevor902.mdb")));
}

void TestAlarmi::commandLine()
{
    const QString program = binDir() + "/velmar-folder";
    if (!QFile::exists(program))
        QSKIP("velmar-folder is not built");
    TestFolder folder;
    folder.createDatabase("Zirevor902.mdb", int(Schema::File::Zirevor902));
    write(folder.file("Alarmi.csv"), "H;Hemoliza;1\r\n");
    QProcess p;
    p.start(program, {"--alarms", folder.file("Alarmi.csv"), folder.path()});
    // The first run gets both the file and the directory and must succeed.
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 0);
    QCOMPARE(alarms(folder.file("Zirevor902.mdb")), QStringList{"H|Hemoliza|1"});
    // The cached connection is closed before the tool runs again.
    Db::close(folder.file("Zirevor902.mdb"));
    // Without the directory argument the command line is rejected with exit code 2 and a usage
    // line on stderr.
    p.start(program, {"--alarms", folder.file("Alarmi.csv")});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 2);
    QVERIFY(p.readAllStandardError().contains("--alarms FILE DIR"));
}

QTEST_GUILESS_MAIN(TestAlarmi)
#include "test_alarmi.moc"
