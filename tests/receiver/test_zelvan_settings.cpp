// The receiver's settings files: ComPodesavanja.Ini and VremeOdziva.txt.
#include "TestSupport.h"
#include "ZelvanSettings.h"
#include "ZelvanSettingsWriter.h"

#include <QFile>
#include <QtTest>

using ZelvanSettings::Port;

// Registering Port as a metatype lets QTest data columns carry it, as addColumn<Port> and
// QFETCH(Port, ...) do below.
Q_DECLARE_METATYPE(ZelvanSettings::Port)

namespace ZelvanSettings {
// QCOMPARE uses this overload to print a Port when a comparison fails, with the enums shown as
// plain integers; qstrdup hands back a heap copy that QtTest frees with delete[], because the
// UTF-8 array built here dies at the end of the statement.
char* toString(const Port& p)
{
    return qstrdup(QStringLiteral("%1 %2 baud, data %3, stop %4, parity %5, flow %6")
                       .arg(p.name)
                       .arg(p.baudRate)
                       .arg(int(p.dataBits))
                       .arg(int(p.stopBits))
                       .arg(int(p.parity))
                       .arg(int(p.flowControl))
                       .toUtf8()
                       .constData());
}
} // namespace ZelvanSettings

namespace {
// Builds a Port by aggregate initialisation in the order name, baud rate, data bits, stop bits,
// parity, flow control, so each expected row reads as one call.
Port port(const QString& name, qint32 baud, QSerialPort::DataBits data, QSerialPort::StopBits stop,
          QSerialPort::Parity parity, QSerialPort::FlowControl flow)
{
    return Port{name, baud, data, stop, parity, flow};
}

// A value-initialised Port, holding whatever defaults Port itself declares; the first test pins
// those defaults down.
const Port kDefaults;
// A port whose every property differs from the defaults, to see what a file leaves alone.
const Port kChanged = port(QStringLiteral("/dev/ttyS1"), 19200, QSerialPort::Data7, QSerialPort::TwoStop,
                           QSerialPort::EvenParity, QSerialPort::SoftwareControl);
} // namespace

class TestZelvanSettings : public QObject
{
    Q_OBJECT
private slots:
    // Rows below that start from kDefaults and expect "COM1" or 9600 rely on this check, so a
    // change to Port's defaults shows up here first.
    void defaultsAreThoseOfThePortLibrary()
    {
        QCOMPARE(kDefaults, port(QStringLiteral("COM1"), 9600, QSerialPort::Data8, QSerialPort::OneStop,
                                 QSerialPort::NoParity, QSerialPort::NoFlowControl));
    }

