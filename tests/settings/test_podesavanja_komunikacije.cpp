// The communication settings: what may be written, the files as the receiver reads them,
// the dialog's refusals, and the round trip dialog -> three files -> Zelvan restarted ->
// the analyser answered with the new end code and the message stored by Velmar.
#include "Analizatori.h"
#include "AnalyserMessage.h"
#include "DbConnection.h"
#include "PseudoTerminal.h"
#include "Schema.h"
#include "TestSupport.h"
#include "export/PodesavanjaIzvoza.h"
#include "ZelvanSettingsWriter.h"
#include "app/UVelmar.h"
#include "intake/UPrijemIzBuffera.h"
#include "intake/UProcesPrijemnika.h"
#include "settings/UDialogSnimanje.h"
#include "settings/UPodesavanjaKomunikacije.h"
#include "settings/USnimanjePodesavanja.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QToolButton>
#include <QtTest>

#include <signal.h>

using ZelvanSettings::Port;
// Registers Port with Qt's meta-type system, which QTest::addColumn<Port> needs before it can
// carry a Port as a data column.
Q_DECLARE_METATYPE(ZelvanSettings::Port)

namespace {
// Upper bound for each wait on the receiver, the pseudo-terminal or the database. Each QTRY check
// ends as soon as its condition holds.
constexpr int kWaitMs = 15000; // generous: the machine is shared; nothing here asserts speed

// Returns the marker "<missing>" rather than an empty array when the file cannot be opened. A
// missing file therefore never compares equal to expected content.
QByteArray procitaj(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// False when the file cannot be opened or the write is short. Callers wrap it in QVERIFY so that a
// failed setup stops the test.
bool upisi(const QString& path, const QByteArray& content)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
}

// Builds a Port with all six fields set, for table rows and for the deliberately different
// starting value in portSectionRoundTrip.
Port port(const QString& name, qint32 baud, QSerialPort::DataBits d, QSerialPort::StopBits s,
          QSerialPort::Parity p, QSerialPort::FlowControl f)
{
    Port x;
    x.name = name;
    x.baudRate = baud;
    x.dataBits = d;
    x.stopBits = s;
    x.parity = p;
    x.flowControl = f;
    return x;
}

// The main window (not shown: no receiver runs unless a test starts one) with the dialog.
struct Prozori {
    // Member order matters. The dialog's initialiser uses glavni and snimanje, so both must be
    // built before it, and it is destroyed before them.
    TfrmMain glavni;
    TfrmDialogSnimanje snimanje;
    TfrmPodesavanjaKomunikacije dlg{glavni.Kontroler(), &snimanje};
    // A receiver a test started never outlives it.
    ~Prozori() { glavni.Prijemnik().StopReceiver(); }
};

// A widget name that is not found ends the whole test program with qFatal, rather than letting a
// null pointer be dereferenced further on.
template <typename T> T* deo(QWidget* w, const QString& name)
{
    T* c = w->findChild<T*>(name);
    if (!c)
        qFatal("no %s", qPrintable(name));
    return c;
}

} // namespace

class TestPodesavanjaKomunikacije : public QObject
{
    Q_OBJECT
private slots:
    // Gives each test process its own application name by adding its PID, so runs started at the
    // same time on the shared machine do not share that name.
    void initTestCase();

    void delayText_data();
    void delayText();
    void portSectionRoundTrip_data();
    void portSectionRoundTrip();
    void otherLinesOfTheIniAreKept();
    void refusedChoicesWriteNothing_data();
    void refusedChoicesWriteNothing();

    void dialogShowsTheSettingsInForce();
    void unknownValuesShowDefaultsAndKeepTheRest();
    void listsSpeakSerbianAndStoreTheValues_data();
    void listsSpeakSerbianAndStoreTheValues();
    void typedDeviceIsWrittenAndFailedStartIsReported();
    void secondAnalyserChosenShownAndWrittenApart();
    void newAnalyserAddedWithItsThreeFiles();
    void refusedInTheDialog_data();
    void refusedInTheDialog();
    void cancelChangesNothing();
    void exportGroupIsChosenAndStoredForTheExport();
    void unwritableFileIsNamedAndNothingElseLost();
    void fullDiskKeepsEveryOldFileAndSaysSo();

    void roundTripThroughARealZelvan();
    void cleanup();

private:
    // A program folder with the databases; the main window, not shown (no receiver).
    void folderIGlavni();
    // Recreated by folderIGlavni for each test that needs a program folder, and released in
    // cleanup.
    std::unique_ptr<TestFolder> folder;
    // Collects the texts and kinds of the message boxes that the code under test would show. It is
    // made anew with each folder, so each test sees only its own messages.
    std::unique_ptr<ScriptedDialogs> dialogs;
};

void TestPodesavanjaKomunikacije::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("VelmarPodesavanja%1").arg(QCoreApplication::applicationPid()));
}

// Drops the scripted dialogs and closes the three named database connections before the folder is
// released, so no open connection still refers to files in it.
void TestPodesavanjaKomunikacije::cleanup()
{
    dialogs.reset();
    for (const char* f : {"Zirevor902.mdb", "Buffer.mdb", "Arhiva.mdb"})
        Db::close(QLatin1String(f));
    folder.reset();
}

// Only plain digits from 0 to 10000 are accepted, with surrounding blanks ignored. Signs, commas,
// letters, empty text and values beyond 32 bits are refused rather than truncated or wrapped.
void TestPodesavanjaKomunikacije::delayText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("ms"); // -1: refused
    QTest::newRow("250") << "250" << 250;
    QTest::newRow("blanks around") << " 250 " << 250;
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("the longest") << "10000" << 10000;
    QTest::newRow("one above the longest") << "10001" << -1;
    QTest::newRow("negative") << "-5" << -1;
    QTest::newRow("beyond 32 bits") << "99999999999" << -1;
    QTest::newRow("letters") << "abc" << -1;
    QTest::newRow("decimal comma") << "2,5" << -1;
    QTest::newRow("plus sign") << "+5" << -1;
    QTest::newRow("empty") << "" << -1;
}

void TestPodesavanjaKomunikacije::delayText()
{
    QFETCH(QString, text);
    QFETCH(int, ms);
    const auto v = SnimanjePodesavanja::VremeOdziva(text);
    // A refused text gives an empty optional, which value_or turns into -1, matching the rows
    // marked -1.
    QCOMPARE(v.value_or(-1), ms);
}

