// A program folder's Baza.ini, as every program reads it at start: a file it cannot use
// ends the program with a message and a line in GreskaBaza.txt, never falls back to the
// local files, and no password ever reaches the message, the error file or the log.
// With the throwaway server of the test command (LABHOST_PG_INI) the server is asked too.
#include "BazaPodesavanja.h"
#include "DbConnection.h"
#include "ErrorLog.h"
#include "RadnaBaza.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace
{
// Written only to password files and, in one row, into a settings file. Each test checks that it
// reaches no message, error file or log.
constexpr char kTajna[] = "tajna-lozinka-42";

// Everything the program logged while `radnja` ran.
QStringList log(const std::function<void()>& radnja)
{
    // qInstallMessageHandler takes a plain function, so the lambda cannot capture linije; this
    // static pointer hands the list over to it.
    static QStringList* uhvaceno = nullptr;
    QStringList linije;
    uhvaceno = &linije;
    // Keeps the handler that was installed before, so it can be put back after radnja.
    const QtMessageHandler pre =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
            if (uhvaceno) *uhvaceno << m;
        });
    radnja();
    qInstallMessageHandler(pre);
    // Cleared because linije is about to go out of scope.
    uhvaceno = nullptr;
    return linije;
}

// Owner read and write only, which is the mode 0600 the settings expect of a password file.
constexpr auto kSamoVlasnik = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
} // namespace

class TestRadnaBaza : public QObject
{
    Q_OBJECT
private slots:
    // Clears any server set by one test before the next test runs.
    void cleanup() { Db::useServer(std::nullopt); }
    void withoutTheFileTheLocalFilesStay();
    void unusableSettingsEndTheProgram_data();
    void unusableSettingsEndTheProgram();
    void theWorkstationNumberComesFromTheFile_data();
    void theWorkstationNumberComesFromTheFile();
    void aServerThatDoesNotAnswerIsSaid_data();
    void aServerThatDoesNotAnswerIsSaid();
    void theTitleNamesTheServerAndTheDatabase();
};

void TestRadnaBaza::withoutTheFileTheLocalFilesStay()
{
    QTemporaryDir folder;
    // A server is set beforehand to show that Postavi, with no Baza.ini present, clears it.
    Db::useServer(Baza::Podesavanja{Baza::Motor::PostgreSQL,
                                    QStringLiteral("/nowhere"),
                                    5432,
                                    QStringLiteral("lab"),
                                    QStringLiteral("lab"),
                                    {}});
    const RadnaBaza::Ishod i = RadnaBaza::Postavi(folder.path());
    QVERIFY(i.ok);
    // The local files stay in use, because no server is left set.
    QVERIFY(!Db::server());
    QVERIFY(RadnaBaza::Proveri(folder.path()).ok);
    QVERIFY(RadnaBaza::Opis().isEmpty());
    // A folder with no settings file is not an error, so no error file appears.
    QVERIFY(!QFileInfo::exists(QDir(folder.path()).filePath(RadnaBaza::greskaFile())));
}

void TestRadnaBaza::unusableSettingsEndTheProgram_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<bool>("lozinkaZaSve"); // the password file readable by everyone
    QTest::addColumn<QString>("razlog");    // part of the message and of the error file

    // Settings that pass on their own; each row below adds one bad line to them.
    const QByteArray server = "[Baza]\nMotor=PostgreSQL\nHost=/tmp\nBaza=lab\nKorisnik=lab\n";
    QTest::newRow("unknown engine")
        << QByteArray("[Baza]\nMotor=Oracle\n") << false << "Motor=Oracle";
    QTest::newRow("no database") << QByteArray(
                                        "[Baza]\nMotor=PostgreSQL\nHost=/tmp\nKorisnik=lab\n")
                                 << false << "Baza is missing";
    // 99999 is beyond the largest TCP port, 65535.
    QTest::newRow("bad port") << server + "Port=99999\n" << false << "Port=99999";
    QTest::newRow("password in the file") << server + "Lozinka=" + kTajna + "\n"
                                          << false << "a password does not belong in this file";
    // LOZINKA is replaced below by the path of the password file that the test writes.
    QTest::newRow("password file for everyone") << server + "LozinkaFajl=LOZINKA\n"
                                                << true << "mode 0600";
    // After the replacement, the name is that path plus .nema, a file that is never written.
    QTest::newRow("password file missing") << server + "LozinkaFajl=LOZINKA.nema\n"
                                           << false << "missing or not a file";
}

