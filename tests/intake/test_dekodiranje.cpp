// Decoding of Hitachi 902 result messages into header fields and result items.
#include "IntakeFixtures.h"
#include "TestSupport.h"
#include "intake/UDekodiranje.h"
#include "UObradaPrimljenogKoda.h"

#include <QtTest>

#include <memory>

using namespace intake;
using Ishod = DekodiranaPoruka::Ishod;
// Lets the Ishod enum be stored in QTest data columns and read back with QFETCH; QTest::addColumn
// needs a registered metatype and would not compile without it.
Q_DECLARE_METATYPE(DekodiranaPoruka::Ishod)

class TestDekodiranje : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void headerAndItemsAreReadFromTheMessage_data();
    void headerAndItemsAreReadFromTheMessage();
    void messageMustEndWithTheExpectedEndCode_data();
    void messageMustEndWithTheExpectedEndCode();
    void functionCharacterGivesThePriority_data();
    void functionCharacterGivesThePriority();

private:
    // Made before the reader and destroyed after it, so the reader only ever exists while the
    // temporary program folder does.
    std::unique_ptr<TestFolder> folder;
    // One reader serves every row; each decode through it overwrites Received and DisplayText, and
    // every row checks those against its own text.
    std::unique_ptr<TObradaPrimljenogKoda> reader;
};

void TestDekodiranje::initTestCase()
{
    folder = std::make_unique<TestFolder>();
    reader = std::make_unique<TObradaPrimljenogKoda>(TObradaPrimljenogKoda::Variant::Velmar);
    // Every frame built by poruka ends in this byte, and the explicit-end-code decode in
    // headerAndItemsAreReadFromTheMessage passes the same byte, so both forms must agree on it.
    QCOMPARE(reader->EndCode, QByteArray("\x03"));
}

void TestDekodiranje::cleanupTestCase()
{
    reader.reset();
    folder.reset();
}