void TestPodesavanjaKomunikacije::portSectionRoundTrip_data()
{
    QTest::addColumn<Port>("p");
    // A default Port: COM1, 9600, 8 data bits, one stop bit, no parity and no flow control, as the
    // expected text in otherLinesOfTheIniAreKept shows.
    QTest::newRow("defaults") << Port{};
    QTest::newRow("pseudo-terminal, 19200 7E2 hardware")
        << port("/dev/pts/7", 19200, QSerialPort::Data7, QSerialPort::TwoStop, QSerialPort::EvenParity,
                QSerialPort::HardwareControl);
    QTest::newRow("custom rate, 1.5 stop bits, mark, software")
        << port("ttyUSB0", 31250, QSerialPort::Data5, QSerialPort::OneAndHalfStop, QSerialPort::MarkParity,
                QSerialPort::SoftwareControl);
    QTest::newRow("space parity, 6 bits") << port("COM3", 115200, QSerialPort::Data6, QSerialPort::OneStop,
                                                  QSerialPort::SpaceParity, QSerialPort::NoFlowControl);
}

// What the dialog writes is what Zelvan's reader reads back.
void TestPodesavanjaKomunikacije::portSectionRoundTrip()
{
    QFETCH(Port, p);
    // The starting value differs from the default row in all six fields, so any field that
    // applyIni failed to set would show up as a mismatch.
    Port procitan = port("X", 110, QSerialPort::Data5, QSerialPort::TwoStop, QSerialPort::OddParity,
                         QSerialPort::HardwareControl);
    const QByteArray ini = ZelvanSettings::withPort({}, p);
    ZelvanSettings::applyIni(ini, procitan);
    QCOMPARE(procitan, p);
    // The written section starts with its header and the Port key and ends with CR LF, the form
    // the receiver's files use.
    QVERIFY(ini.startsWith("[ComPort1]\r\nPort="));
    QVERIFY(ini.endsWith("\r\n"));
}

void TestPodesavanjaKomunikacije::otherLinesOfTheIniAreKept()
{
    // Only the [comport1] section is rewritten, and its name matches case-insensitively. The Port
    // key of [Ostalo] stays. The lowercase "port" key and both BaudRate lines are replaced by the
    // six keys in a fixed order. The unknown key Dodatak follows those six keys, and [Kraj]
    // follows unchanged.
    const QByteArray staro = "; laboratorija\r\n[Ostalo]\r\nPort=COM9\r\n[comport1]\r\nport=COM1\r\n"
                             "BaudRate=110\r\nDodatak=1\r\nBaudRate=300\r\n[Kraj]\r\nX=2\r\n";
    const QByteArray novo = ZelvanSettings::withPort(staro, port("/dev/pts/3", 9600, QSerialPort::Data8,
                                                                 QSerialPort::OneStop, QSerialPort::NoParity,
                                                                 QSerialPort::NoFlowControl));
    QCOMPARE(novo, QByteArray("; laboratorija\r\n[Ostalo]\r\nPort=COM9\r\n[comport1]\r\nPort=/dev/pts/3\r\n"
                              "BaudRate=9600\r\nStopBits=1\r\nDataBits=8\r\nParity=None\r\nFlowControl=None\r\n"
                              "Dodatak=1\r\n[Kraj]\r\nX=2\r\n"));
    // Without the section it is added after what is there.
    QCOMPARE(ZelvanSettings::withPort("[A]\nB=1\n", Port{}),
             QByteArray("[A]\r\nB=1\r\n\r\n[ComPort1]\r\nPort=COM1\r\nBaudRate=9600\r\nStopBits=1\r\nDataBits=8\r\n"
                        "Parity=None\r\nFlowControl=None\r\n"));
}

void TestPodesavanjaKomunikacije::refusedChoicesWriteNothing_data()
{
    QTest::addColumn<QString>("portName");
    QTest::addColumn<QByteArray>("baud");
    QTest::addColumn<QByteArray>("parity");
    QTest::addColumn<QByteArray>("endCode");
    QTest::addColumn<QString>("delay");
    QTest::addColumn<QString>("message");
    // A null string means Proveri finds nothing to refuse.
    const QString ok = QString();
    QTest::newRow("accepted") << "/dev/pts/4" << QByteArray("9600") << QByteArray("None") << QByteArray("[ETX]")
                              << "100" << ok;
    QTest::newRow("empty port") << "" << QByteArray("9600") << QByteArray("None") << QByteArray("[ETX]") << "100"
                                << "Port \"\" nije ispravan naziv uređaja.";
    // A name holding CR LF would put a second BaudRate key into the file if it were written as it
    // is.
    QTest::newRow("port that would write a key") << "COM1\r\nBaudRate=110" << QByteArray("9600") << QByteArray("None")
                                                 << QByteArray("[ETX]") << "100"
                                                 << "Port \"COM1\r\nBaudRate=110\" nije ispravan naziv uređaja.";
    QTest::newRow("port with a section bracket") << "[x]" << QByteArray("9600") << QByteArray("None")
                                                 << QByteArray("[ETX]") << "100"
                                                 << "Port \"[x]\" nije ispravan naziv uređaja.";
    QTest::newRow("unknown rate") << "COM1" << QByteArray("96OO") << QByteArray("None") << QByteArray("[ETX]")
                                  << "100" << "Nepoznata vrednost za BaudRate; parametri nisu snimljeni.";
    QTest::newRow("unknown parity") << "COM1" << QByteArray("9600") << QByteArray("Neparna") << QByteArray("[ETX]")
                                    << "100" << "Nepoznata vrednost za Parity; parametri nisu snimljeni.";
    // End codes match case-sensitively, so "[etx]" is not the known "[ETX]".
    QTest::newRow("end code in small letters") << "COM1" << QByteArray("9600") << QByteArray("None")
                                               << QByteArray("[etx]") << "100"
                                               << "Nepoznat kod kraja podataka; parametri nisu snimljeni.";
    QTest::newRow("delay -5") << "COM1" << QByteArray("9600") << QByteArray("None") << QByteArray("[ETX]") << "-5"
                              << "Vreme odziva mora biti ceo broj milisekundi od 0 do 10000.";
}

