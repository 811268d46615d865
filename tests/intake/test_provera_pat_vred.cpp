// The H/L evaluation of one result against the reference ranges.
#include "IntakeFixtures.h"
#include "Schema.h"
#include "TestSupport.h"
#include "evaluation/UProveraPatVred.h"

#include <QtTest>

#include <cmath>
#include <cstring>
#include <memory>

using namespace intake;
using Op = TProveraPatVred::Operacija;
// Needed so QTest::addColumn and QFETCH can hold the operation enum.
Q_DECLARE_METATYPE(TProveraPatVred::Operacija)

namespace {
// Each of the four operations writes its own error file. Going by the data rows, ZaZeneLiH writes
// Op1, ZaMuskarceLiH Op2, ZaMuskarceLiHThread Op3 and ZaZeneLiHThread Op7.
const QStringList kDatoteke = {"GreskaRegOp1.txt", "GreskaRegOp2.txt", "GreskaRegOp3.txt", "GreskaRegOp7.txt"};
}

class TestProveraPatVred : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void rangeByAgeAndSex_data();
    void rangeByAgeAndSex();
    void rangeOverAllBandsFlagsHighAndLow_data();
    void rangeOverAllBandsFlagsHighAndLow();
    void resultIsReadAsANumber_data();
    void resultIsReadAsANumber();
    void numberIsTheOneQtReads_data();
    void numberIsTheOneQtReads();
    void failedLookupThrowsInsteadOfFlagging();

private:
    std::unique_ptr<TestFolder> folder;
    // The keys are bare channel codes, all from code list 1. A missing key yields 0 in the range
    // test below.
    QMap<QString, int> kljuc; // channel "disk/channel" -> SFK key
};

// One database serves every test in the class. init only deletes error files, so a test that
// changes the schema must restore it.
void TestProveraPatVred::initTestCase()
{
    folder = std::make_unique<TestFolder>();
    folder->createDatabase(QStringLiteral("Zirevor902.mdb"), int(Schema::File::Zirevor902));

    // One band for all ages.
    kljuc["101"] = kanal(1, "101");
    // The arguments are lower age and unit, upper age and unit, then women's lower and upper
    // limit, then men's lower and upper limit.
    opseg(kljuc["101"], 0, "dana", 150, "godina", 3.5, 5.1, 4.0, 6.0);
    // Bands in each unit, with gaps between them.
    kljuc["102"] = kanal(1, "102");
    // Women's and men's limits are equal in every band, so these rows test only the age lookup.
    opseg(kljuc["102"], 0, "dana", 6, "dana", 10, 20, 10, 20);
    opseg(kljuc["102"], 1, "nedelja", 4, "nedelja", 20, 30, 20, 30);
    opseg(kljuc["102"], 2, "meseci", 12, "meseci", 30, 40, 30, 40);
    opseg(kljuc["102"], 2, "godina", 18, "godina", 40, 50, 40, 50);
    // Two rows for the same ages: the first entered decides.
    kljuc["103"] = kanal(1, "103");
    opseg(kljuc["103"], 0, "dana", 100, "godina", 1, 2, 1, 2);
    // Same ages as the row above. The rows at 437 and 438 show that only the first row's limits 1
    // to 2 are applied.
    opseg(kljuc["103"], 0, "dana", 100, "godina", 5, 6, 5, 6);
    // No upper limit entered.
    kljuc["104"] = kanal(1, "104");
    // A null upper limit leaves the value unbounded above, while the lower limit of 1 still
    // applies.
    opseg(kljuc["104"], 0, "dana", 150, "godina", 1, QVariant(), 1, QVariant());
    // In the code list without any range.
    kljuc["105"] = kanal(1, "105");
}

void TestProveraPatVred::cleanupTestCase()
{
    Db::close(QStringLiteral("Zirevor902.mdb"));
    folder.reset();
}

void TestProveraPatVred::init()
{
    // Every error file is deleted first, so the existence check afterwards sees only what this row
    // wrote.
    for (const QString& f : kDatoteke)
        QFile::remove(folder->file(f));
}