void TestRadnaBaza::unusableSettingsEndTheProgram()
{
    QFETCH(QByteArray, ini);
    QFETCH(bool, lozinkaZaSve);
    QFETCH(QString, razlog);
    QTemporaryDir folder;
    const QDir dir(folder.path());
    const QString lozinka = dir.filePath(QStringLiteral("lozinka"));
    // The password file always exists; only the row that wants it open to everyone lets group and
    // others read it.
    writeFile(lozinka, QByteArray(kTajna) + '\n',
              lozinkaZaSve ? kSamoVlasnik | QFileDevice::ReadOther | QFileDevice::ReadGroup
                           : kSamoVlasnik);
    ini.replace("LOZINKA", lozinka.toUtf8());
    // Baza.ini itself is owner-only in every row, so only the row's own fault is refused.
    writeFile(dir.filePath(QLatin1String(Baza::kDatoteka)), ini, kSamoVlasnik);

    RadnaBaza::Ishod i;
    // Collects every message logged while the settings are applied.
    const QStringList logovano = log([&] { i = RadnaBaza::Postavi(folder.path()); });
    QVERIFY(!i.ok);
    QVERIFY2(i.poruka.contains(razlog), qPrintable(i.poruka));
    QVERIFY2(i.poruka.contains(QStringLiteral("Program se zatvara.")), qPrintable(i.poruka));
    // Never the local files in place of the server the folder names.
    QVERIFY(!Db::server());
    // The error file lies in the program folder, under the name greskaFile gives.
    const QString greske =
        ErrorLog::readFile(dir.filePath(RadnaBaza::greskaFile())).join(QLatin1Char('\n'));
    QVERIFY2(greske.contains(razlog), qPrintable(greske));
    // The password text must be absent from all three places it could reach.
    for (const QString& tekst : QStringList{i.poruka, greske, logovano.join(QLatin1Char('\n'))})
        QVERIFY2(!tekst.contains(QLatin1String(kTajna)), qPrintable(tekst));
}

void TestRadnaBaza::theWorkstationNumberComesFromTheFile_data()
{
    QTest::addColumn<QByteArray>("red"); // the RadnoMesto line, if any
    QTest::addColumn<int>("broj");       // 0: the file is refused

    // With no RadnoMesto line, the workstation is 1.
    QTest::newRow("missing") << QByteArray() << 1;
    QTest::newRow("2") << QByteArray("RadnoMesto=2\n") << 2;
    // Blanks around the number are allowed.
    QTest::newRow("17 with spaces") << QByteArray("RadnoMesto= 17 \n") << 17;
    // 0, a negative number, text that is not a number and an empty value are all refused.
    QTest::newRow("0") << QByteArray("RadnoMesto=0\n") << 0;
    QTest::newRow("-1") << QByteArray("RadnoMesto=-1\n") << 0;
    QTest::newRow("x") << QByteArray("RadnoMesto=x\n") << 0;
    QTest::newRow("empty") << QByteArray("RadnoMesto=\n") << 0;
}

void TestRadnaBaza::theWorkstationNumberComesFromTheFile()
{
    QFETCH(QByteArray, red);
    QFETCH(int, broj);
    QTemporaryDir folder;
    const QDir dir(folder.path());
    writeFile(dir.filePath(QLatin1String(Baza::kDatoteka)),
              "[Baza]\nMotor=PostgreSQL\nHost=/tmp\nBaza=lab\nKorisnik=lab\n" + red, kSamoVlasnik);

    // Postavi reads the settings without connecting, so no server needs to listen at /tmp.
    const RadnaBaza::Ishod i = RadnaBaza::Postavi(folder.path());
    if (broj == 0) {
        QVERIFY(!i.ok);
        QVERIFY2(i.poruka.contains(QStringLiteral("RadnoMesto=")), qPrintable(i.poruka));
        QVERIFY(!Db::server());
        const QString greske =
            ErrorLog::readFile(dir.filePath(RadnaBaza::greskaFile())).join(QLatin1Char('\n'));
        QVERIFY2(greske.contains(QStringLiteral("is not a workstation number")), qPrintable(greske));
        // A refused file leaves the workstation number at 1.
        QCOMPARE(Db::radnoMesto(), 1);
        return;
    }
    QVERIFY2(i.ok, qPrintable(i.poruka));
    QVERIFY(Db::server());
    QCOMPARE(Db::server()->radnoMesto, broj);
    // The number reaches both the server settings and Db::radnoMesto.
    QCOMPARE(Db::radnoMesto(), broj);
}