void TestPodesavanjaKomunikacije::refusedChoicesWriteNothing()
{
    QFETCH(QString, portName);
    QFETCH(QByteArray, baud);
    QFETCH(QByteArray, parity);
    QFETCH(QByteArray, endCode);
    QFETCH(QString, delay);
    QFETCH(QString, message);
    TestFolder f;
    // The middle group is baud rate, data bits, stop bits, parity and flow control, given as the
    // text values the files use.
    SnimanjePodesavanja::Izbor izbor{portName, {baud, "8", "1", parity, "None"}, endCode, delay};
    QCOMPARE(SnimanjePodesavanja::Proveri(izbor), message);
    // Upisi is called even for refused choices. Those rows then check that it wrote nothing, so it
    // does not rely on Proveri having been called first.
    const SnimanjePodesavanja::Upis u = SnimanjePodesavanja::Upisi(izbor, {}, QStringLiteral("test"));
    const QStringList files = QDir(f.path()).entryList(QDir::Files);
    if (message.isEmpty()) {
        QCOMPARE(u.upisane.size(), 3);
        // Exactly the three settings files, so no temporary file is left next to them.
        QCOMPARE(files.size(), 3); // and no temporary file is left behind
        // Each one-line file holds its value followed by CR LF.
        QCOMPARE(procitaj(f.file(QStringLiteral("EndOfDataCode.txt"))), endCode + "\r\n");
        QCOMPARE(procitaj(f.file(QStringLiteral("VremeOdziva.txt"))), QByteArray("100\r\n"));
    } else {
        QVERIFY(u.upisane.isEmpty());
        QVERIFY2(files.isEmpty(), qPrintable(files.join(u',')));
    }
}

void TestPodesavanjaKomunikacije::folderIGlavni()
{
    // The old folder goes first: it gives the program folder back when it goes.
    dialogs.reset();
    folder.reset();
    // A fresh message collector goes with each fresh folder.
    folder = std::make_unique<TestFolder>();
    dialogs = std::make_unique<ScriptedDialogs>();
}

void TestPodesavanjaKomunikacije::dialogShowsTheSettingsInForce()
{
    folderIGlavni();
    // Files written before the window exists are what the dialog reads when it is shown.
    QVERIFY(upisi(folder->file(QStringLiteral("EndOfDataCode.txt")), "[ETX][CKSH][CKSL][CR]\r\n"));
    QVERIFY(upisi(folder->file(QStringLiteral("VremeOdziva.txt")), "750\r\n"));
    Prozori p;
    TfrmMain& glavni = p.glavni;
    TfrmPodesavanjaKomunikacije& dlg = p.dlg;
    // The port settings are set on the main window's copy in memory, not in a file. The dialog
    // shows them from there, while the end code and the delay come from the files.
    glavni.ComPort1.ini = "[ComPort1]\r\nPort=/dev/pts/9\r\nBaudRate=19200\r\nDataBits=7\r\nStopBits=2\r\n"
                          "Parity=Even\r\nFlowControl=Hardware\r\n";
    dlg.show();
    QCOMPARE(deo<QComboBox>(&dlg, "Combo1")->currentText(), QStringLiteral("/dev/pts/9"));
    QVERIFY(deo<QComboBox>(&dlg, "Combo1")->isEditable());
    QCOMPARE(deo<QComboBox>(&dlg, "Combo2")->currentText(), QStringLiteral("19200"));
    QCOMPARE(deo<QComboBox>(&dlg, "Combo3")->currentText(), QStringLiteral("7"));
    QCOMPARE(deo<QComboBox>(&dlg, "Combo4")->currentText(), QStringLiteral("2"));
    // The file value Even is shown as "Parna". listsSpeakSerbianAndStoreTheValues covers every
    // pairing.
    QCOMPARE(deo<QComboBox>(&dlg, "Combo5")->currentText(), QStringLiteral("Parna"));
    QCOMPARE(deo<QComboBox>(&dlg, "Combo6")->currentText(), QStringLiteral("Hardverska (RTS/CTS)"));
    // The option buttons map to the codes as follows: _1 is [CR][LF][ETX], _2 is [ETX], _3 is
    // [ETX][CR][LF], and _4 is [ETX][CKSH][CKSL][CR].
    QVERIFY(deo<QRadioButton>(&dlg, "rgEndOfData_4")->isChecked());
    QCOMPARE(deo<QLineEdit>(&dlg, "edtVremeOdziva")->text(), QStringLiteral("750"));
    // The system's ports are offered as the system reports them.
    for (const QString& p : TfrmPodesavanjaKomunikacije::SistemskiPortovi())
        QVERIFY(deo<QComboBox>(&dlg, "Combo1")->findText(p) >= 0);
    dlg.reject();

    // A code in small letters selects nothing: the item selected last stays.
    QVERIFY(upisi(folder->file(QStringLiteral("EndOfDataCode.txt")), "[etx]\r\n"));
    dlg.show();
    QVERIFY(deo<QRadioButton>(&dlg, "rgEndOfData_4")->isChecked());
    dlg.reject();
}

void TestPodesavanjaKomunikacije::unknownValuesShowDefaultsAndKeepTheRest()
{
    folderIGlavni();
    Prozori p;
    TfrmMain& glavni = p.glavni;
    TfrmPodesavanjaKomunikacije& dlg = p.dlg;
    // 12345x is no rate, Neparna is the shown word rather than the file value, and 3 is no
    // stop-bit count. Each shows its default, and the unknown key Komentar and the [Drugi] section
    // must survive the save.
    glavni.ComPort1.ini = "[ComPort1]\r\nPort=/dev/ttyS1\r\nBaudRate=12345x\r\nParity=Neparna\r\nStopBits=3\r\n"
                          "Komentar=stari\r\n[Drugi]\r\nPort=COM2\r\n";
    dlg.show();
    QCOMPARE(deo<QComboBox>(&dlg, "Combo2")->currentText(), QStringLiteral("9600"));
    QCOMPARE(deo<QComboBox>(&dlg, "Combo4")->currentText(), QStringLiteral("1"));
    QCOMPARE(deo<QComboBox>(&dlg, "Combo5")->currentText(), QStringLiteral("Nema"));
    // OK writes the files and closes the dialog, even though no receiver can be restarted in this
    // folder.
    QTest::mouseClick(deo<QPushButton>(&dlg, "btnOk"), Qt::LeftButton);
    QVERIFY(!dlg.isVisible());
    const QByteArray ini = procitaj(folder->file(QStringLiteral("ComPodesavanja.Ini")));
    QVERIFY2(ini.contains("Komentar=stari\r\n[Drugi]\r\nPort=COM2\r\n"), ini.constData());
    QVERIFY(ini.contains("BaudRate=9600\r\n"));
    // The unreadable rate is not carried over: the default shown is what gets written.
    QVERIFY(!ini.contains("12345x"));
    // What is stored again at shutdown is what was confirmed.
    QCOMPARE(glavni.ComPort1.ini, ini);
}

