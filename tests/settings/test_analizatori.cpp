// Several analysers in one program folder: each has its own settings files beside those of
// analyser 1, which are today's files unchanged; the folder's files say which analysers are
// configured; the receiver is told its analyser on the command line.
#include "Analizatori.h"
#include "CommandLine.h"
#include "TestSupport.h"
#include "UObradaPrimljenogKoda.h"
#include "ZelvanSettings.h"
#include "ZelvanSettingsWriter.h"

#include <QDir>
#include <QFile>
#include <QtTest>

namespace {
// Writes the bytes, replacing any earlier content. A failed QVERIFY or QCOMPARE inside this void
// helper records the failure and returns from the helper only, so the calling test goes on.
void pisi(const QString& path, const QByteArray& content)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(content), content.size());
}

// Returns an empty array when the file cannot be opened, so a missing file and an empty file read
// the same here.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

class TestAnalizatori : public QObject
{
    Q_OBJECT
private slots:
    void fileNamesOfAnAnalyser_data();
    void fileNamesOfAnAnalyser();
    void configuredAnalysersFromTheFolder_data();
    void configuredAnalysersFromTheFolder();
    void twoAnalysersSettingsWrittenAndReadApart();
    void analyserOnTheCommandLine_data();
    void analyserOnTheCommandLine();
};

// Analyser 1 keeps today's name unchanged. Any other number goes just before the extension:
// "ComPodesavanja.Ini" with 2 gives "ComPodesavanja2.Ini", and "Zelvan.pid" with 2 gives
// "Zelvan2.pid".
void TestAnalizatori::fileNamesOfAnAnalyser_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("analyser");
    QTest::addColumn<QString>("expected");
    QTest::newRow("port, analyser 1 as always") << "ComPodesavanja.Ini" << 1 << "ComPodesavanja.Ini";
    QTest::newRow("port, analyser 2") << "ComPodesavanja.Ini" << 2 << "ComPodesavanja2.Ini";
    QTest::newRow("delay, analyser 3") << "VremeOdziva.txt" << 3 << "VremeOdziva3.txt";
    QTest::newRow("end code, analyser 2") << "EndOfDataCode.txt" << 2 << "EndOfDataCode2.txt";
    QTest::newRow("receiver record, analyser 2") << "Zelvan.pid" << 2 << "Zelvan2.pid";
    QTest::newRow("receiver record, analyser 1") << "Zelvan.pid" << 1 << "Zelvan.pid";
}

void TestAnalizatori::fileNamesOfAnAnalyser()
{
    QFETCH(QString, name);
    QFETCH(int, analyser);
    QFETCH(QString, expected);
    // Ime only builds the name. Fajl builds the full path for the same name and number.
    QCOMPARE(Analizatori::Ime(name, analyser), expected);
    // Fajl's result equals folder.file(expected) only while Fajl resolves names in the program
    // folder that this TestFolder provides for as long as it lives.
    TestFolder folder;
    QCOMPARE(Analizatori::Fajl(name, analyser), folder.file(expected));
}

// Analyser 1 is always in the result, even for an empty folder. Only a ComPodesavanjaN.Ini file
// adds number N. The numbers may have gaps. A directory with that name adds nothing, and number 9
// lies beyond the highest analyser counted.
void TestAnalizatori::configuredAnalysersFromTheFolder_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QList<int>>("expected");
    QTest::newRow("a folder of one analyser") << QStringList{"ComPodesavanja.Ini", "VremeOdziva.txt"} << QStringList{}
                                              << QList<int>{1};
    QTest::newRow("an empty folder is analyser 1") << QStringList{} << QStringList{} << QList<int>{1};
    QTest::newRow("a second analyser") << QStringList{"ComPodesavanja.Ini", "ComPodesavanja2.Ini"} << QStringList{}
                                       << QList<int>{1, 2};
    QTest::newRow("numbers need not follow each other")
        << QStringList{"ComPodesavanja3.Ini", "ComPodesavanja5.Ini"} << QStringList{} << QList<int>{1, 3, 5};
    QTest::newRow("only the port file configures")
        << QStringList{"VremeOdziva2.txt", "EndOfDataCode2.txt"} << QStringList{} << QList<int>{1};
    QTest::newRow("a folder under the name is no file") << QStringList{} << QStringList{"ComPodesavanja2.Ini"}
                                                        << QList<int>{1};
    QTest::newRow("beyond the last number") << QStringList{"ComPodesavanja9.Ini"} << QStringList{} << QList<int>{1};
}