    // Each row gives a starting port, ini text to apply, and the port expected afterwards; rows
    // starting from kChanged show which properties a key leaves alone, since every kChanged
    // property differs from the fallbacks.
    void iniFile_data()
    {
        QTest::addColumn<Port>("before");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<Port>("after");

        // CRLF line ends with section, keys and enumerated values capitalised as in the row name.
        QTest::newRow("as the port library writes it")
            << kDefaults
            << QByteArray("[ComPort1]\r\nPort=/dev/ttyUSB0\r\nBaudRate=19200\r\nStopBits=2\r\nDataBits=7\r\n"
                          "Parity=Even\r\nFlowControl=Hardware\r\n")
            << port("/dev/ttyUSB0", 19200, QSerialPort::Data7, QSerialPort::TwoStop, QSerialPort::EvenParity,
                    QSerialPort::HardwareControl);
        // Section name, keys and enumerated values match regardless of letter case, and the
        // stop-bit text 1.5 maps to OneAndHalfStop.
        QTest::newRow("names and values in any letter case")
            << kDefaults
            << QByteArray("[comport1]\nPORT=/dev/ttyUSB0\nbaudrate=115200\nstopbits=1.5\ndatabits=5\n"
                          "parity=mARK\nflowcontrol=SOFTWARE\n")
            << port("/dev/ttyUSB0", 115200, QSerialPort::Data5, QSerialPort::OneAndHalfStop,
                    QSerialPort::MarkParity, QSerialPort::SoftwareControl);
        // Only keys and enumerated values ignore case; the Port value is copied exactly as
        // written, and every absent key keeps its default.
        QTest::newRow("the port name keeps its letter case")
            << kDefaults << QByteArray("[ComPort1]\nPort=/dev/ttyACM0-Lab\n")
            << port("/dev/ttyACM0-Lab", 9600, QSerialPort::Data8, QSerialPort::OneStop, QSerialPort::NoParity,
                    QSerialPort::NoFlowControl);
        // Unlisted values make baud rate, stop bits, data bits and parity fall back to 9600, one,
        // eight and none, overwriting kChanged; an unlisted flow control instead keeps the
        // previous SoftwareControl.
        QTest::newRow("values not in the lists give the fallbacks")
            << kChanged
            << QByteArray("[ComPort1]\nBaudRate=12345\nStopBits=3\nDataBits=9\nParity=Weird\nFlowControl=Xon\n")
            << port("/dev/ttyS1", 9600, QSerialPort::Data8, QSerialPort::OneStop, QSerialPort::NoParity,
                    QSerialPort::SoftwareControl);
        // An empty value counts as unlisted, so the four properties fall back; FlowControl is
        // absent here and stays SoftwareControl.
        QTest::newRow("empty values give the fallbacks")
            << kChanged << QByteArray("[ComPort1]\nBaudRate=\nStopBits=\nDataBits=\nParity=\n")
            << port("/dev/ttyS1", 9600, QSerialPort::Data8, QSerialPort::OneStop, QSerialPort::NoParity,
                    QSerialPort::SoftwareControl);
        // A flow control of custom, in any case, leaves every property of the port as it was.
        QTest::newRow("Custom flow control keeps it as it is")
            << kChanged << QByteArray("[ComPort1]\nFlowControl=custom\n") << kChanged;
        QTest::newRow("None flow control switches it off")
            << kChanged << QByteArray("[ComPort1]\nFlowControl=None\n")
            << port("/dev/ttyS1", 19200, QSerialPort::Data7, QSerialPort::TwoStop, QSerialPort::EvenParity,
                    QSerialPort::NoFlowControl);
        // A section with no keys changes nothing.
        QTest::newRow("missing keys keep every property")
            << kChanged << QByteArray("[ComPort1]\r\n") << kChanged;
        // Only [ComPort1] is read: Port and BaudRate under [ComPort2] are ignored while Parity
        // under [ComPort1] applies, though it comes later in the text.
        QTest::newRow("another section is not read")
            << kDefaults << QByteArray("[ComPort2]\nBaudRate=19200\nPort=/dev/ttyS9\n[ComPort1]\nParity=Odd\n")
            << port("COM1", 9600, QSerialPort::Data8, QSerialPort::OneStop, QSerialPort::OddParity,
                    QSerialPort::NoFlowControl);
        // BaudRate=Custom takes the rate from CustomBaudRate, here 31250, a value not in the
        // listed rates.
        QTest::newRow("custom baud rate")
            << kDefaults << QByteArray("[ComPort1]\nBaudRate=Custom\nCustomBaudRate=31250\n")
            << port("COM1", 31250, QSerialPort::Data8, QSerialPort::OneStop, QSerialPort::NoParity,
                    QSerialPort::NoFlowControl);
        // Custom is matched regardless of case; with no CustomBaudRate key the rate falls back to
        // 9600 while the other kChanged properties stay.
        QTest::newRow("custom baud rate missing reads 9600")
            << kChanged << QByteArray("[ComPort1]\nBaudRate=CUSTOM\n")
            << port("/dev/ttyS1", 9600, QSerialPort::Data7, QSerialPort::TwoStop, QSerialPort::EvenParity,
                    QSerialPort::SoftwareControl);
        QTest::newRow("custom baud rate not a number reads 9600")
            << kChanged << QByteArray("[ComPort1]\nBaudRate=Custom\nCustomBaudRate=fast\n")
            << port("/dev/ttyS1", 9600, QSerialPort::Data7, QSerialPort::TwoStop, QSerialPort::EvenParity,
                    QSerialPort::SoftwareControl);
        // CustomBaudRate is read only when BaudRate is Custom; here the listed 4800 wins.
        QTest::newRow("custom baud rate ignored unless chosen")
            << kDefaults << QByteArray("[ComPort1]\nBaudRate=4800\nCustomBaudRate=31250\n")
            << port("COM1", 4800, QSerialPort::Data8, QSerialPort::OneStop, QSerialPort::NoParity,
                    QSerialPort::NoFlowControl);
        // A line starting with a semicolon is skipped, blanks around section names, keys and
        // values are trimmed, and double quotes around the port name are dropped.
        QTest::newRow("blanks, quotes and comments")
            << kDefaults << QByteArray("; written by hand\n [ ComPort1 ] \n  BaudRate = 38400  \nPort=\"COM3\"\n")
            << port("COM3", 38400, QSerialPort::Data8, QSerialPort::OneStop, QSerialPort::NoParity,
                    QSerialPort::NoFlowControl);
        // Of two equal keys in the section the first counts: 1200, not 2400.
        QTest::newRow("first of two equal keys wins")
            << kDefaults << QByteArray("[ComPort1]\nBaudRate=1200\nBaudRate=2400\n")
            << port("COM1", 1200, QSerialPort::Data8, QSerialPort::OneStop, QSerialPort::NoParity,
                    QSerialPort::NoFlowControl);
    }