void TestPodesavanjaKomunikacije::listsSpeakSerbianAndStoreTheValues_data()
{
    QTest::addColumn<QString>("lista");
    QTest::addColumn<QString>("prikazano");
    QTest::addColumn<QByteArray>("upisano");
    QTest::newRow("no parity") << "Combo5" << "Nema" << QByteArray("Parity=None\r\n");
    QTest::newRow("odd parity") << "Combo5" << "Neparna" << QByteArray("Parity=Odd\r\n");
    QTest::newRow("even parity") << "Combo5" << "Parna" << QByteArray("Parity=Even\r\n");
    QTest::newRow("mark parity") << "Combo5" << "Jedinica (mark)" << QByteArray("Parity=Mark\r\n");
    QTest::newRow("space parity") << "Combo5" << "Nula (space)" << QByteArray("Parity=Space\r\n");
    QTest::newRow("no flow control") << "Combo6" << "Nema" << QByteArray("FlowControl=None\r\n");
    QTest::newRow("hardware flow control") << "Combo6" << "Hardverska (RTS/CTS)" << QByteArray("FlowControl=Hardware\r\n");
    QTest::newRow("software flow control") << "Combo6" << "Softverska (XON/XOFF)" << QByteArray("FlowControl=Software\r\n");
    QTest::newRow("one and a half stop bits") << "Combo4" << "1.5" << QByteArray("StopBits=1.5\r\n");
}

// The lists show Serbian words; the settings file that Zelvan reads keeps its own values.
void TestPodesavanjaKomunikacije::listsSpeakSerbianAndStoreTheValues()
{
    QFETCH(QString, lista);
    QFETCH(QString, prikazano);
    QFETCH(QByteArray, upisano);
    folderIGlavni();
    Prozori p;
    TfrmPodesavanjaKomunikacije& dlg = p.dlg;
    dlg.show();
    // The captions must not be the English terms that the file uses as keys.
    for (const char* ime : {"lblBaudRate", "lblDataBits", "lblStopBits", "lblParity", "lblFlowControl"})
        QVERIFY2(!QStringList({"Baud rate", "Data bits", "Stop bits", "Parity", "Flow control"})
                      .contains(deo<QLabel>(&dlg, QString::fromLatin1(ime))->text()),
                 ime);
    auto* combo = deo<QComboBox>(&dlg, lista);
    // None of the English file values may appear as an item in the list under test.
    for (const char* engleski : {"None", "Odd", "Even", "Mark", "Space", "Hardware", "Software"})
        QCOMPARE(combo->findText(QLatin1String(engleski)), -1);
    const int i = combo->findText(prikazano);
    QVERIFY2(i >= 0, qPrintable(prikazano));
    // Picks the word. The file must then get the matching English value, for example "Nula
    // (space)" gives "Parity=Space".
    combo->setCurrentIndex(i);
    QTest::mouseClick(deo<QPushButton>(&dlg, "btnOk"), Qt::LeftButton);
    const QByteArray ini = procitaj(folder->file(QStringLiteral("ComPodesavanja.Ini")));
    QVERIFY2(ini.contains(upisano), ini.constData());

    // Shown again, the stored value is shown in words.
    dlg.show();
    // The stored value is mapped back to its word when the dialog is shown again.
    QCOMPARE(deo<QComboBox>(&dlg, lista)->currentText(), prikazano);
    dlg.reject();
}

void TestPodesavanjaKomunikacije::typedDeviceIsWrittenAndFailedStartIsReported()
{
    // No receiver in the folder: the restart fails and says so; the files are written first.
    folderIGlavni();
    Prozori p;
    TfrmPodesavanjaKomunikacije& dlg = p.dlg;
    dlg.show();
    auto* lista = deo<QComboBox>(&dlg, "Combo1");
    // The port list is editable, so any device name can be typed once the current text is cleared.
    lista->setCurrentText(QString());
    QTest::keyClicks(lista, QStringLiteral("/dev/ttyLAB0"));
    deo<QRadioButton>(&dlg, "rgEndOfData_1")->setChecked(true);
    // 0 is the lowest delay accepted.
    deo<QLineEdit>(&dlg, "edtVremeOdziva")->setText(QStringLiteral("0"));
    QTest::mouseClick(deo<QPushButton>(&dlg, "btnOk"), Qt::LeftButton);

    QVERIFY(procitaj(folder->file(QStringLiteral("ComPodesavanja.Ini"))).contains("Port=/dev/ttyLAB0\r\n"));
    QCOMPARE(procitaj(folder->file(QStringLiteral("EndOfDataCode.txt"))), QByteArray("[CR][LF][ETX]\r\n"));
    QCOMPARE(procitaj(folder->file(QStringLiteral("VremeOdziva.txt"))), QByteArray("0\r\n"));
    // The failure to start the receiver is reported, and the final message lists the saved files,
    // including the delay file's path. The files are written before the restart is attempted.
    const QStringList texts = dialogs->texts();
    QVERIFY2(texts.contains(QStringLiteral("Ne mogu da pokrenem proces Zelvan!")), qPrintable(texts.join(u'|')));
    QVERIFY(texts.last().startsWith(QStringLiteral("Parametri su snimljeni u:\r")));
    QVERIFY(texts.last().contains(folder->file(QStringLiteral("VremeOdziva.txt"))));
}