void TestRadnaBaza::aServerThatDoesNotAnswerIsSaid_data()
{
    QTest::addColumn<bool>("pravaLozinka");
    QTest::addColumn<bool>("pravSoket");
    QTest::newRow("wrong password") << false << true;
    QTest::newRow("no server at the socket") << true << false;
}

void TestRadnaBaza::aServerThatDoesNotAnswerIsSaid()
{
    QFETCH(bool, pravaLozinka);
    QFETCH(bool, pravSoket);
    // LABHOST_PG_INI names the Baza.ini of a test server. Without it, both server tests skip.
    const Baza::Procitano test = Baza::Procitaj(qEnvironmentVariable("LABHOST_PG_INI"));
    if (!test.podesavanja || test.podesavanja->motor != Baza::Motor::PostgreSQL)
        QSKIP("no PostgreSQL server (LABHOST_PG_INI)");
    QTemporaryDir folder;
    const QDir dir(folder.path());
    const QString lozinka = dir.filePath(QStringLiteral("lozinka"));
    if (pravaLozinka) {
        // The test server's real password file, copied and kept owner-only.
        QVERIFY(QFile::copy(test.podesavanja->lozinkaFajl, lozinka));
        QVERIFY(QFile::setPermissions(lozinka, kSamoVlasnik));
    } else {
        // Otherwise, a password the server does not know.
        writeFile(lozinka, QByteArray(kTajna) + '\n', kSamoVlasnik);
    }
    // A wrong socket: the temporary folder, where no server listens.
    const QString host = pravSoket ? test.podesavanja->host : folder.path();
    // The same settings as the test server's, except for the password file and, in one row, the
    // host.
    writeFile(
        dir.filePath(QLatin1String(Baza::kDatoteka)),
        QStringLiteral(
            "[Baza]\nMotor=PostgreSQL\nHost=%1\nPort=%2\nBaza=%3\nKorisnik=%4\nLozinkaFajl=%5\n")
            .arg(host)
            .arg(test.podesavanja->port)
            .arg(test.podesavanja->baza, test.podesavanja->korisnik, lozinka)
            .toUtf8(),
        kSamoVlasnik);

    // Postavi succeeds even with a wrong password or host; only Proveri asks the server.
    QVERIFY(RadnaBaza::Postavi(folder.path()).ok);
    QVERIFY(Db::server());
    RadnaBaza::Ishod i;
    const QStringList logovano = log([&] { i = RadnaBaza::Proveri(folder.path()); });
    QVERIFY(!i.ok);
    // The message names the database and the host that did not answer.
    QVERIFY2(i.poruka.startsWith(
                 QStringLiteral("Server baze PostgreSQL: baza %1 na serveru %2 ne odgovara:")
                     .arg(test.podesavanja->baza, host)),
             qPrintable(i.poruka));
    const QString greske =
        ErrorLog::readFile(dir.filePath(RadnaBaza::greskaFile())).join(QLatin1Char('\n'));
    // The error file records the failure to connect.
    QVERIFY2(greske.contains(QStringLiteral("connect to PostgreSQL")), qPrintable(greske));
    for (const QString& tekst : QStringList{i.poruka, greske, logovano.join(QLatin1Char('\n'))})
        QVERIFY2(!tekst.contains(QLatin1String(kTajna)), qPrintable(tekst));
}

void TestRadnaBaza::theTitleNamesTheServerAndTheDatabase()
{
    const Baza::Procitano test = Baza::Procitaj(qEnvironmentVariable("LABHOST_PG_INI"));
    if (!test.podesavanja || test.podesavanja->motor != Baza::Motor::PostgreSQL)
        QSKIP("no PostgreSQL server (LABHOST_PG_INI)");
    QTemporaryDir folder;
    // The test server's own Baza.ini, copied as it is.
    QVERIFY(QFile::copy(qEnvironmentVariable("LABHOST_PG_INI"),
                        QDir(folder.path()).filePath(QLatin1String(Baza::kDatoteka))));
    QVERIFY(RadnaBaza::Postavi(folder.path()).ok);
    const RadnaBaza::Ishod i = RadnaBaza::Proveri(folder.path());
    QVERIFY2(i.ok, qPrintable(i.poruka));
    // Opis names the engine, the database and the host.
    QCOMPARE(RadnaBaza::Opis(), QStringLiteral("PostgreSQL: baza %1 na serveru %2")
                                    .arg(test.podesavanja->baza, test.podesavanja->host));
}

// No widgets are used here, so the GUI-less main is enough.
QTEST_GUILESS_MAIN(TestRadnaBaza)
#include "test_radna_baza.moc"