void TestAnalizatori::configuredAnalysersFromTheFolder()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, folders);
    QFETCH(QList<int>, expected);
    TestFolder folder;
    for (const QString& f : files)
        pisi(folder.file(f), "[ComPort1]\r\nPort=/dev/ttyS1\r\n");
    for (const QString& d : folders)
        QVERIFY(QDir(folder.path()).mkdir(d));
    // The call with a path and the call with no argument must agree, which holds only while the
    // program folder is this test folder.
    QCOMPARE(Analizatori::Konfigurisani(folder.path()), expected);
    QCOMPARE(Analizatori::Konfigurisani(), expected);
}

// Each analyser's port, protocol, delay and end code come from its own files, written by
// the same writers, and neither analyser's files change the other's.
void TestAnalizatori::twoAnalysersSettingsWrittenAndReadApart()
{
    TestFolder folder;
    ZelvanSettings::Port prvi;
    prvi.name = QStringLiteral("/dev/ttyS0");
    prvi.baudRate = 9600;
    ZelvanSettings::Port drugi;
    drugi.name = QStringLiteral("/dev/ttyUSB1");
    drugi.baudRate = 19200;
    drugi.parity = QSerialPort::EvenParity;
    const QString ini1 = Analizatori::Fajl(QStringLiteral("ComPodesavanja.Ini"), 1);
    const QString ini2 = Analizatori::Fajl(QStringLiteral("ComPodesavanja.Ini"), 2);
    // With an empty base, withPort yields only the port section. Analyser 2's file also gets an
    // [Analizator] section ahead of the port section, naming ASTM as its protocol.
    pisi(ini1, ZelvanSettings::withPort({}, prvi));
    pisi(ini2, ZelvanSettings::withPort("[Analizator]\r\nProtokol=ASTM\r\n", drugi));
    pisi(Analizatori::Fajl(QStringLiteral("VremeOdziva.txt"), 1), ZelvanSettings::oneLine("100"));
    pisi(Analizatori::Fajl(QStringLiteral("VremeOdziva.txt"), 2), ZelvanSettings::oneLine("250"));
    pisi(Analizatori::Fajl(QStringLiteral("EndOfDataCode.txt"), 1), ZelvanSettings::oneLine("[ETX]"));
    pisi(Analizatori::Fajl(QStringLiteral("EndOfDataCode.txt"), 2), ZelvanSettings::oneLine("[ETX][CR][LF]"));

    // Two port files make the list {1, 2}; the delay and end-code files add nothing.
    QCOMPARE(Analizatori::Konfigurisani(), (QList<int>{1, 2}));
    ZelvanSettings::Port procitan1;
    ZelvanSettings::Port procitan2;
    QVERIFY(ZelvanSettings::loadIni(ini1, procitan1));
    QVERIFY(ZelvanSettings::loadIni(ini2, procitan2));
    QCOMPARE(procitan1, prvi);
    QCOMPARE(procitan2, drugi);
    // Analyser 1's file has no protocol key, so it reads as Hitachi 902.
    QCOMPARE(ZelvanSettings::loadProtocol(ini1), ZelvanSettings::Protocol::Hitachi902);
    QCOMPARE(ZelvanSettings::loadProtocol(ini2), ZelvanSettings::Protocol::Astm);
    QCOMPARE(ZelvanSettings::loadDelay(Analizatori::Fajl(QStringLiteral("VremeOdziva.txt"), 1)).ms, 100);
    QCOMPARE(ZelvanSettings::loadDelay(Analizatori::Fajl(QStringLiteral("VremeOdziva.txt"), 2)).ms, 250);
    // Each receive handler reads the end-code file of the analyser it is given and turns the
    // bracket names into bytes: "[ETX]" becomes 0x03, and "[ETX][CR][LF]" becomes 0x03 0x0D 0x0A.
    QCOMPARE(TObradaPrimljenogKoda(TObradaPrimljenogKoda::Variant::Velmar, 1).EndCode, QByteArray("\x03"));
    QCOMPARE(TObradaPrimljenogKoda(TObradaPrimljenogKoda::Variant::Velmar, 2).EndCode, QByteArray("\x03\r\n"));

    // The process serves one analyser: its files without a number given are that one's.
    Analizatori::PostaviTekuci(2);
    // Puts analyser 1 back however the test ends, including an early return from a failed check,
    // so that later tests do not resolve names against analyser 2.
    const auto vrati = qScopeGuard([] { Analizatori::PostaviTekuci(1); });
    // With no number given, Fajl uses the current analyser set by PostaviTekuci.
    QCOMPARE(Analizatori::Fajl(QStringLiteral("ComPodesavanja.Ini")), ini2);
    // The Zelvan variant built with no number takes the current analyser, 2, and so reads
    // "[ETX][CR][LF]".
    QCOMPARE(TObradaPrimljenogKoda(TObradaPrimljenogKoda::Variant::Zelvan).EndCode, QByteArray("\x03\r\n"));

    // Writing analyser 2's port again leaves analyser 1's file as it was, and keeps the
    // protocol beside the port.
    const QByteArray prije = readFile(ini1);
    drugi.baudRate = 4800;
    // The existing file is passed as the base, so withPort rewrites only the port section and
    // leaves the [Analizator] section in place.
    pisi(ini2, ZelvanSettings::withPort(readFile(ini2), drugi));
    QCOMPARE(readFile(ini1), prije);
    QVERIFY(ZelvanSettings::loadIni(ini2, procitan2));
    QCOMPARE(procitan2.baudRate, 4800);
    QCOMPARE(ZelvanSettings::loadProtocol(ini2), ZelvanSettings::Protocol::Astm);
}