// Analyser 2 is chosen in the window: its own files are shown and written, its protocol
// section stays, and analyser 1's files are left as they were.
void TestPodesavanjaKomunikacije::secondAnalyserChosenShownAndWrittenApart()
{
    folderIGlavni();
    QVERIFY(upisi(folder->file(QStringLiteral("ComPodesavanja.Ini")), "[ComPort1]\r\nPort=/dev/ttyS0\r\n"));
    QVERIFY(upisi(folder->file(QStringLiteral("VremeOdziva.txt")), "100\r\n"));
    // Analyser 2's ini carries an [Analizator] section ahead of its port section. Analyser 1's
    // files differ in every value, so a mix-up would show.
    QVERIFY(upisi(folder->file(QStringLiteral("ComPodesavanja2.Ini")),
                  "[Analizator]\r\nProtokol=ASTM\r\n[ComPort1]\r\nPort=/dev/ttyUSB7\r\nBaudRate=19200\r\n"));
    QVERIFY(upisi(folder->file(QStringLiteral("VremeOdziva2.txt")), "250\r\n"));
    QVERIFY(upisi(folder->file(QStringLiteral("EndOfDataCode2.txt")), "[ETX][CR][LF]\r\n"));
    const QByteArray ini1 = procitaj(folder->file(QStringLiteral("ComPodesavanja.Ini")));
    Prozori p;
    TfrmPodesavanjaKomunikacije& dlg = p.dlg;
    dlg.show();
    auto* analizator = deo<QComboBox>(&dlg, "cbAnalizator");
    // One entry for each configured analyser, plus an entry for the next number after the highest:
    // here 3.
    QCOMPARE(analizator->count(), 3);
    QCOMPARE(analizator->itemText(0), QStringLiteral("Analizator 1"));
    QCOMPARE(analizator->itemText(1), QStringLiteral("Analizator 2"));
    QCOMPARE(analizator->itemText(2), QStringLiteral("Novi analizator (3)"));
    QCOMPARE(deo<QLineEdit>(&dlg, "edtVremeOdziva")->text(), QStringLiteral("100"));
    auto* protokol = deo<QComboBox>(&dlg, "cbProtokol");
    // The window opens on analyser 1, whose ini has no protocol key, so Hitachi 902 is shown.
    QCOMPARE(protokol->currentText(), QStringLiteral("Hitachi 902"));

    analizator->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, a signal QComboBox sends only for a user's choice,
    // so the test emits it to make the dialog load analyser 2's files.
    emit analizator->activated(1);
    QCOMPARE(protokol->currentText(), QStringLiteral("ASTM (E1381/E1394)"));
    QCOMPARE(deo<QComboBox>(&dlg, "Combo1")->currentText(), QStringLiteral("/dev/ttyUSB7"));
    // The item's data holds the value written to the file, not the shown text.
    QCOMPARE(deo<QComboBox>(&dlg, "Combo2")->currentData().toByteArray(), QByteArray("19200"));
    QCOMPARE(deo<QLineEdit>(&dlg, "edtVremeOdziva")->text(), QStringLiteral("250"));
    // Analyser 2's "[ETX][CR][LF]" selects button _3.
    QVERIFY(deo<QRadioButton>(&dlg, "rgEndOfData_3")->isChecked());

    // Only the delay is changed, so every other value written must be the one that was loaded.
    deo<QLineEdit>(&dlg, "edtVremeOdziva")->setText(QStringLiteral("300"));
    QTest::mouseClick(deo<QPushButton>(&dlg, "btnOk"), Qt::LeftButton);

    const QByteArray ini2 = procitaj(folder->file(QStringLiteral("ComPodesavanja2.Ini")));
    QVERIFY2(ini2.contains("Port=/dev/ttyUSB7\r\n") && ini2.contains("BaudRate=19200\r\n"), ini2.constData());
    QVERIFY2(ini2.contains("[Analizator]\r\nProtokol=ASTM\r\n"), ini2.constData());
    QCOMPARE(procitaj(folder->file(QStringLiteral("VremeOdziva2.txt"))), QByteArray("300\r\n"));
    QCOMPARE(procitaj(folder->file(QStringLiteral("EndOfDataCode2.txt"))), QByteArray("[ETX][CR][LF]\r\n"));
    // Analyser 1's ini is compared byte for byte with its content before the dialog opened.
    QCOMPARE(procitaj(folder->file(QStringLiteral("ComPodesavanja.Ini"))), ini1);
    QCOMPARE(procitaj(folder->file(QStringLiteral("VremeOdziva.txt"))), QByteArray("100\r\n"));
}

// "Novi analizator" writes the three files of the next number, which configures it.
void TestPodesavanjaKomunikacije::newAnalyserAddedWithItsThreeFiles()
{
    folderIGlavni();
    Prozori p;
    TfrmPodesavanjaKomunikacije& dlg = p.dlg;
    dlg.show();
    auto* analizator = deo<QComboBox>(&dlg, "cbAnalizator");
    // An empty folder lists analyser 1 and "Novi analizator (2)".
    QCOMPARE(analizator->count(), 2);
    analizator->setCurrentIndex(1);
    emit analizator->activated(1);
    auto* lista = deo<QComboBox>(&dlg, "Combo1");
    lista->setCurrentText(QString());
    QTest::keyClicks(lista, QStringLiteral("/dev/ttyLAB2"));
    deo<QRadioButton>(&dlg, "rgEndOfData_2")->setChecked(true);
    // The new analyser speaks ASTM: the receiver started for it reads that from its file.
    auto* protokol = deo<QComboBox>(&dlg, "cbProtokol");
    // A new analyser starts on Hitachi 902 until another protocol is chosen.
    QCOMPARE(protokol->currentText(), QStringLiteral("Hitachi 902"));
    protokol->setCurrentIndex(protokol->findText(QStringLiteral("ASTM (E1381/E1394)")));
    QTest::mouseClick(deo<QPushButton>(&dlg, "btnOk"), Qt::LeftButton);

    const QByteArray ini2 = procitaj(folder->file(QStringLiteral("ComPodesavanja2.Ini")));
    QVERIFY2(ini2.contains("Port=/dev/ttyLAB2\r\n"), ini2.constData());
    QCOMPARE(ZelvanSettings::protocolOf(ini2), ZelvanSettings::Protocol::Astm);
    // Analyser 1 stays as it was: a protocol it never had is not written into its file.
    QVERIFY(!procitaj(folder->file(QStringLiteral("ComPodesavanja.Ini"))).contains("Protokol"));
    // Button _2 writes "[ETX]". The delay left untouched is written as 100.
    QCOMPARE(procitaj(folder->file(QStringLiteral("EndOfDataCode2.txt"))), QByteArray("[ETX]\r\n"));
    QCOMPARE(procitaj(folder->file(QStringLiteral("VremeOdziva2.txt"))), QByteArray("100\r\n"));
    // The new port file alone makes analyser 2 configured.
    QCOMPARE(Analizatori::Konfigurisani(), (QList<int>{1, 2}));
}