void TestDekodiranje::headerAndItemsAreReadFromTheMessage_data()
{
    QTest::addColumn<QByteArray>("tekst");
    QTest::addColumn<Ishod>("ishod");
    QTest::addColumn<QString>("frame");
    QTest::addColumn<QString>("fn");
    QTest::addColumn<QString>("sample");
    QTest::addColumn<QString>("pos");
    QTest::addColumn<QString>("ident");
    QTest::addColumn<QString>("count");
    // Empty fields stay empty between the bars, e.g. channel 3E with result -12.5 and no alarm is
    // written "3E|-12.5|".
    QTest::addColumn<QStringList>("stavke"); // "kanal|rezultat|alarm"

    // The count "  0" is read back trimmed as "0", while the position "  1" keeps its spaces and
    // the sample keeps its leading zeros.
    const QByteArray z0 = zaglavlje("A ", "000001", "  1", "ID1", "  0");
    QTest::newRow("count 0, payload of exactly 43")
        << poruka(z0) << Ishod::Preuzeta << ":" << "A" << "000001" << "  1" << "ID1" << "0" << QStringList{};
    // Guards the layout the row name relies on: a header with no items is exactly 43 bytes.
    QVERIFY(z0.size() == 43);

    // Only as many items as the count says are read, so the text after the third item is ignored.
    // Channels stay text ("3E", "="), a blank alarm reads as empty, and an item may have an empty
    // result.
    const QByteArray tri = zaglavlje("N ", "     7", "  2", "PAC-17", "  3") + stavka("103", "5.1", "H") +
                           stavka("3E", "-12.5", " ") + stavka("=", "", "L") + "ZZZ3E=999999";
    QTest::newRow("count 3, trailing characters ignored")
        << poruka(tri) << Ishod::Preuzeta << ":" << "N" << "7" << "  2" << "PAC-17" << "3"
        << QStringList{"103|5.1|H", "3E|-12.5|", "=||L"};

    // A single function letter with a space on either side is accepted and trimmed, and lower case
    // is kept as it came.
    QTest::newRow("function ' a' taken")
        << poruka(zaglavlje(" a", "1", "  1", "X", "  0")) << Ishod::Preuzeta << ":" << "a" << "1" << "  1"
        << "X" << "0" << QStringList{};
    QTest::newRow("function 'a ' taken")
        << poruka(zaglavlje("a ", "1", "  1", "X", "  0")) << Ishod::Preuzeta << ":" << "a" << "1" << "  1"
        << "X" << "0" << QStringList{};
    // A refused function character still leaves the header fields filled; only the outcome
    // differs.
    QTest::newRow("function 'AB' skipped")
        << poruka(zaglavlje("AB", "1", "  1", "X", "  0")) << Ishod::LosaFunkcija << ":" << "AB" << "1"
        << "  1" << "X" << "0" << QStringList{};
    QTest::newRow("function 'X' skipped")
        << poruka(zaglavlje("X ", "1", "  1", "X", "  0")) << Ishod::LosaFunkcija << ":" << "X" << "1"
        << "  1" << "X" << "0" << QStringList{};
    QTest::newRow("control 'F' taken")
        << poruka(zaglavlje("F ", "1", "  1", "IGNORED", "  0")) << Ishod::Preuzeta << ":" << "F" << "1"
        << "  1" << "IGNORED" << "0" << QStringList{};
    // When the frame character is not ':' decoding stops before the header, so every field stays
    // empty, as it does for an empty payload.
    QTest::newRow("frame ';' skipped")
        << poruka(zaglavlje("A ", "1", "  1", "X", "  0", ';')) << Ishod::NijeDvotacka << "" << "" << ""
        << "" << "" << "" << QStringList{};
    QTest::newRow("empty payload skipped")
        << poruka("") << Ishod::NijeDvotacka << "" << "" << "" << "" << "" << "" << QStringList{};
    // The position is kept untrimmed, while sample and ident lose their outer spaces.
    QTest::newRow("position ' 5 ' kept with its spaces")
        << poruka(zaglavlje("D ", "1", " 5 ", "X", "  0")) << Ishod::Preuzeta << ":" << "D" << "1" << " 5 "
        << "X" << "0" << QStringList{};
    QTest::newRow("sample '   123' trimmed")
        << poruka(zaglavlje("Q ", "   123", "  1", "  X  ", "  0")) << Ishod::Preuzeta << ":" << "Q" << "123"
        << "  1" << "X" << "0" << QStringList{};
    // A byte ahead of the start byte, or a text without its final end byte (chopped(1) removes
    // it), fails on the frame and fills nothing.
    QTest::newRow("text before STX skipped")
        << QByteArray("x") + poruka(z0) << Ishod::LosOkvir << "" << "" << "" << "" << "" << "" << QStringList{};
    QTest::newRow("no end code skipped")
        << poruka(z0).chopped(1) << Ishod::LosOkvir << "" << "" << "" << "" << "" << "" << QStringList{};

    const QByteArray prva = zaglavlje("A ", "1", "  1", "PRVA", "  1") + stavka("101", "1.0");
    const QByteArray druga = zaglavlje("A ", "2", "  2", "DRUGA", "  2") + stavka("102", "2.0") + stavka("103", "3.0");
    // Only the first frame is decoded; the second header and its two items never appear.
    QTest::newRow("two messages in one text: only the first read")
        << poruka(prva) + poruka(druga) << Ishod::Preuzeta << ":" << "A" << "1" << "  1" << "PRVA" << "1"
        << QStringList{"101|1.0|"};

    // Header positions past the end of the payload read as empty, so the ident still comes through
    // but the count is blank and refused.
    QTest::newRow("payload of 30: count missing, skipped")
        << poruka(z0.left(30)) << Ishod::LosBrojRezultata << ":" << "A" << "000001" << "  1" << "ID1" << ""
        << QStringList{};
    // Cutting to 42 drops the last count position; it reads as a space, so " 2" plus that space
    // trims to "2", which is taken even with no items present.
    QTest::newRow("payload of 42: last count position reads as a space")
        << poruka(zaglavlje("A ", "1", "  1", "X", " 2 ").left(42)) << Ishod::Preuzeta << ":" << "A" << "1"
        << "  1" << "X" << "2" << QStringList{};
    // With just ':A', every later position is a space: sample, ident and count trim to empty, the
    // position keeps its three spaces, and the blank count is refused.
    QTest::newRow("payload of 2: header positions read as spaces")
        << poruka(":A") << Ishod::LosBrojRezultata << ":" << "A" << "" << "   " << "" << "" << QStringList{};
    // Fewer complete items than the count is not an error: of the five announced, the two complete
    // items are kept and the cut "103  " is dropped.
    QTest::newRow("count 5 with two items and a cut third: the two complete ones")
        << poruka(zaglavlje("A ", "1", "  1", "X", "  5") + stavka("101", "1.5") + stavka("102", "2.5") + "103  ")
        << Ishod::Preuzeta << ":" << "A" << "1" << "  1" << "X" << "5" << QStringList{"101|1.5|", "102|2.5|"};
    // A cut item is dropped even when it lacks a single character.
    QTest::newRow("count 2 with the second item one character short: one item")
        << poruka(zaglavlje("A ", "1", "  1", "X", "  2") + stavka("101", "1.5") + stavka("102", "2.5").left(9))
        << Ishod::Preuzeta << ":" << "A" << "1" << "  1" << "X" << "2" << QStringList{"101|1.5|"};
    // The count must be a whole non-negative number, and the trimmed text stays in ResultCount
    // even when the count is refused.
    QTest::newRow("count '-1' skipped")
        << poruka(zaglavlje("A ", "1", "  1", "X", " -1")) << Ishod::LosBrojRezultata << ":" << "A" << "1"
        << "  1" << "X" << "-1" << QStringList{};
    QTest::newRow("count '1.' skipped")
        << poruka(zaglavlje("A ", "1", "  1", "X", " 1.")) << Ishod::LosBrojRezultata << ":" << "A" << "1"
        << "  1" << "X" << "1." << QStringList{};
    QTest::newRow("count blank skipped")
        << poruka(zaglavlje("A ", "1", "  1", "X", "   ")) << Ishod::LosBrojRezultata << ":" << "A" << "1"
        << "  1" << "X" << "" << QStringList{};
    // The expected ident is the code page 1250 reading of these bytes, with the leading tab and
    // the trailing control byte trimmed.
    QTest::newRow("code page 1250 ident, control bytes trimmed")
        << poruka(zaglavlje("A ", "1", "  1", "\t\x8A" "IFRA\x9A\x01", "  0")) << Ishod::Preuzeta << ":" << "A"
        << "1" << "  1" << QString::fromUtf8("ŠIFRAš") << "0" << QStringList{};
    // The mapped space sits inside the ident, so trimming leaves it in place.
    QTest::newRow("byte 183 reads as a space")
        << poruka(zaglavlje("A ", "1", "  1", "AB\xB7" "CD", "  0")) << Ishod::Preuzeta << ":" << "A" << "1"
        << "  1" << "AB CD" << "0" << QStringList{};
}

