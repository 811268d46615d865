// The receiver process: started without arguments in the current folder, in a session of
// its own, ended only by the id this object got, left running when Velmar goes, and taken
// over by the next Velmar of the same folder.
#include "LazniPrijemnik.h"
#include "TestSupport.h"
#include "intake/UProcesPrijemnika.h"

#include <QFile>
#include <QScopeGuard>
#include <QtTest>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// Notes its id, argument count and folder.
const QByteArray kBeleziPokretanje = "echo \"$$ $# $(pwd)\" >> pokrenut.txt\n";
// Notes its id and its arguments.
const QByteArray kBeleziArgumente = "echo \"$$ $*\" >> pokrenut.txt\n";

bool postoji(pid_t pid)
{
    return pid > 0 && ::kill(pid, 0) == 0;
}


QStringList pokretanja(const TestFolder& folder)
{
    QFile f(folder.file("pokrenut.txt"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(f.readAll()).split('\n', Qt::SkipEmptyParts);
}
} // namespace

class TestProcesPrijemnika : public QObject
{
    Q_OBJECT
private slots:
    void startsWithoutArgumentsInTheCurrentFolder();
    void stopEndsExactlyThatProcess();
    void stopBeforeStartAndTwiceDoesNothing();
    void outlivesItsOwner();
    void secondStartWhileRunningStartsNothing();
    void startAgainAfterItEndedOnItsOwn();
    void missingProgramIsReported();
    void holdNeverStopsTheProcess();
    void aReceiverLeftRunningIsTakenOverOnlyWhenItIsThisFoldersOwn_data();
    void aReceiverLeftRunningIsTakenOverOnlyWhenItIsThisFoldersOwn();
    void oneReceiverPerAnalyserEachWatchedOnItsOwn();
};

void TestProcesPrijemnika::startsWithoutArgumentsInTheCurrentFolder()
{
    TestFolder folder;
    napraviPrijemnik(folder.file("Zelvan"), kBeleziPokretanje);
    TProcesPrijemnika p;
    const auto kraj = qScopeGuard([&p] { p.StopReceiver(); });
    QString greska;
    QVERIFY2(p.StartReceiver(&greska), qPrintable(greska));
    QVERIFY(p.Pid() > 0);
    QTRY_COMPARE(pokretanja(folder).size(), 1);
    const QStringList polja = pokretanja(folder).first().split(' ');
    QCOMPARE(polja.value(0).toInt(), int(p.Pid()));
    QCOMPARE(polja.value(1), QStringLiteral("0"));
    QCOMPARE(QFileInfo(polja.value(2)).canonicalFilePath(), QFileInfo(folder.path()).canonicalFilePath());
    // A session of its own: Ctrl+C or a closed terminal of Velmar do not reach it.
    QCOMPARE(::getsid(p.Pid()), p.Pid());
    p.StopReceiver();
}

void TestProcesPrijemnika::stopEndsExactlyThatProcess()
{
    TestFolder folder;
    napraviPrijemnik(folder.file("Zelvan"), kBeleziPokretanje);
    TProcesPrijemnika prvi;
    TProcesPrijemnika drugi;
    const auto kraj = qScopeGuard([&] {
        prvi.StopReceiver();
        drugi.StopReceiver();
    });
    QVERIFY(prvi.StartReceiver());
    QVERIFY(drugi.StartReceiver());
    const pid_t a = prvi.Pid();
    const pid_t b = drugi.Pid();
    QVERIFY(a != b);
    prvi.StopReceiver();
    QVERIFY(!postoji(a));
    QCOMPARE(prvi.Pid(), pid_t(0));
    QVERIFY(postoji(b));
    QVERIFY(drugi.Radi());
    drugi.StopReceiver();
    QVERIFY(!postoji(b));
}

void TestProcesPrijemnika::stopBeforeStartAndTwiceDoesNothing()
{
    TestFolder folder;
    napraviPrijemnik(folder.file("Zelvan"), kBeleziPokretanje);
    TProcesPrijemnika p;
    const auto kraj = qScopeGuard([&p] { p.StopReceiver(); });
    p.StopReceiver();
    QCOMPARE(p.Pid(), pid_t(0));
    QVERIFY(p.StartReceiver());
    const pid_t pid = p.Pid();
    p.StopReceiver();
    p.StopReceiver();
    QVERIFY(!postoji(pid));
    QVERIFY(!p.Radi());
}

void TestProcesPrijemnika::outlivesItsOwner()
{
    TestFolder folder;
    napraviPrijemnik(folder.file("Zelvan"), kBeleziPokretanje);
    pid_t pid = 0;
    const auto kraj = qScopeGuard([&pid] {
        if (pid > 0 && ::kill(pid, SIGKILL) == 0)
            ::waitpid(pid, nullptr, 0);
    });
    {
        TProcesPrijemnika p;
        QVERIFY(p.StartReceiver());
        pid = p.Pid();
    }
    // Velmar closed without stopping it: the receiver goes on.
    QVERIFY(postoji(pid));
}

void TestProcesPrijemnika::secondStartWhileRunningStartsNothing()
{
    TestFolder folder;
    napraviPrijemnik(folder.file("Zelvan"), kBeleziPokretanje);
    TProcesPrijemnika p;
    const auto kraj = qScopeGuard([&p] { p.StopReceiver(); });
    QVERIFY(p.StartReceiver());
    const pid_t pid = p.Pid();
    QVERIFY(p.StartReceiver());
    QCOMPARE(p.Pid(), pid);
    QTRY_COMPARE(pokretanja(folder).size(), 1);
    p.StopReceiver();
}

void TestProcesPrijemnika::startAgainAfterItEndedOnItsOwn()
{
    TestFolder folder;
    napraviPrijemnik(folder.file("Zelvan"), kBeleziPokretanje);
    TProcesPrijemnika p;
    const auto kraj = qScopeGuard([&p] { p.StopReceiver(); });
    QVERIFY(p.StartReceiver());
    const pid_t prvi = p.Pid();
    QTRY_COMPARE(pokretanja(folder).size(), 1);
    ::kill(prvi, SIGTERM);
    QTRY_VERIFY(!p.Radi());
    QVERIFY(p.StartReceiver());
    QVERIFY(p.Pid() > 0);
    QVERIFY(p.Pid() != prvi);
    QTRY_COMPARE(pokretanja(folder).size(), 2);
    p.StopReceiver();
}

void TestProcesPrijemnika::missingProgramIsReported()
{
    TestFolder folder;
    TProcesPrijemnika p;
    const auto kraj = qScopeGuard([&p] { p.StopReceiver(); });
    QString greska;
    QVERIFY(!p.StartReceiver(&greska));
    QVERIFY(!greska.isEmpty());
    QCOMPARE(p.Pid(), pid_t(0));
    p.StopReceiver();
}

// The hold is a request to the receiver, never a stop signal: a receiver that does not
// answer it (this stand-in) is not held at all, and certainly not left stopped.
void TestProcesPrijemnika::holdNeverStopsTheProcess()
{
    TestFolder folder;
    napraviPrijemnik(folder.file("Zelvan"), kBeleziPokretanje);
    TProcesPrijemnika p;
    const auto kraj = qScopeGuard([&p] { p.StopReceiver(); });
    QVERIFY(p.StartReceiver());
    QTRY_COMPARE(pokretanja(folder).size(), 1);
    QVERIFY(!p.Zaustavi());
    QVERIFY(stanjeProcesa(p.Pid()) != 'T');
    p.Nastavi();
    QVERIFY(stanjeProcesa(p.Pid()) != 'T');
    const pid_t pid = p.Pid();
    p.StopReceiver();
    QVERIFY(!postoji(pid));
}

void TestProcesPrijemnika::aReceiverLeftRunningIsTakenOverOnlyWhenItIsThisFoldersOwn_data()
{
    QTest::addColumn<QString>("izmena");
    QTest::addColumn<bool>("preuzima");
    QTest::newRow("the receiver itself") << QString() << true;
    QTest::newRow("its id since given to another process") << "start time" << false;
    QTest::newRow("a record copied from another folder") << "folder" << false;
    QTest::newRow("the receiver has ended") << "ended" << false;
    QTest::newRow("no record") << "no record" << false;
}

// Velmar was killed and its receiver goes on: the next Velmar of the folder takes exactly
// that process over (and can end it), and anything else the record might name is left alone.
void TestProcesPrijemnika::aReceiverLeftRunningIsTakenOverOnlyWhenItIsThisFoldersOwn()
{
    QFETCH(QString, izmena);
    QFETCH(bool, preuzima);
    TestFolder folder;
    napraviPrijemnik(folder.file("Zelvan"), kBeleziPokretanje);
    pid_t stari = 0;
    const auto kraj = qScopeGuard([&stari] {
        if (stari > 0 && ::kill(stari, SIGKILL) == 0)
            ::waitpid(stari, nullptr, 0);
    });
    {
        TProcesPrijemnika prvi;
        QVERIFY(prvi.StartReceiver());
        stari = prvi.Pid();
    }
    QTRY_COMPARE(pokretanja(folder).size(), 1);
    QFile zapis(TProcesPrijemnika::Zapis());
    QVERIFY(zapis.open(QIODevice::ReadOnly));
    QList<QByteArray> redovi = zapis.readAll().split('\n');
    zapis.close();
    QList<QByteArray> broj = redovi.value(0).split(' ');
    QCOMPARE(broj.value(0).toInt(), int(stari));
    if (izmena == QLatin1String("start time"))
        broj[1] = QByteArray::number(broj.value(1).toULongLong() + 1);
    else if (izmena == QLatin1String("folder"))
        redovi[1] = "/some/other/laboratory";
    redovi[0] = broj.join(' ');
    QVERIFY(zapis.open(QIODevice::WriteOnly | QIODevice::Truncate));
    zapis.write(redovi.join('\n'));
    zapis.close();
    if (izmena == QLatin1String("ended")) {
        ::kill(stari, SIGKILL);
        ::waitpid(stari, nullptr, 0);
        stari = 0;
    } else if (izmena == QLatin1String("no record")) {
        QVERIFY(QFile::remove(TProcesPrijemnika::Zapis()));
    }

    TProcesPrijemnika drugi;
    QCOMPARE(drugi.Preuzmi(), preuzima);
    QCOMPARE(drugi.Pid(), preuzima ? stari : pid_t(0));
    QVERIFY(drugi.StartReceiver());
    QCOMPARE(drugi.Pid() == stari, preuzima);
    QTRY_COMPARE(pokretanja(folder).size(), preuzima ? 1 : 2);
    const pid_t novi = drugi.Pid();
    drugi.StopReceiver();
    if (preuzima) {
        // Not its child: ended all the same, and this test (its parent) reaps it.
        QTRY_COMPARE(stanjeProcesa(stari), 'Z');
        QCOMPARE(::waitpid(stari, nullptr, 0), stari);
        stari = 0;
    } else {
        QVERIFY(!postoji(novi));
        // What the record wrongly named is untouched.
        if (izmena != QLatin1String("ended"))
            QVERIFY(stanjeProcesa(stari) != 'Z' && postoji(stari));
    }
}

// A second analyser configured: its receiver is told its number, has its own record, and
// one that has ended is started again without touching the other.
void TestProcesPrijemnika::oneReceiverPerAnalyserEachWatchedOnItsOwn()
{
    TestFolder folder;
    napraviPrijemnik(folder.file("Zelvan"), kBeleziArgumente);
    QFile ini(folder.file("ComPodesavanja2.Ini"));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[ComPort1]\r\nPort=/dev/null\r\n");
    ini.close();
    TProcesPrijemnika p;
    const auto kraj = qScopeGuard([&p] { p.StopReceiver(); });
    QVERIFY(p.StartReceiver());
    const pid_t prvi = p.Pid(1);
    const pid_t drugi = p.Pid(2);
    QVERIFY(prvi > 0 && drugi > 0 && prvi != drugi);
    QTRY_COMPARE(pokretanja(folder).size(), 2);
    QVERIFY(pokretanja(folder).contains(QString::number(prvi) + QLatin1Char(' ')));
    QVERIFY(pokretanja(folder).contains(QStringLiteral("%1 --analyser 2").arg(drugi)));
    QVERIFY(QFile::exists(TProcesPrijemnika::Zapis(1)));
    QVERIFY(QFile::exists(TProcesPrijemnika::Zapis(2)));
    QCOMPARE(TProcesPrijemnika::Zapis(2), folder.file("Zelvan2.pid"));

    // Analyser 2's receiver dies; the next start brings back only that one.
    QCOMPARE(::kill(drugi, SIGKILL), 0);
    QTRY_VERIFY(!p.Radi(2));
    QVERIFY(p.Radi(1));
    QVERIFY(p.StartReceiver());
    QCOMPARE(p.Pid(1), prvi);
    QVERIFY(p.Pid(2) > 0 && p.Pid(2) != drugi);
    QTRY_COMPARE(pokretanja(folder).size(), 3);

    const pid_t treci = p.Pid(2);
    p.StopReceiver();
    QVERIFY(!postoji(prvi));
    QVERIFY(!postoji(treci));
    QVERIFY(!QFile::exists(TProcesPrijemnika::Zapis(1)));
    QVERIFY(!QFile::exists(TProcesPrijemnika::Zapis(2)));
}

QTEST_GUILESS_MAIN(TestProcesPrijemnika)
#include "test_proces_prijemnika.moc"
