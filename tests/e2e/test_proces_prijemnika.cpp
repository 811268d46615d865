// The receiver process: started without arguments in the current folder, in a session of
// its own, ended only by the id this object got, and left running when Velmar goes.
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

bool postoji(pid_t pid)
{
    return pid > 0 && ::kill(pid, 0) == 0;
}

char stanje(pid_t pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return '?';
    const QByteArray s = f.readAll();
    const qsizetype i = s.lastIndexOf(')');
    return i < 0 || i + 2 >= s.size() ? '?' : s[i + 2];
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
    void holdAndGoOn();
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

void TestProcesPrijemnika::holdAndGoOn()
{
    TestFolder folder;
    napraviPrijemnik(folder.file("Zelvan"), kBeleziPokretanje);
    TProcesPrijemnika p;
    const auto kraj = qScopeGuard([&p] { p.StopReceiver(); });
    QVERIFY(p.StartReceiver());
    QTRY_COMPARE(pokretanja(folder).size(), 1);
    p.Zaustavi();
    QTRY_COMPARE(stanje(p.Pid()), 'T');
    p.Nastavi();
    QTRY_VERIFY(stanje(p.Pid()) != 'T');
    // A held receiver is ended as well.
    p.Zaustavi();
    QTRY_COMPARE(stanje(p.Pid()), 'T');
    const pid_t pid = p.Pid();
    p.StopReceiver();
    QVERIFY(!postoji(pid));
}

QTEST_GUILESS_MAIN(TestProcesPrijemnika)
#include "test_proces_prijemnika.moc"
