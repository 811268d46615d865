// The checks of the typed number fields and the reading of the units file.
#include "Cp1250.h"
#include "TestSupport.h"
#include "reference/UProveraUnosa.h"

#include <QFile>
#include <QtTest>

// Checks ProveraUnosa's validators for typed numbers and its units-file reader with data-driven
// slots. CeoBroj accepts signed 32-bit whole numbers in decimal, or in hex after a $, x, X, 0x or
// 0X prefix, with leading blanks but not trailing ones. RealanBroj and Broj must agree on every
// real-number case. The units tests write raw bytes to DatotekaJedinica inside a temporary
// TestFolder, then expect UcitajJedinice to decode UTF-8, UTF-8 with BOM or code page 1250 and to
// return the lines untrimmed.
class TestProveraUnosa : public QObject
{
    Q_OBJECT
private slots:
    void wholeNumberAcceptsDecimalAndHex_data();
    void wholeNumberAcceptsDecimalAndHex();
    void realNumberNeedsThePointAsSeparator_data();
    void realNumberNeedsThePointAsSeparator();
    void unitsFileReadInItsEncoding_data();
    void unitsFileReadInItsEncoding();
    void missingUnitsFileInTheProgramFolder();
};

void TestProveraUnosa::wholeNumberAcceptsDecimalAndHex_data()
{
    QTest::addColumn<QString>("tekst");
    QTest::addColumn<bool>("ok");
    QTest::newRow("7") << "7" << true;
    QTest::newRow("07") << "07" << true;
    QTest::newRow("leading blank") << " 7" << true;
    QTest::newRow("trailing blank") << "7 " << false;
    QTest::newRow("sign +") << "+12" << true;
    QTest::newRow("sign -") << "-12" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("blank only") << "  " << false;
    QTest::newRow("sign only") << "-" << false;
    QTest::newRow("$ hex") << "$1F" << true;
    QTest::newRow("x hex") << "x1f" << true;
    QTest::newRow("X hex") << "XfF" << true;
    QTest::newRow("0x hex") << "0x10" << true;
    QTest::newRow("0X hex") << "0XA" << true;
    QTest::newRow("-$ hex") << "-$10" << true;
    QTest::newRow("prefix without digits") << "$" << false;
    // Hex digits are only accepted after a prefix.
    QTest::newRow("hex digit without prefix") << "1F" << false;
    QTest::newRow("bad hex digit") << "$1G" << false;
    QTest::newRow("real") << "1.5" << false;
    QTest::newRow("decimal comma") << "1,5" << false;
    // The decimal limits are those of a signed 32-bit value: 2147483647 and -2147483648 pass, and
    // one step beyond either is refused.
    QTest::newRow("max") << "2147483647" << true;
    QTest::newRow("max+1") << "2147483648" << false;
    QTest::newRow("min") << "-2147483648" << true;
    QTest::newRow("min-1") << "-2147483649" << false;
    // Hex is held to the same signed range, so $80000000 is refused.
    QTest::newRow("hex max") << "$7FFFFFFF" << true;
    QTest::newRow("hex max+1") << "$80000000" << false;
    QTest::newRow("huge") << "99999999999999999999999" << false;
    QTest::newRow("letters") << "abc" << false;
}

void TestProveraUnosa::wholeNumberAcceptsDecimalAndHex()
{
    QFETCH(QString, tekst);
    QFETCH(bool, ok);
    QCOMPARE(ProveraUnosa::CeoBroj(tekst), ok);
}

void TestProveraUnosa::realNumberNeedsThePointAsSeparator_data()
{
    QTest::addColumn<QString>("tekst");
    QTest::addColumn<bool>("ok");
    QTest::newRow("whole") << "5" << true;
    QTest::newRow("point") << "3.5" << true;
    QTest::newRow("leading blanks") << "  3.5" << true;
    QTest::newRow("trailing blank") << "3.5 " << false;
    QTest::newRow("sign") << "-0.25" << true;
    // Exponent notation is accepted, with or without a sign, but it needs digits after the e.
    QTest::newRow("exponent") << "1.5E3" << true;
    QTest::newRow("exponent sign") << "2e-3" << true;
    QTest::newRow("exponent without digits") << "2e" << false;
    QTest::newRow("decimal comma") << "3,5" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("less than") << "<5" << false;
    QTest::newRow("two points") << "1.2.3" << false;
    // An exponent too large for the value type is refused.
    QTest::newRow("overflow") << "1e999" << false;
    QTest::newRow("thousands") << "1 000" << false;
}

void TestProveraUnosa::realNumberNeedsThePointAsSeparator()
{
    QFETCH(QString, tekst);
    QFETCH(bool, ok);
    QCOMPARE(ProveraUnosa::RealanBroj(tekst), ok);
    // Broj yields a value exactly when RealanBroj accepts the text.
    QCOMPARE(ProveraUnosa::Broj(tekst).has_value(), ok);
}

void TestProveraUnosa::unitsFileReadInItsEncoding_data()
{
    QTest::addColumn<QByteArray>("bajtovi");
    QTest::addColumn<QStringList>("linije");
    QTest::newRow("utf-8") << QByteArray("mmol/L\n\xC2\xB5mol/L\ng/L\n")
                           << QStringList{"mmol/L", QString::fromUtf8("µmol/L"), "g/L"};
    QTest::newRow("utf-8 bom, CR LF") << QByteArray("\xEF\xBB\xBFU/L\r\nmg/dL\r\n")
                                      << QStringList{"U/L", "mg/dL"};
    // These bytes carry no BOM and are not valid UTF-8; they are expected to decode as code page
    // 1250.
    QTest::newRow("code page 1250") << QByteArray("\xB5mol/L\r\n\x9Aolja\r\n")
                                    << QStringList{QString::fromUtf8("µmol/L"), QString::fromUtf8("šolja")};
    // Surrounding blanks and empty lines are kept, and a last line without a newline is still
    // read.
    QTest::newRow("lines taken whole") << QByteArray(" g/L \n\nU/L") << QStringList{" g/L ", "", "U/L"};
}

void TestProveraUnosa::unitsFileReadInItsEncoding()
{
    QFETCH(QByteArray, bajtovi);
    QFETCH(QStringList, linije);
    // While the folder exists, DatotekaJedinica resolves inside it, so the file written here is
    // the one the program would read.
    TestFolder folder;
    QFile f(ProveraUnosa::DatotekaJedinica());
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bajtovi);
    f.close();
    const std::optional<QStringList> procitano = ProveraUnosa::UcitajJedinice(f.fileName());
    QVERIFY(procitano);
    QCOMPARE(*procitano, linije);
}

void TestProveraUnosa::missingUnitsFileInTheProgramFolder()
{
    TestFolder folder;
    // A missing file gives an empty optional, not an empty list.
    QVERIFY(!ProveraUnosa::UcitajJedinice(ProveraUnosa::DatotekaJedinica()));
    // The units file is Jedinice.txt in the program folder, which here is the test folder.
    QCOMPARE(ProveraUnosa::DatotekaJedinica(), folder.file(QStringLiteral("Jedinice.txt")));
}

QTEST_GUILESS_MAIN(TestProveraUnosa)
#include "test_provera_unosa.moc"
