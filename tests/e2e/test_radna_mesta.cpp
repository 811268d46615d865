// The programs on a PostgreSQL server, as processes: a Baza.ini they cannot use ends each of
// them with its message and a line in GreskaBaza.txt (never a password anywhere); a server
// that goes away while the analyser sends is told once, the receiver goes on answering into
// its local buffer, and once the server is back every answered message is stored exactly
// once without a restart. Each run starts a server of its own with scripts/pg.sh.
#include "BazaPodesavanja.h"
#include "DbConnection.h"
#include "DbPostgres.h"
#include "ErrorLog.h"
#include "Laboratorija.h"
#include "TestSupport.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/prctl.h>

using namespace e2e;

namespace
{
constexpr int kCekanjeMs = 120000; // only a guard against a hang
constexpr char kTajna[] = "tajna-lozinka-42";

// scripts/pg.sh with `komanda` on `folder`; its output for the failure's message.
bool pgSh(const QString& komanda, const QString& folder, QString* izlaz = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("bash"),
            {QDir(fixturesDir()).filePath(QStringLiteral("../../scripts/pg.sh")), komanda, folder});
    const bool ok =
        p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (izlaz) *izlaz = QString::fromLocal8Bit(p.readAll());
    return ok;
}

} // namespace

class TestRadnaMesta : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void unusableSettingsEndEachProgram_data();
    void unusableSettingsEndEachProgram();
    void serverRestartedDuringIntakeNothingLostNothingTwice();

private:
    // A fresh database of the private server, for one test's folder.
    std::optional<Baza::Podesavanja> novaBaza(const QString& ime);
    QTemporaryDir serverFolder;
    std::optional<Baza::Podesavanja> server;
};

void TestRadnaMesta::initTestCase()
{
    // Zelvan outlives a killed Velmar; as its subreaper this test can end and reap it.
    QCOMPARE(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    QString izlaz;
    if (!pgSh(QStringLiteral("start"), serverFolder.path(), &izlaz)) {
        qInfo().noquote() << izlaz;
        return; // the tests that need the server skip
    }
    const Baza::Procitano p =
        Baza::Procitaj(QDir(serverFolder.path()).filePath(QLatin1String(Baza::kDatoteka)));
    QVERIFY2(p.podesavanja, qPrintable(p.greska));
    server = p.podesavanja;
}

void TestRadnaMesta::cleanupTestCase()
{
    Db::useServer(std::nullopt);
    Db::closePostgres();
    if (server) pgSh(QStringLiteral("stop"), serverFolder.path());
}

std::optional<Baza::Podesavanja> TestRadnaMesta::novaBaza(const QString& ime)
{
    if (!server) return std::nullopt;
    QSqlQuery q(Db::postgres(*server, QStringLiteral("public")));
    if (!q.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(ime)) ||
        !q.exec(QStringLiteral("CREATE DATABASE %1").arg(ime))) {
        qWarning().noquote() << Db::describeFailure(q);
        return std::nullopt;
    }
    Baza::Podesavanja b = *server;
    b.baza = ime;
    return b;
}

void TestRadnaMesta::unusableSettingsEndEachProgram_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<bool>("lozinkaZaSve");
    QTest::addColumn<QString>("razlog");
    const QByteArray naServer =
        "[Baza]\nMotor=PostgreSQL\nHost=/tmp\nBaza=lab\nKorisnik=lab\nLozinkaFajl=LOZINKA\n";
    for (const char* program : {"Velmar", "Arhiva", "velmar-print"}) {
        QTest::addRow("%s, unknown engine", program)
            << QString::fromLatin1(program) << QByteArray("[Baza]\nMotor=Oracle\n") << false
            << "Motor=Oracle";
        QTest::addRow("%s, password file for everyone", program)
            << QString::fromLatin1(program) << naServer << true << "mode 0600";
    }
}

void TestRadnaMesta::unusableSettingsEndEachProgram()
{
    QFETCH(QString, program);
    QFETCH(QByteArray, ini);
    QFETCH(bool, lozinkaZaSve);
    QFETCH(QString, razlog);
    QTemporaryDir folder;
    QTemporaryDir runtime;
    const QDir dir(folder.path());
    QProcess layOut;
    layOut.start(QDir(binDir()).filePath(QStringLiteral("velmar-folder")), {folder.path()});
    QVERIFY(layOut.waitForFinished(60000));
    QCOMPARE(layOut.exitCode(), 0);
    const QString lozinka = dir.filePath(QStringLiteral("lozinka"));
    writeFile(lozinka, QByteArray(kTajna) + '\n',
              QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                  (lozinkaZaSve ? QFileDevice::ReadOther : QFileDevice::Permissions()));
    writeFile(dir.filePath(QLatin1String(Baza::kDatoteka)),
              ini.replace("LOZINKA", lozinka.toUtf8()),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("LABHOST_AUTO_DIALOGS"), QString());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    QProcess p;
    p.setProcessEnvironment(env);
    const bool pisac = program == QLatin1String("velmar-print");
    p.start(QDir(binDir()).filePath(program),
            pisac ? QStringList{folder.path(), QStringLiteral("protocol"), QStringLiteral("--pdf"),
                                dir.filePath(QStringLiteral("p.pdf"))}
                  : QStringList{QStringLiteral("--folder"), folder.path()});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 1);
    const QString izlaz = QString::fromUtf8(p.readAllStandardError() + p.readAllStandardOutput());
    // The dialog hook prints each message on one line, CR shown as \r.
    const QString poruka =
        pisac
            ? QStringLiteral("Podešavanje baze Baza.ini ne može da se upotrebi:\n")
            : QStringLiteral("answer=OK text=Podešavanje baze Baza.ini ne može da se upotrebi:\\r");
    const QString lozinkaPoruka =
        pisac ? QStringLiteral("Lozinka za server baze ne može da se pročita:\n")
              : QStringLiteral("answer=OK text=Lozinka za server baze ne može da se pročita:\\r");
    QVERIFY2(izlaz.contains(lozinkaZaSve ? lozinkaPoruka : poruka) && izlaz.contains(razlog),
             qPrintable(izlaz));
    const QString greske =
        ErrorLog::readFile(dir.filePath(QStringLiteral("GreskaBaza.txt"))).join(QLatin1Char('\n'));
    QVERIFY2(greske.contains(razlog), qPrintable(greske));
    for (const QString& tekst : {izlaz, greske})
        QVERIFY2(!tekst.contains(QLatin1String(kTajna)), qPrintable(tekst));
    // Nothing was done on the local files in place of the server.
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("p.pdf"))));
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("EndOfDataCode.txt"))));
}