    // Works on a copy of the row's starting port, so applyIni changes only the local value, then
    // compares the whole struct.
    void iniFile()
    {
        QFETCH(Port, before);
        QFETCH(QByteArray, content);
        QFETCH(Port, after);
        Port p = before;
        ZelvanSettings::applyIni(content, p);
        QCOMPARE(p, after);
    }

    // A fallback taken without a word would leave the line reading noise: each is named.
    void unknownValuesAreNamed_data()
    {
        // Each row lists the key=value texts applyIni should report for values it replaced with a
        // fallback, in the order they appear in the file.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QByteArrayList>("unknown");
        // Blanks around a value are trimmed before matching and Custom flow control is a known
        // value, so nothing is reported.
        QTest::newRow("all known, blanks around")
            << QByteArray("[ComPort1]\nBaudRate=19200 \nStopBits= 2\nDataBits=7\nParity=Even\nFlowControl=Custom\n")
            << QByteArrayList{};
        // A reported entry is the trimmed key=value text as written, unit included.
        QTest::newRow("rate with a unit") << QByteArray("[ComPort1]\nBaudRate=19200 baud\n")
                                          << QByteArrayList{"BaudRate=19200 baud"};
        QTest::newRow("every property unknown")
            << QByteArray("[ComPort1]\nBaudRate=12345\nStopBits=3\nDataBits=9\nParity=Weird\nFlowControl=Xon\n")
            << QByteArrayList{"BaudRate=12345", "StopBits=3", "DataBits=9", "Parity=Weird", "FlowControl=Xon"};
        // With Custom chosen, BaudRate itself is accepted; only the unreadable CustomBaudRate is
        // reported.
        QTest::newRow("custom rate not a number") << QByteArray("[ComPort1]\nBaudRate=Custom\nCustomBaudRate=fast\n")
                                                  << QByteArrayList{"CustomBaudRate=fast"};
        // Keys outside [ComPort1] are neither applied nor reported.
        QTest::newRow("another section is not judged") << QByteArray("[Drugi]\nBaudRate=brzo\n") << QByteArrayList{};
    }