void TestDekodiranje::headerAndItemsAreReadFromTheMessage()
{
    QFETCH(QByteArray, tekst);
    QFETCH(Ishod, ishod);
    QFETCH(QString, frame);
    QFETCH(QString, fn);
    QFETCH(QString, sample);
    QFETCH(QString, pos);
    QFETCH(QString, ident);
    QFETCH(QString, count);
    QFETCH(QStringList, stavke);

    // The form that takes a reader also records the raw text and its token display on the reader,
    // for failed rows too.
    const DekodiranaPoruka d = Dekodiranje::Dekodiraj(*reader, tekst);
    QCOMPARE(d.ishod, ishod);
    QCOMPARE(reader->Received, tekst);
    QCOMPARE(reader->DisplayText, TObradaPrimljenogKoda::TextToTokens(tekst));
    QCOMPARE(d.Frame, frame);
    QCOMPARE(d.FunctionChr, fn);
    QCOMPARE(d.SampleNo, sample);
    QCOMPARE(d.PositionNo, pos);
    QCOMPARE(d.IdentNo, ident);
    QCOMPARE(d.ResultCount, count);
    QStringList got;
    // Items are joined the same way the stavke column writes them, so order and count are compared
    // at once.
    for (const TResult& r : d.Rezultati)
        got << r.Kanal + '|' + r.Rezultat + '|' + r.Alarm;
    QCOMPARE(got, stavke);

    // The form with an explicit end code reads the same.
    const DekodiranaPoruka e = Dekodiranje::Dekodiraj(tekst, QByteArray("\x03"));
    // Only outcome, ident and item count are compared between the two forms.
    QCOMPARE(e.ishod, d.ishod);
    QCOMPARE(e.IdentNo, d.IdentNo);
    QCOMPARE(e.Rezultati.size(), d.Rezultati.size());
}

void TestDekodiranje::messageMustEndWithTheExpectedEndCode_data()
{
    QTest::addColumn<QByteArray>("tekst");
    QTest::addColumn<QByteArray>("endCode");
    QTest::addColumn<Ishod>("ishod");

    const QByteArray p = zaglavlje("A ", "1", "  1", "X", "  1") + stavka("101", "4.2");
    QTest::newRow("ETX") << poruka(p) << QByteArray("\x03") << Ishod::Preuzeta;
    // Built by hand because poruka ends its frame with ETX; this text ends with CR LF instead.
    QTest::newRow("CR LF") << QByteArray("\x02") + p + "\r\n" << QByteArray("\r\n") << Ishod::Preuzeta;
    // The same ETX frame fails on the frame once CR LF is the expected end code.
    QTest::newRow("ETX message, CR LF expected") << poruka(p) << QByteArray("\r\n") << Ishod::LosOkvir;
}

void TestDekodiranje::messageMustEndWithTheExpectedEndCode()
{
    QFETCH(QByteArray, tekst);
    QFETCH(QByteArray, endCode);
    QFETCH(Ishod, ishod);
    const DekodiranaPoruka d = Dekodiranje::Dekodiraj(tekst, endCode);
    QCOMPARE(d.ishod, ishod);
    // The result is only checked where the message was taken.
    if (ishod == Ishod::Preuzeta) {
        QCOMPARE(d.Rezultati.size(), 1);
        QCOMPARE(d.Rezultati[0].Rezultat, QStringLiteral("4.2"));
    }
}

void TestDekodiranje::functionCharacterGivesThePriority_data()
{
    QTest::addColumn<QString>("fn");
    QTest::addColumn<QString>("prioritet");
    // Case does not matter: A and n give Normalan, D and q give Hitan, and F or an empty function
    // gives Nepoznat.
    QTest::newRow("A") << "A" << "Normalan";
    QTest::newRow("n") << "n" << "Normalan";
    QTest::newRow("D") << "D" << "Hitan";
    QTest::newRow("q") << "q" << "Hitan";
    QTest::newRow("F") << "F" << "Nepoznat";
    QTest::newRow("empty") << "" << "Nepoznat";
}

void TestDekodiranje::functionCharacterGivesThePriority()
{
    QFETCH(QString, fn);
    QFETCH(QString, prioritet);
    QCOMPARE(Dekodiranje::Prioritet(fn), prioritet);
}

QTEST_GUILESS_MAIN(TestDekodiranje)
#include "test_dekodiranje.moc"