void TestPodesavanjaKomunikacije::refusedInTheDialog_data()
{
    QTest::addColumn<QString>("delay");
    QTest::addColumn<QString>("portName");
    // Each row breaks one rule, either the delay's 0 to 10000 whole milliseconds or a valid device
    // name, while the other value stays valid.
    QTest::newRow("delay -5") << "-5" << "/dev/pts/1";
    QTest::newRow("delay 99999999999") << "99999999999" << "/dev/pts/1";
    QTest::newRow("delay in letters") << "sto" << "/dev/pts/1";
    QTest::newRow("delay 2,5") << "2,5" << "/dev/pts/1";
    QTest::newRow("port with '='") << "100" << "COM1=COM2";
    QTest::newRow("empty port") << "100" << "";
}

void TestPodesavanjaKomunikacije::refusedInTheDialog()
{
    QFETCH(QString, delay);
    QFETCH(QString, portName);
    folderIGlavni();
    // An existing delay file, so the test can show that a refusal leaves it unchanged.
    QVERIFY(upisi(folder->file(QStringLiteral("VremeOdziva.txt")), "300\r\n"));
    Prozori p;
    TfrmMain& glavni = p.glavni;
    TfrmPodesavanjaKomunikacije& dlg = p.dlg;
    glavni.ComPort1.ini = "[ComPort1]\r\nPort=/dev/pts/1\r\n";
    dlg.show();
    deo<QComboBox>(&dlg, "Combo1")->setCurrentText(portName);
    deo<QLineEdit>(&dlg, "edtVremeOdziva")->setText(delay);
    QTest::mouseClick(deo<QPushButton>(&dlg, "btnOk"), Qt::LeftButton);

    // Exactly one warning is shown, and the dialog stays open for the user to correct the value.
    QCOMPARE(dialogs->shown.size(), 1);
    QCOMPARE(dialogs->shown.first().kind, mtWarning);
    QVERIFY(dlg.isVisible()); // the user corrects the value
    // No new file is written and no temporary file is left: only the file the test wrote.
    QCOMPARE(QDir(folder->path()).entryList(QDir::Files), QStringList{QStringLiteral("VremeOdziva.txt")});
    QCOMPARE(procitaj(folder->file(QStringLiteral("VremeOdziva.txt"))), QByteArray("300\r\n"));
    // The main window's copy in memory is not touched either.
    QCOMPARE(glavni.ComPort1.ini, QByteArray("[ComPort1]\r\nPort=/dev/pts/1\r\n"));
    dlg.reject();
}

void TestPodesavanjaKomunikacije::cancelChangesNothing()
{
    folderIGlavni();
    Prozori p;
    TfrmPodesavanjaKomunikacije& dlg = p.dlg;
    dlg.show();
    // A change is made before Cancel, so the empty folder shows that Cancel throws it away.
    deo<QRadioButton>(&dlg, "rgEndOfData_3")->setChecked(true);
    QTest::mouseClick(deo<QPushButton>(&dlg, "btnCancel"), Qt::LeftButton);
    QVERIFY(!dlg.isVisible());
    QVERIFY(QDir(folder->path()).entryList(QDir::Files).isEmpty());
    // Cancel shows no message at all.
    QVERIFY(dialogs->shown.isEmpty());
}

void TestPodesavanjaKomunikacije::exportGroupIsChosenAndStoredForTheExport()
{
    folderIGlavni();
    Prozori p;
    p.dlg.show();
    auto* putanja = deo<QLineEdit>(&p.dlg, "edtPutanja");
    QVERIFY(QDir(folder->path()).mkdir(QStringLiteral("Izvoz")));
    const QString izvoz = QDir(folder->path()).filePath(QStringLiteral("Izvoz"));
    // Cancel leaves the field; OK puts the folder selected in the tree into it.
    QTimer::singleShot(0, &p.snimanje, [&p, izvoz] {
        p.snimanje.IzaberiFolder(izvoz);
        p.snimanje.reject();
    });
    QTest::mouseClick(deo<QToolButton>(&p.dlg, "fcShapeBtn1"), Qt::LeftButton);
    // Cancel in the folder dialog leaves the path field empty.
    QVERIFY(putanja->text().isEmpty());
    QTimer::singleShot(0, &p.snimanje, [&p, izvoz] {
        p.snimanje.IzaberiFolder(izvoz);
        p.snimanje.accept();
    });
    QTest::mouseClick(deo<QToolButton>(&p.dlg, "fcShapeBtn1"), Qt::LeftButton);
    // The path is shown with the platform's separators.
    QCOMPARE(putanja->text(), QDir::toNativeSeparators(izvoz));
    // Naming by date is the starting choice. The test switches to a fixed name.
    QVERIFY(deo<QRadioButton>(&p.dlg, "rbDatum")->isChecked());
    deo<QRadioButton>(&p.dlg, "rbFiksno")->setChecked(true);
    deo<QLineEdit>(&p.dlg, "Edit1")->setText(QStringLiteral("rezultati"));
    QTest::mouseClick(deo<QPushButton>(&p.dlg, "btnOk"), Qt::LeftButton);
    // The group goes into the export's own settings file, not into the receiver's.
    const Izvoz::PodesavanjaIzvoza izvozno = Izvoz::PodesavanjaIzvoza::Ucitaj(folder->path());
    QCOMPARE(izvozno.putanja, QDir::toNativeSeparators(izvoz));
    QVERIFY(!izvozno.imePoDatumu);
    QCOMPARE(izvozno.fiksnoIme, QStringLiteral("rezultati"));
    // The final message names the export's settings file among those saved.
    QVERIFY(dialogs->texts().last().contains(QStringLiteral("DatotekaZaIzvoz.txt")));
    // None of the three receiver files holds the fixed name.
    for (const QString& f : {QStringLiteral("ComPodesavanja.Ini"), QStringLiteral("EndOfDataCode.txt"),
                             QStringLiteral("VremeOdziva.txt")})
        QVERIFY(!procitaj(folder->file(f)).contains("rezultati"));
    // It keeps its fields for the next showing.
    p.dlg.show();
    QCOMPARE(putanja->text(), QDir::toNativeSeparators(izvoz));
    p.dlg.reject();
}