    // Checks the same content two ways: the list applyIni fills, and the message loadIni gives
    // after the content is written to ComPodesavanja.Ini in a temporary folder.
    void unknownValuesAreNamed()
    {
        QFETCH(QByteArray, content);
        QFETCH(QByteArrayList, unknown);
        Port p;
        QByteArrayList found;
        ZelvanSettings::applyIni(content, p, &found);
        QCOMPARE(found, unknown);
        TestFolder folder;
        QFile f(folder.file(QStringLiteral("ComPodesavanja.Ini")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        QString problem;
        QVERIFY(ZelvanSettings::loadIni(f.fileName(), p, &problem));
        // loadIni returns true for a readable file whether or not values were unknown; its message
        // is empty exactly when the list is, and each listed entry must appear in it together with
        // the file path.
        QCOMPARE(problem.isEmpty(), unknown.isEmpty());
        for (const QByteArray& u : unknown)
            QVERIFY2(problem.contains(QString::fromLatin1(u)) && problem.contains(f.fileName()), qPrintable(problem));
    }

    // Each rate in this list is taken as written; an unlisted one such as 12345 falls back to
    // 9600, as iniFile shows.
    void everyListedBaudRateIsTaken()
    {
        for (const int baud : {110, 300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 38400, 56000, 57600, 115200,
                               128000, 256000}) {
            Port p;
            // Builds "[ComPort1]\nBaudRate=<n>\n"; a fresh default Port on each pass keeps one
            // rate from carrying into the next check.
            ZelvanSettings::applyIni("[ComPort1]\nBaudRate=" + QByteArray::number(baud) + '\n', p);
            QCOMPARE(p.baudRate, baud);
        }
    }

    void iniFileOnDisk()
    {
        TestFolder folder;
        Port p = kChanged;
        // A missing file makes loadIni return false and leaves the port untouched.
        QVERIFY(!ZelvanSettings::loadIni(folder.file(QStringLiteral("ComPodesavanja.Ini")), p));
        QCOMPARE(p, kChanged);
        QFile f(folder.file(QStringLiteral("ComPodesavanja.Ini")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[ComPort1]\r\nPort=/dev/pts/7\r\nBaudRate=2400\r\n");
        f.close();
        // Keys the file lacks keep their values: parity stays EvenParity from kChanged.
        QVERIFY(ZelvanSettings::loadIni(f.fileName(), p));
        QCOMPARE(p.name, QStringLiteral("/dev/pts/7"));
        QCOMPARE(p.baudRate, 2400);
        QCOMPARE(p.parity, QSerialPort::EvenParity);
    }

    // Each row gives file content, whether ASTM is expected, and the key=value text protocolOf
    // should report as unknown, empty when none.
    void protocol_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("astm");
        QTest::addColumn<QByteArray>("unknown");
        const QByteArray port = "[ComPort1]\r\nPort=COM2\r\n";
        // Without an [Analizator] section the protocol is Hitachi 902.
        QTest::newRow("no section: Hitachi 902 as always") << port << false << QByteArray();
        QTest::newRow("ASTM") << port + "[Analizator]\r\nProtokol=ASTM\r\n" << true << QByteArray();
        QTest::newRow("letter case ignored") << QByteArray("[analizator]\r\nprotokol=astm\r\n") << true << QByteArray();
        QTest::newRow("Hitachi902 named") << QByteArray("[Analizator]\r\nProtokol=Hitachi902\r\n") << false << QByteArray();
        // Protokol counts only inside [Analizator]; in [ComPort1] it is ignored.
        QTest::newRow("in the port's section it is not the protocol")
            << QByteArray("[ComPort1]\r\nProtokol=ASTM\r\n") << false << QByteArray();
        // An unrecognised protocol is reported and Hitachi 902 is used instead.
        QTest::newRow("unknown: named, Hitachi 902 used")
            << QByteArray("[Analizator]\r\nProtokol=HL7\r\n") << false << QByteArray("Protokol=HL7");
    }

    // After checking protocolOf, rewrites the content with a default Port through withPort and
    // checks the protocol survives the rewrite.
    void protocol()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, astm);
        QFETCH(QByteArray, unknown);
        QByteArray got;
        QCOMPARE(ZelvanSettings::protocolOf(content, &got) == ZelvanSettings::Protocol::Astm, astm);
        QCOMPARE(got, unknown);
        // Velmar rewriting the port's section keeps the protocol's.
        const QByteArray written = ZelvanSettings::withPort(content, ZelvanSettings::Port{});
        QCOMPARE(ZelvanSettings::protocolOf(written) == ZelvanSettings::Protocol::Astm, astm);
    }

    // Rows pair the contents of VremeOdziva.txt with the delay in milliseconds; 100 is the
    // fallback for any content that is not accepted.
    void delay_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("delayMs");
        QTest::newRow("as Velmar writes it") << QByteArray("250\r\n") << 250;
        QTest::newRow("without line end") << QByteArray("250") << 250;
        QTest::newRow("zero") << QByteArray("0\r\n") << 0;
        // Blanks around the number are trimmed before it is parsed.
        QTest::newRow("blanks around the number") << QByteArray("  300 \r\n") << 300;
        // Only the first line is read; later lines are ignored even when they hold a number.
        QTest::newRow("only the first line counts") << QByteArray("40\r\n5000\r\n") << 40;
        QTest::newRow("empty file") << QByteArray() << 100;
        // An empty first line falls back to 100 although the second line is a valid number.
        QTest::newRow("empty first line") << QByteArray("\r\n250\r\n") << 100;
        QTest::newRow("not a number") << QByteArray("sto\r\n") << 100;
        // The trimmed line must be a whole non-negative number: a unit, a decimal point or a minus
        // sign rejects it.
        QTest::newRow("number with a unit") << QByteArray("250ms\r\n") << 100;
        QTest::newRow("fraction") << QByteArray("12.5\r\n") << 100;
        QTest::newRow("negative") << QByteArray("-5\r\n") << 100;
        // The value must also lie in range: 10000 is accepted, while 600000, 2147483647 and
        // anything past 32 bits fall back to 100.
        QTest::newRow("beyond a 32-bit number") << QByteArray("99999999999\r\n") << 100;
        QTest::newRow("the longest allowed") << QByteArray("10000\r\n") << 10000;
        QTest::newRow("ten minutes") << QByteArray("600000\r\n") << 100;
        QTest::newRow("largest 32-bit number") << QByteArray("2147483647\r\n") << 100;
    }