void TestRadnaMesta::serverRestartedDuringIntakeNothingLostNothingTwice()
{
    const std::optional<Baza::Podesavanja> baza = novaBaza(QStringLiteral("lab_restart"));
    if (!baza) QSKIP("no PostgreSQL server (scripts/pg.sh start failed)");
    QTemporaryDir folder;
    Laboratorija lab(folder.path(), binDir(), 10, baza);
    QVERIFY2(lab.ok(), qPrintable(lab.greska));
    QVERIFY(QFileInfo::exists(lab.fajl(QStringLiteral("Baza.ini"))));
    Analizator sim(binDir() + QStringLiteral("/analyser-sim"));
    QVERIFY(sim.Pokreni({"--items", "3", "--print-sent", "--open-timeout-ms", "60000", "--count",
                         "60", "--interval-ms", "80", "--answer-timeout-ms", "5000"}));
    const QByteArray pty = sim.Pty();
    QVERIFY(!pty.isEmpty());
    QVERIFY(lab.PostaviPort(pty));
    QVERIFY(lab.PokreniVelmar());
    QVERIFY2(CekajUslov([&] { return lab.BrojZaglavlja() >= 5; }),
             lab.Log().right(3000).constData());

    // The server goes away while the analyser goes on sending.
    lab.ZatvoriVeze();
    QString izlaz;
    QVERIFY2(pgSh(QStringLiteral("pause"), serverFolder.path(), &izlaz), qPrintable(izlaz));
    const QByteArray kvar = "text=Ne mogu da upišem rezultate u radnu bazu Zirevor902.mdb!";
    QVERIFY2(CekajUslov([&] { return lab.Log().contains(kvar); }),
             lab.Log().right(3000).constData());
    // The receiver answers and keeps the messages in its local buffer meanwhile.
    const int pre = lab.RedovaUBufferu();
    QVERIFY(CekajUslov([&] { return lab.RedovaUBufferu() >= pre + 5; }));
    QVERIFY(lab.VelmarRadi());

    QVERIFY2(pgSh(QStringLiteral("resume"), serverFolder.path(), &izlaz), qPrintable(izlaz));
    QVERIFY2(sim.Cekaj(kCekanjeMs), qPrintable(sim.linije.join('\n')));
    QCOMPARE(sim.poslato.size(), 60);
    int odgovoreno = 0;
    for (const QString& o : sim.odgovori)
        odgovoreno += o == QLatin1String("ok");
    QCOMPARE(odgovoreno, 60);
    QVERIFY2(CekajUslov([&] { return lab.RedovaUBufferu() == 0 && lab.BrojZaglavlja() >= 60; }),
             lab.Log().right(3000).constData());
    // Each message once, with its items.
    const QMap<QString, int> zaglavlja = lab.ZaglavljaPoIdentu();
    const QMap<QString, QList<Stavka>> stavke = lab.StavkePoIdentu();
    for (const Poslato& p : sim.poslato) {
        QVERIFY2(
            zaglavlja.value(p.ident) == 1,
            qPrintable(
                QStringLiteral("%1 stored %2 times").arg(p.ident).arg(zaglavlja.value(p.ident))));
        QCOMPARE(stavke.value(p.ident), p.stavke);
    }
    QCOMPARE(lab.BrojZaglavlja(), 60);
    QCOMPARE(
        lab.Vrednost("Zirevor902.mdb", "SELECT count(*) FROM tblDupliraniIdentNoZaglavlje").toInt(),
        0);
    const QByteArray log = lab.Log();
    QCOMPARE(log.count(kvar), 1);
    QCOMPARE(log.count("text=Upis u radnu bazu Zirevor902.mdb ponovo radi; prijem se nastavlja."),
             1);
    QVERIFY(lab.VelmarRadi());
    // The day is on the server only: no local working database was made.
    QVERIFY(!QFileInfo::exists(lab.fajl(QStringLiteral("Zirevor902.mdb"))));
}

QTEST_GUILESS_MAIN(TestRadnaMesta)
#include "test_radna_mesta.moc"
