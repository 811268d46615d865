// Only one copy of Velmar: a second copy brings the first forward and ends; a lock left by
// a crashed copy does not keep the next one out; the archive viewer's notice comes through.
#include "app/USamoJednaInstanca.h"

#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstdio>

namespace {
const QString kNaslov = QStringLiteral("Velmar laboratorija");

// Roles of this program when a test starts it as another copy.
int pomocnik(const QString& uloga, const QString& poruka)
{
    TSamoJednaInstanca instanca(kNaslov);
    if (uloga == QLatin1String("--drzi-i-padni")) {
        if (!instanca.SamoJednaInstanca())
            return 3;
        std::fputs("drzim\n", stdout);
        std::fflush(stdout);
        ::raise(SIGKILL);
    }
    if (uloga == QLatin1String("--druga"))
        return instanca.SamoJednaInstanca() ? 3 : 0;
    if (uloga == QLatin1String("--posalji"))
        return TSamoJednaInstanca::Posalji(kNaslov, poruka.toUtf8()) ? 0 : 4;
    return 5;
}
} // namespace

class TestSamoJednaInstanca : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void secondCopyActivatesTheFirstAndEnds();
    void lockOfACrashedCopyIsTakenOver();
    void messagesOverTheSocket_data();
    void messagesOverTheSocket();
    void lockIsGivenUpWithTheObject();
    void otherTitleIsAnotherProgram();

private:
    int pokreni(const QStringList& args, QProcess* p = nullptr);
    std::unique_ptr<QTemporaryDir> runtime;
};

void TestSamoJednaInstanca::init()
{
    // Each test gets a runtime folder of its own, so parallel runs never meet.
    runtime = std::make_unique<QTemporaryDir>();
    QVERIFY(QFile::setPermissions(runtime->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                        QFileDevice::ExeOwner));
    qputenv("XDG_RUNTIME_DIR", runtime->path().toLocal8Bit());
}

void TestSamoJednaInstanca::cleanup()
{
    runtime.reset();
}

int TestSamoJednaInstanca::pokreni(const QStringList& args, QProcess* p)
{
    QProcess local;
    QProcess& proc = p ? *p : local;
    proc.start(QCoreApplication::applicationFilePath(), args);
    if (!proc.waitForStarted())
        return -1;
    // Our own event loop keeps running, so the first copy can answer meanwhile.
    QElapsedTimer sat;
    sat.start();
    while (proc.state() != QProcess::NotRunning && sat.elapsed() < 20000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        proc.waitForFinished(20);
    }
    return proc.exitStatus() == QProcess::NormalExit ? proc.exitCode() : -2;
}

void TestSamoJednaInstanca::secondCopyActivatesTheFirstAndEnds()
{
    TSamoJednaInstanca prva(kNaslov);
    QSignalSpy aktiviraj(&prva, &TSamoJednaInstanca::Aktiviraj);
    QSignalSpy arhiva(&prva, &TSamoJednaInstanca::OurBroadcastMessage);
    QVERIFY(prva.SamoJednaInstanca());
    QCOMPARE(pokreni({"--druga"}), 0);
    QTRY_COMPARE(aktiviraj.count(), 1);
    QCOMPARE(arhiva.count(), 0);
    // A second object in the same program is a second copy as well.
    TSamoJednaInstanca treca(kNaslov);
    QVERIFY(!treca.SamoJednaInstanca());
    QTRY_COMPARE(aktiviraj.count(), 2);
}

void TestSamoJednaInstanca::lockOfACrashedCopyIsTakenOver()
{
    QProcess pala;
    QCOMPARE(pokreni({"--drzi-i-padni"}, &pala), -2);
    QCOMPARE(pala.readAllStandardOutput(), QByteArray("drzim\n"));
    QVERIFY(QFile::exists(TSamoJednaInstanca::LockFile(kNaslov)));

    TSamoJednaInstanca sledeca(kNaslov);
    QSignalSpy aktiviraj(&sledeca, &TSamoJednaInstanca::Aktiviraj);
    QVERIFY(sledeca.SamoJednaInstanca());
    // The socket it left behind is its own again and answers.
    QCOMPARE(pokreni({"--druga"}), 0);
    QTRY_COMPARE(aktiviraj.count(), 1);
}

void TestSamoJednaInstanca::messagesOverTheSocket_data()
{
    QTest::addColumn<QString>("poruka");
    QTest::addColumn<int>("aktiviraj");
    QTest::addColumn<int>("arhiva");
    QTest::newRow("activate") << "activate" << 1 << 0;
    QTest::newRow("archive viewer closed") << "Our broadcast message" << 0 << 1;
    QTest::newRow("anything else") << "Our broadcast" << 0 << 0;
}

void TestSamoJednaInstanca::messagesOverTheSocket()
{
    QFETCH(QString, poruka);
    QFETCH(int, aktiviraj);
    QFETCH(int, arhiva);
    TSamoJednaInstanca prva(kNaslov);
    QSignalSpy spyAktiviraj(&prva, &TSamoJednaInstanca::Aktiviraj);
    QSignalSpy spyArhiva(&prva, &TSamoJednaInstanca::OurBroadcastMessage);
    QVERIFY(prva.SamoJednaInstanca());
    QCOMPARE(pokreni({"--posalji", poruka}), 0);
    // A marker message afterwards: once it is in, the one before it has been seen too.
    QVERIFY(TSamoJednaInstanca::Posalji(kNaslov, TSamoJednaInstanca::kAktiviraj));
    QTRY_COMPARE(spyAktiviraj.count(), aktiviraj + 1);
    QCOMPARE(spyArhiva.count(), arhiva);
}

void TestSamoJednaInstanca::lockIsGivenUpWithTheObject()
{
    {
        TSamoJednaInstanca prva(kNaslov);
        QVERIFY(prva.SamoJednaInstanca());
    }
    TSamoJednaInstanca druga(kNaslov);
    QVERIFY(druga.SamoJednaInstanca());
    QVERIFY(!TSamoJednaInstanca::Posalji(QStringLiteral("Arhiva"), TSamoJednaInstanca::kAktiviraj, 200));
}

void TestSamoJednaInstanca::otherTitleIsAnotherProgram()
{
    TSamoJednaInstanca velmar(kNaslov);
    TSamoJednaInstanca drugi(QStringLiteral("Drugi program"));
    QVERIFY(velmar.SamoJednaInstanca());
    QVERIFY(drugi.SamoJednaInstanca());
}

int main(int argc, char* argv[])
{
    if (argc >= 2 && QByteArray(argv[1]).startsWith("--")) {
        QCoreApplication app(argc, argv);
        return pomocnik(QString::fromLocal8Bit(argv[1]), argc >= 3 ? QString::fromLocal8Bit(argv[2]) : QString());
    }
    QCoreApplication app(argc, argv);
    TestSamoJednaInstanca test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_samo_jedna_instanca.moc"