    // delayFromText gives the number alone; delayOf also says whether it was accepted, and
    // delayWarning builds the message for a rejected one.
    void delay()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, delayMs);
        QCOMPARE(ZelvanSettings::delayFromText(content), delayMs);
        // Only a missing file is silent: every value replaced by the default is reported.
        const ZelvanSettings::Delay d = ZelvanSettings::delayOf(content);
        // Accepted is read here as "not 100", which holds because no row sets an explicit 100.
        QCOMPARE(d.valid, delayMs != 100);
        // A rejected value's warning must end with the sentence naming the 100 ms used in its
        // place.
        if (!d.valid)
            QVERIFY2(ZelvanSettings::delayWarning(d).endsWith(QStringLiteral("Koristi se 100 ms.")),
                     qPrintable(ZelvanSettings::delayWarning(d)));
    }

    // readDelay returns 100 for a missing file without creating it, and the file's value once it
    // exists.
    void delayFileOnDisk()
    {
        TestFolder folder;
        const QString path = folder.file(QStringLiteral("VremeOdziva.txt"));
        QCOMPARE(ZelvanSettings::readDelay(path), 100);
        QVERIFY(!QFile::exists(path)); // a missing file is not created
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("750\r\n");
        f.close();
        QCOMPARE(ZelvanSettings::readDelay(path), 750);
    }
};

QTEST_MAIN(TestZelvanSettings)
#include "test_zelvan_settings.moc"