void TestAnalizatori::analyserOnTheCommandLine_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("analyser");
    // Rows with -1 expect parsing to let the program go on, with no exit code set.
    QTest::addColumn<int>("exitCode"); // -1: goes on
    QTest::newRow("none given: analyser 1") << QStringList{} << 1 << -1;
    QTest::newRow("analyser 2") << QStringList{"--analyser", "2"} << 2 << -1;
    // kNajvise is the highest number accepted; kNajvise + 1 is refused below.
    QTest::newRow("the last there is") << QStringList{"--analyser", QString::number(Analizatori::kNajvise)}
                                       << Analizatori::kNajvise << -1;
    // 0 is refused with exit code 2, the same as a number above the range or text that is not a
    // number.
    QTest::newRow("0 is none") << QStringList{"--analyser", "0"} << 0 << 2;
    QTest::newRow("beyond the last") << QStringList{"--analyser", QString::number(Analizatori::kNajvise + 1)} << 0
                                     << 2;
    QTest::newRow("not a number") << QStringList{"--analyser", "drugi"} << 0 << 2;
}

void TestAnalizatori::analyserOnTheCommandLine()
{
    QFETCH(QStringList, args);
    QFETCH(int, analyser);
    QFETCH(int, exitCode);
    // The list passed in starts with the program name, so the options follow it as they would on a
    // real command line.
    const CommandLine::Outcome o =
        CommandLine::parse(QStringList{QStringLiteral("Zelvan")} + args, QStringLiteral("test"),
                           {CommandLine::analyserOption()});
    // An empty exitCode becomes -1 here, which matches the rows that go on.
    QCOMPARE(o.exitCode.value_or(-1), exitCode);
    if (exitCode < 0)
        QCOMPARE(o.options.analyser, analyser);
    else
        QVERIFY2(o.message.contains(args.value(1)), qPrintable(o.message));
}

// GUI-less main: these checks create no widgets.
QTEST_GUILESS_MAIN(TestAnalizatori)
#include "test_analizatori.moc"