void TestProveraPatVred::rangeByAgeAndSex_data()
{
    QTest::addColumn<Op>("op");
    QTest::addColumn<int>("dana");
    QTest::addColumn<int>("disketa");
    QTest::addColumn<QString>("kanal");
    QTest::addColumn<QString>("rezultat");
    QTest::addColumn<QString>("ulaz");
    QTest::addColumn<QString>("izlaz");
    // When this column is non-empty, the flag in "izlaz" shows what each operation leaves on an
    // unreadable result. The two ZaZeneLiH variants keep the incoming flag, and
    // ZaMuskarceLiHThread keeps "H" as well.
    QTest::addColumn<QString>("datoteka"); // error file written, or empty

    // Values equal to a limit count as within range, so an empty flag stays empty.
    QTest::newRow("upper limit inclusive") << Op::ZaZeneLiH << 1000 << 1 << "101" << "5.1" << "" << "" << "";
    QTest::newRow("lower limit inclusive") << Op::ZaZeneLiH << 1000 << 1 << "101" << "3.5" << "" << "" << "";
    QTest::newRow("5.2 above") << Op::ZaZeneLiH << 1000 << 1 << "101" << "5.2" << "" << "H" << "";
    QTest::newRow("3.4 below") << Op::ZaZeneLiH << 1000 << 1 << "101" << "3.4" << "" << "L" << "";
    // 3.9 lies inside the women's range but below the men's lower limit of 4.0, so the sex chooses
    // the limits.
    QTest::newRow("men: 3.9 below") << Op::ZaMuskarceLiH << 1000 << 1 << "101" << "3.9" << "" << "L" << "";
    QTest::newRow("men: 5.2 within") << Op::ZaMuskarceLiH << 1000 << 1 << "101" << "5.2" << "" << "" << "";
    QTest::newRow("men: 6.1 above") << Op::ZaMuskarceLiH << 1000 << 1 << "101" << "6.1" << "" << "H" << "";
    QTest::newRow("women twin") << Op::ZaZeneLiHThread << 1000 << 1 << "101" << "5.2" << "" << "H" << "";
    QTest::newRow("men twin") << Op::ZaMuskarceLiHThread << 1000 << 1 << "101" << "5.2" << "" << "" << "";
    QTest::newRow("blanks around") << Op::ZaZeneLiH << 1000 << 1 << "101" << " 5.2 " << "" << "H" << "";
    QTest::newRow("sign and exponent") << Op::ZaZeneLiH << 1000 << 1 << "101" << "+52e-1" << "" << "H" << "";
    QTest::newRow("no leading digit") << Op::ZaZeneLiH << 1000 << 1 << "101" << ".5" << "" << "L" << "";

    QTest::newRow("comma, women") << Op::ZaZeneLiH << 1000 << 1 << "101" << "5,1" << "p" << "p" << "GreskaRegOp1.txt";
    QTest::newRow("less-than, men") << Op::ZaMuskarceLiH << 1000 << 1 << "101" << "<5" << "p" << "p" << "GreskaRegOp2.txt";
    QTest::newRow("less-than, men twin") << Op::ZaMuskarceLiHThread << 1000 << 1 << "101" << "<5" << "H" << "H" << "GreskaRegOp3.txt";
    QTest::newRow("comma, women twin") << Op::ZaZeneLiHThread << 1000 << 1 << "101" << "5,1" << "" << "" << "GreskaRegOp7.txt";
    QTest::newRow("dashes") << Op::ZaZeneLiH << 1000 << 1 << "101" << "------" << "" << "" << "GreskaRegOp1.txt";
    QTest::newRow("overflow") << Op::ZaZeneLiH << 1000 << 1 << "101" << "1e999" << "" << "" << "GreskaRegOp1.txt";
    QTest::newRow("not a number, no range") << Op::ZaMuskarceLiH << 1000 << 1 << "105" << "<5" << "" << "" << "GreskaRegOp2.txt";
    // An empty result or an empty channel leaves the flag as given and writes no error file,
    // unlike an unreadable result.
    QTest::newRow("empty result") << Op::ZaZeneLiH << 1000 << 1 << "101" << "" << "p" << "p" << "";
    QTest::newRow("empty channel") << Op::ZaMuskarceLiHThread << 1000 << 1 << "" << "99" << "p" << "p" << "";

    // Age bands: 0-6 days 10-20, 7-28 days 20-30, 60.875-365.25 days 30-40,
    // 730.5-6574.5 days 40-50; a value of 99 is above every band.
    QTest::newRow("day 0, first band") << Op::ZaZeneLiH << 0 << 1 << "102" << "15" << "" << "" << "";
    // Day 6 is still the first band, 10 to 20, so 25 is high.
    QTest::newRow("day 6, first band") << Op::ZaZeneLiH << 6 << 1 << "102" << "25" << "" << "H" << "";
    QTest::newRow("day 7, week band") << Op::ZaZeneLiH << 7 << 1 << "102" << "25" << "" << "" << "";
    QTest::newRow("day 7, below week band") << Op::ZaZeneLiH << 7 << 1 << "102" << "15" << "" << "L" << "";
    QTest::newRow("day 28, week band") << Op::ZaMuskarceLiH << 28 << 1 << "102" << "25" << "" << "" << "";
    // Days outside every band are not flagged even for 99, the same as a channel without ranges.
    QTest::newRow("day 29, no band") << Op::ZaMuskarceLiH << 29 << 1 << "102" << "99" << "" << "" << "";
    QTest::newRow("day 60, no band") << Op::ZaZeneLiH << 60 << 1 << "102" << "99" << "" << "" << "";
    QTest::newRow("day 61, month band") << Op::ZaZeneLiH << 61 << 1 << "102" << "25" << "" << "L" << "";
    QTest::newRow("day 365, month band") << Op::ZaZeneLiH << 365 << 1 << "102" << "35" << "" << "" << "";
    QTest::newRow("day 366, no band") << Op::ZaZeneLiH << 366 << 1 << "102" << "99" << "" << "" << "";
    // Day 730 is below the year band's start of 730.5, so it falls in a gap.
    QTest::newRow("day 730, no band") << Op::ZaZeneLiH << 730 << 1 << "102" << "99" << "" << "" << "";
    QTest::newRow("day 731, year band") << Op::ZaZeneLiHThread << 731 << 1 << "102" << "35" << "" << "L" << "";
    QTest::newRow("day 6574, year band") << Op::ZaMuskarceLiHThread << 6574 << 1 << "102" << "51" << "" << "H" << "";
    QTest::newRow("day 6575, no band") << Op::ZaMuskarceLiHThread << 6575 << 1 << "102" << "99" << "" << "" << "";

    QTest::newRow("two rows: first decides, within") << Op::ZaZeneLiH << 1000 << 1 << "103" << "1.5" << "" << "" << "";
    QTest::newRow("two rows: first decides, above") << Op::ZaZeneLiH << 1000 << 1 << "103" << "5.5" << "" << "H" << "";
    QTest::newRow("no upper limit") << Op::ZaZeneLiH << 1000 << 1 << "104" << "1000" << "" << "" << "";
    QTest::newRow("no upper limit, below") << Op::ZaMuskarceLiH << 1000 << 1 << "104" << "0.5" << "" << "L" << "";
    QTest::newRow("channel without ranges") << Op::ZaMuskarceLiH << 1000 << 1 << "105" << "7" << "" << "" << "";
    QTest::newRow("channel without ranges, negative") << Op::ZaZeneLiH << 1000 << 1 << "105" << "-7" << "" << "" << "";
    QTest::newRow("channel without ranges keeps flag") << Op::ZaZeneLiH << 1000 << 1 << "105" << "7" << "p" << "p" << "";
    // Channel "101" exists only in code list 1, so code list 2 finds no range and sets no flag.
    QTest::newRow("not in the disk set's code list") << Op::ZaZeneLiHThread << 1000 << 2 << "101" << "99" << "" << "" << "";
    QTest::newRow("unknown channel") << Op::ZaMuskarceLiHThread << 1000 << 1 << "999" << "-99" << "" << "" << "";
}