void TestPodesavanjaKomunikacije::unwritableFileIsNamedAndNothingElseLost()
{
    folderIGlavni();
    // A folder where the ini should be: it cannot be replaced by a file.
    QVERIFY(QDir(folder->path()).mkdir(QStringLiteral("ComPodesavanja.Ini")));
    Prozori p;
    TfrmPodesavanjaKomunikacije& dlg = p.dlg;
    dlg.show();
    // A change is made so that the end-code file is written too.
    deo<QRadioButton>(&dlg, "rgEndOfData_2")->setChecked(true);
    QTest::mouseClick(deo<QPushButton>(&dlg, "btnOk"), Qt::LeftButton);
    const QStringList texts = dialogs->texts();
    // Three messages. The first is the save error naming the ini path after its first line.
    QVERIFY2(texts.size() == 3, qPrintable(texts.join(u'|')));
    QVERIFY(texts[0].startsWith(QStringLiteral("Ne mogu da snimim parametre!\r") +
                                folder->file(QStringLiteral("ComPodesavanja.Ini"))));
    // The end-code file is still written even though the ini cannot be.
    QCOMPARE(procitaj(folder->file(QStringLiteral("EndOfDataCode.txt"))), QByteArray("[ETX]\r\n"));
    // The directory standing in the ini's place is left where it was.
    QVERIFY(QFileInfo(folder->file(QStringLiteral("ComPodesavanja.Ini"))).isDir());
}

void TestPodesavanjaKomunikacije::fullDiskKeepsEveryOldFileAndSaysSo()
{
    folderIGlavni();
    // The old port section, held both in the file and in the main window's copy.
    const QString stari = QStringLiteral("[ComPort1]\r\nPort=/dev/ttyS3\r\nBaudRate=19200\r\nStopBits=1\r\n"
                                         "DataBits=8\r\nParity=None\r\nFlowControl=None\r\n");
    // All four files the dialog saves, each with content that differs from what the dialog will
    // try to write.
    const QList<std::pair<QString, QByteArray>> datoteke = {
        {QStringLiteral("ComPodesavanja.Ini"), stari.toLatin1()},
        {QStringLiteral("EndOfDataCode.txt"), "[ETX][CKSH][CKSL][CR]\r\n"},
        {QStringLiteral("VremeOdziva.txt"), "750\r\n"},
        {QStringLiteral("DatotekaZaIzvoz.txt"), "# Izvoz podataka (Velmar)\r\nPutanja=/srv/izvoz\r\n"},
    };
    for (const auto& [ime, sadrzaj] : datoteke)
        QVERIFY(upisi(folder->file(ime), sadrzaj));
    Prozori p;
    p.glavni.ComPort1.ini = stari.toLatin1();
    TfrmPodesavanjaKomunikacije& dlg = p.dlg;
    dlg.show();
    // Every field group is changed, so each of the four files would be rewritten.
    deo<QRadioButton>(&dlg, "rgEndOfData_1")->setChecked(true);
    deo<QLineEdit>(&dlg, "edtVremeOdziva")->setText(QStringLiteral("0"));
    deo<QComboBox>(&dlg, "Combo2")->setCurrentText(QStringLiteral("9600"));
    deo<QLineEdit>(&dlg, "edtPutanja")->setText(QStringLiteral("/srv/drugi"));
    {
        // Only the click happens while the FullDisk object lives. Its block ends before the files
        // are read back.
        FullDisk pun;
        QTest::mouseClick(deo<QPushButton>(&dlg, "btnOk"), Qt::LeftButton);
    }
    // Every file as it was, none left empty, and nothing claimed as saved.
    for (const auto& [ime, sadrzaj] : datoteke)
        QCOMPARE(procitaj(folder->file(ime)), sadrzaj);
    const QStringList texts = dialogs->texts();
    // A single error message, which must name all four files.
    const QStringList greske = texts.filter(QStringLiteral("Ne mogu da snimim parametre!\r"));
    QVERIFY2(greske.size() == 1, qPrintable(texts.join(u'|')));
    for (const auto& [ime, sadrzaj] : datoteke)
        QVERIFY2(greske[0].contains(folder->file(ime)), qPrintable(greske[0]));
    // No message claims that anything was saved.
    QVERIFY2(texts.filter(QStringLiteral("Parametri su snimljeni u:")).isEmpty(), qPrintable(texts.join(u'|')));
    // What is stored again at shutdown is still what the file holds.
    QCOMPARE(p.glavni.ComPort1.ini, stari.toLatin1());
    // No temporary file is left beside them.
    QCOMPARE(QDir(folder->path()).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden), QStringList());
}