void TestProveraPatVred::rangeByAgeAndSex()
{
    QFETCH(Op, op);
    QFETCH(int, dana);
    QFETCH(int, disketa);
    QFETCH(QString, kanal);
    QFETCH(QString, rezultat);
    QFETCH(QString, ulaz);
    QFETCH(QString, izlaz);
    QFETCH(QString, datoteka);

    // The flag is passed in and out. The evaluation may keep it, overwrite it with "H" or "L", or
    // clear it.
    QString flag = ulaz;
    switch (op) {
    case Op::ZaZeneLiH: ProveraPatVredZaZeneLiH(dana, disketa, kanal, rezultat, flag); break;
    case Op::ZaMuskarceLiH: ProveraPatVredZaMuskarceLiH(dana, disketa, kanal, rezultat, flag); break;
    case Op::ZaZeneLiHThread: ProveraPatVredZaZeneLiHThread(dana, disketa, kanal, rezultat, flag); break;
    case Op::ZaMuskarceLiHThread: ProveraPatVredZaMuskarceLiHThread(dana, disketa, kanal, rezultat, flag); break;
    }
    QCOMPARE(flag, izlaz);

    // At most one file may exist, and it must hold exactly the message for the operation that ran.
    for (const QString& f : kDatoteke) {
        const bool ocekivana = f == datoteka;
        QCOMPARE(QFile::exists(folder->file(f)), ocekivana);
        if (ocekivana)
            QCOMPARE(sadrzaj(folder->file(f)), logBajtovi({TProveraPatVred::PorukaGreske(op)}));
    }
}

// These two take the channel's key and an already numeric value, with no age. The limits span all
// of a channel's bands: for "102" that is 10 to 50.
void TestProveraPatVred::rangeOverAllBandsFlagsHighAndLow_data()
{
    QTest::addColumn<bool>("zene");
    QTest::addColumn<QString>("kanal");
    QTest::addColumn<double>("vrednost");
    QTest::addColumn<QString>("ulaz");
    QTest::addColumn<QString>("izlaz");

    QTest::newRow("women above") << true << "101" << 5.2 << "" << "H";
    // Within range the incoming flag is cleared, unlike the string-based operations above, which
    // leave it untouched.
    QTest::newRow("women on the upper limit") << true << "101" << 5.1 << "L" << "";
    QTest::newRow("women on the lower limit clears H") << true << "101" << 3.5 << "H" << "";
    QTest::newRow("women below") << true << "101" << 3.4 << "" << "L";
    QTest::newRow("men below") << false << "101" << 3.9 << "" << "L";
    QTest::newRow("men on the upper limit") << false << "101" << 6.0 << "H" << "";
    QTest::newRow("men above") << false << "101" << 6.1 << "" << "H";
    QTest::newRow("span of all bands, within") << true << "102" << 30.0 << "p" << "";
    QTest::newRow("span of all bands, below") << false << "102" << 9.0 << "" << "L";
    QTest::newRow("span of all bands, above") << true << "102" << 51.0 << "" << "H";
    QTest::newRow("no upper limit") << false << "104" << 1e9 << "H" << "";
    // A key with no ranges, or key 0, also clears the flag instead of setting one.
    QTest::newRow("no range: cleared, not flagged") << true << "105" << 1e9 << "H" << "";
    QTest::newRow("no channel: cleared, not flagged") << false << "" << -1e9 << "L" << "";
}

void TestProveraPatVred::rangeOverAllBandsFlagsHighAndLow()
{
    QFETCH(bool, zene);
    QFETCH(QString, kanal);
    QFETCH(double, vrednost);
    QFETCH(QString, ulaz);
    QFETCH(QString, izlaz);
    QString flag = ulaz;
    const int sfk = kljuc.value(kanal, 0);
    if (zene)
        ProveraPatVredOpsteZaZene(sfk, flag, vrednost);
    else
        ProveraPatVredOpsteZaMuskarce(sfk, flag, vrednost);
    QCOMPARE(flag, izlaz);
}

// On refusal the value is not checked, only the return.
void TestProveraPatVred::resultIsReadAsANumber_data()
{
    QTest::addColumn<QString>("tekst");
    QTest::addColumn<bool>("jeste");
    QTest::addColumn<double>("vrednost");
    QTest::newRow("integer") << "12" << true << 12.0;
    QTest::newRow("negative decimal") << "-0.25" << true << -0.25;
    QTest::newRow("trailing point") << "5." << true << 5.0;
    QTest::newRow("exponent") << "1E3" << true << 1000.0;
    QTest::newRow("comma") << "5,1" << false << 0.0;
    QTest::newRow("thousands") << "1,000.5" << false << 0.0;
    QTest::newRow("less-than") << "<5" << false << 0.0;
    QTest::newRow("point only") << "." << false << 0.0;
    QTest::newRow("exponent without digits") << "1e" << false << 0.0;
    QTest::newRow("inf") << "inf" << false << 0.0;
    QTest::newRow("nan") << "nan" << false << 0.0;
    QTest::newRow("hex") << "0x10" << false << 0.0;
    QTest::newRow("empty") << "" << false << 0.0;
    // Whitespace around the number is dropped, including non-ASCII spaces such as U+00A0 and
    // U+2003. A non-ASCII digit or letter inside is refused.
    QTest::newRow("tab and line end around") << "\t4.5\r\n" << true << 4.5;
    QTest::newRow("no-break space around") << QStringLiteral("\u00a04.5\u2003") << true << 4.5;
    QTest::newRow("digit beyond ASCII") << QStringLiteral("\u0664") << false << 0.0;
    QTest::newRow("letter beyond ASCII inside") << QStringLiteral("4\u00b75") << false << 0.0;
}