void TestPodesavanjaKomunikacije::roundTripThroughARealZelvan()
{
    // Needs the built receiver program next to the test binaries.
    QVERIFY2(QFile::exists(binDir() + QStringLiteral("/Zelvan")), "Zelvan is not built");
    folderIGlavni();
    const QString zelvan = folder->file(QStringLiteral("Zelvan"));
    // The receiver is copied into the program folder with its owner's execute bit set. Without a
    // receiver there, the restart fails, as typedDeviceIsWrittenAndFailedStartIsReported shows.
    QVERIFY(QFile::copy(binDir() + QStringLiteral("/Zelvan"), zelvan));
    QVERIFY(QFile::setPermissions(zelvan, QFile::permissions(zelvan) | QFile::ExeOwner));
    folder->createDatabase(QStringLiteral("Zirevor902.mdb"), int(Schema::File::Zirevor902));
    folder->createDatabase(QStringLiteral("Buffer.mdb"), int(Schema::File::Buffer));
    folder->createDatabase(QStringLiteral("Arhiva.mdb"), int(Schema::File::Arhiva));
    QVERIFY(QDir(folder->path()).mkdir(QStringLiteral("Prazne")));
    folder->createDatabase(QStringLiteral("Prazne/Buffer.mdb"), int(Schema::File::Buffer));
    // The starting end code, "[ETX][CR][LF]", which the dialog shows as button _3.
    QVERIFY(upisi(folder->file(QStringLiteral("EndOfDataCode.txt")), "[ETX][CR][LF]\r\n"));

    QByteArray slave, error;
    // Opens a pseudo-terminal, keeping the master side and putting the slave's device name in
    // slave. A negative result means failure, with the reason in error.
    const int master = PseudoTerminal::open(slave, error);
    QVERIFY2(master >= 0, error.constData());
    // The receiver's port is the slave side, and the test plays the analyser on the master side.
    QVERIFY(upisi(folder->file(QStringLiteral("ComPodesavanja.Ini")), "[ComPort1]\r\nPort=" + slave + "\r\n"));
    // Zelvan's dialogs are answered and logged, not shown.
    qputenv("LABHOST_AUTO_DIALOGS", "");
    // Lets the main window show without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");

    auto glavni = std::make_unique<TfrmMain>();
    // On every exit, in this order: stop the receiver, destroy the window, close the master side,
    // and clear the dialog variable.
    const auto zaustavi = qScopeGuard([&glavni, master] {
        if (glavni)
            glavni->Prijemnik().StopReceiver();
        glavni.reset();
        PseudoTerminal::close(master);
        qunsetenv("LABHOST_AUTO_DIALOGS");
    });
    glavni->show();
    // The first receiver's process, kept so the test can check later that it has been replaced.
    const pid_t prvi = glavni->Prijemnik().Pid();
    QVERIFY(prvi > 0);
    // Waits until the receiver has opened the slave side before the analyser sends anything.
    QVERIFY(PseudoTerminal::waitPeerOpen(master, kWaitMs));

    // The old code still answers.
    AnalyserMessage::Generator g;
    g.items = 1;
    // The first message is framed with the old end code.
    QVERIFY(PseudoTerminal::writeAll(master, AnalyserMessage::frame(g.message(1), "\x03\r\n")));
    // The reply is STX, '>' and the end code in force: 5 bytes with "\x03\r\n", and 3 bytes after
    // the change to "\x03".
    QCOMPARE(PseudoTerminal::readFor(master, 5, kWaitMs), QByteArray("\x02>\x03\r\n"));
    // Taken and stored by Velmar before the settings change.
    QTRY_VERIFY_WITH_TIMEOUT(
        queryValue(folder->file(QStringLiteral("Zirevor902.mdb")),
                   QStringLiteral("SELECT COUNT(*) FROM tblZaglavljeRezultataTestova WHERE ZRT_CosIdentNo = 'ID1'"))
                .toInt() == 1,
        kWaitMs);
    // From here on, only the messages caused by the settings change are counted.
    dialogs->shown.clear();

    TfrmDialogSnimanje snimanje;
    TfrmPodesavanjaKomunikacije dlg(glavni->Kontroler(), &snimanje);
    dlg.show();
    // The device name comes from the system as 8-bit text, so it is compared after conversion with
    // the local encoding.
    QCOMPARE(deo<QComboBox>(&dlg, "Combo1")->currentText(), QString::fromLocal8Bit(slave));
    QVERIFY(deo<QRadioButton>(&dlg, "rgEndOfData_3")->isChecked());
    deo<QRadioButton>(&dlg, "rgEndOfData_2")->setChecked(true); // [ETX]
    // 20 ms, inside the accepted 0 to 10000.
    deo<QLineEdit>(&dlg, "edtVremeOdziva")->setText(QStringLiteral("20"));
    QTest::mouseClick(deo<QPushButton>(&dlg, "btnOk"), Qt::LeftButton);

    QCOMPARE(procitaj(folder->file(QStringLiteral("EndOfDataCode.txt"))), QByteArray("[ETX]\r\n"));
    QCOMPARE(procitaj(folder->file(QStringLiteral("VremeOdziva.txt"))), QByteArray("20\r\n"));
    QVERIFY(procitaj(folder->file(QStringLiteral("ComPodesavanja.Ini"))).contains("Port=" + slave + "\r\n"));
    // OK restarted the receiver: a new process, with a PID different from the first.
    const pid_t drugi = glavni->Prijemnik().Pid();
    QVERIFY(drugi > 0);
    QVERIFY(drugi != prvi);
    // Signal 0 only checks whether the process exists; a non-zero result means the first receiver
    // no longer does.
    QVERIFY(::kill(prvi, 0) != 0); // the old receiver is gone
    QCOMPARE(dialogs->shown.size(), 1);
    // One information message, the report of the saved files.
    QCOMPARE(dialogs->shown.first().kind, mtInformation);

    // The new receiver answers with the new code, and Velmar stores the message it framed.
    QVERIFY(PseudoTerminal::waitPeerOpen(master, kWaitMs));
    // Discards any bytes left on the master side, so the next read sees only the reply to the new
    // message.
    PseudoTerminal::drain(master);
    // Ident numbers are the prefix followed by the message number. The default gave "ID1" for
    // message 1, and this gives "NOVI2" for message 2.
    g.identPrefix = "NOVI";
    QVERIFY(PseudoTerminal::writeAll(master, AnalyserMessage::frame(g.message(2), "\x03")));
    // Three bytes: the reply now ends with the new code alone.
    QCOMPARE(PseudoTerminal::readFor(master, 3, kWaitMs), QByteArray("\x02>\x03"));
    // Velmar's intake uses the new end code as well.
    QTRY_COMPARE_WITH_TIMEOUT(glavni->Prijem()->IntakeAccumulator().EndCode, QByteArray("\x03"), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(
        queryValue(folder->file(QStringLiteral("Zirevor902.mdb")),
                   QStringLiteral("SELECT COUNT(*) FROM tblZaglavljeRezultataTestova WHERE ZRT_CosIdentNo = 'NOVI2'"))
                .toInt() == 1,
        kWaitMs);
    // The message sent before the change was stored with the old code too.
    QCOMPARE(queryValue(folder->file(QStringLiteral("Zirevor902.mdb")),
                        QStringLiteral("SELECT COUNT(*) FROM tblZaglavljeRezultataTestova")).toInt(), 2);
    // The receive log names the control bytes sent in brackets.
    const QString log = glavni->TekstPrijema();
    QVERIFY2(log.contains(QStringLiteral(" Šaljem: [STX]>[ETX]\n")), qPrintable(log));

}

// Full application main, since these tests build widgets.
QTEST_MAIN(TestPodesavanjaKomunikacije)
#include "test_podesavanja_komunikacije.moc"