void TestProveraPatVred::resultIsReadAsANumber()
{
    QFETCH(QString, tekst);
    QFETCH(bool, jeste);
    QFETCH(double, vrednost);
    // The -123 sentinel shows whether an accepted result was actually written.
    double v = -123;
    QCOMPARE(ProcitajBroj(tekst, v), jeste);
    if (jeste)
        QCOMPARE(v, vrednost);
    // The bytes as the database holds them: the same answer, or none beyond ASCII.
    const QByteArray utf8 = tekst.toUtf8();
    double b = -123;
    // The byte overload returns no answer at all when any byte is 0x80 or above. For pure ASCII it
    // must agree with the QString overload.
    const std::optional<bool> izBajtova = ProcitajBroj(std::string_view(utf8.constData(), size_t(utf8.size())), b);
    bool ascii = true;
    for (const char c : utf8)
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    QCOMPARE(izBajtova.has_value(), ascii);
    if (izBajtova) {
        QCOMPARE(*izBajtova, jeste);
        if (jeste)
            QCOMPARE(b, vrednost);
    }
}

void TestProveraPatVred::numberIsTheOneQtReads_data()
{
    QTest::addColumn<QString>("tekst");
    // These cover rounding at many digits, subnormals, underflow, overflow, the largest double,
    // integers beyond 2^53, and negative zero.
    for (const char* t : {"+5", "0.1", " 7.25 ", ".5", "-.5e-3", "3.14159265358979323846264338327950288",
                          "2.2250738585072011e-308", "4.9e-324", "1e-400", "1e400", "1.7976931348623157e308",
                          "123456789012345678901234567890", "0.30000000000000004", "9007199254740993", "-0"})
        QTest::newRow(t) << QString::fromLatin1(t);
}

void TestProveraPatVred::numberIsTheOneQtReads()
{
    // The same double to the last bit as QString::toDouble, or refused as it refuses: a
    // flag at a range's edge must not move.
    QFETCH(QString, tekst);
    bool ok = false;
    // Qt is asked after trimming, because ProcitajBroj accepts surrounding blanks.
    const double qt = tekst.trimmed().toDouble(&ok);
    double v = -123;
    const bool jeste = ProcitajBroj(tekst, v);
    // Anything Qt refuses, or reads as infinite, must be refused.
    QCOMPARE(jeste, ok && std::isfinite(qt));
    if (jeste)
        QVERIFY2(std::memcmp(&v, &qt, sizeof v) == 0, qPrintable(QString::number(v, 'g', 17)));
}

void TestProveraPatVred::failedLookupThrowsInsteadOfFlagging()
{
    // A lookup that cannot run is the caller's to handle, not a result within range.
    const QString pogled = jedna("SELECT sql FROM sqlite_master WHERE name = 'qryDani'").toString();
    izvrsi("DROP VIEW qryDani");
    QString flag = "p";
    bool bacena = false;
    try {
        ProveraPatVredZaZeneLiH(1000, 1, "101", "5.2", flag);
    } catch (const Db::Error& e) {
        bacena = true;
        // The error names the step that failed.
        QCOMPARE(e.step(), QStringLiteral("ADOQProveraPatVredZLiH"));
    }
    // The view is recreated before the checks, because a failing QVERIFY returns from the test at
    // once.
    izvrsi(pogled);
    QVERIFY(bacena);
    // The throw leaves the incoming flag as it was.
    QCOMPARE(flag, QStringLiteral("p"));
}

QTEST_GUILESS_MAIN(TestProveraPatVred)
#include "test_provera_pat_vred.moc"
