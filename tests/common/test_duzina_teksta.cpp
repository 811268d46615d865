// A text cut to its column's length keeps whole characters: in the cut itself and in the
// edit fields whose length limit would split a character.
#include "DuzinaPolja.h"
#include "DuzinaTeksta.h"

#include <QApplication>
#include <QLineEdit>
#include <QStringDecoder>
#include <QtTest>

namespace {
const QString kEmoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // one character, two UTF-16 units

// What a database driver writes: the UTF-8 must decode without a single error.
bool ispravanUtf8(const QString& s)
{
    // Stateless, so each decode stands alone and hasError reports faults in these bytes only. The
    // comparison with s also fails whenever the UTF-8 form does not decode back to the same UTF-16
    // units, as happens with a lone surrogate.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString nazad = utf8.decode(s.toUtf8());
    return !utf8.hasError() && nazad == s;
}
} // namespace

class TestDuzinaTeksta : public QObject
{
    Q_OBJECT
private slots:
    void cutAtACharacterBoundary_data();
    void cutAtACharacterBoundary();
    void fieldKeepsWholeCharacters_data();
    void fieldKeepsWholeCharacters();
};

void TestDuzinaTeksta::cutAtACharacterBoundary_data()
{
    QTest::addColumn<QString>("tekst");
    QTest::addColumn<int>("duzina");
    QTest::addColumn<QString>("ocekivano");
    QTest::newRow("shorter") << "ID7" << 13 << "ID7";
    QTest::newRow("exact") << "1234567890123" << 13 << "1234567890123";
    QTest::newRow("longer") << "12345678901234" << 13 << "1234567890123";
    // 12 units plus the two-unit pair make 14. A cut at 13 would keep only the pair's high half,
    // so the whole pair goes and 12 units remain.
    QTest::newRow("pair across the edge") << ("123456789012" + kEmoji) << 13 << "123456789012";
    // 11 + 2 = 13 units fit exactly, so the pair stays.
    QTest::newRow("pair just inside") << ("12345678901" + kEmoji) << 13 << ("12345678901" + kEmoji);
    // The limit of 1 falls inside the first pair, so nothing is kept, not even the letters after
    // it.
    QTest::newRow("pair first, edge inside it") << (kEmoji + "ab") << 1 << "";
    // Three pairs are 6 units; a limit of 5 leaves room for two whole pairs, which is 4 units.
    QTest::newRow("pairs only") << (kEmoji + kEmoji + kEmoji) << 5 << (kEmoji + kEmoji);
    // Đ and đ are one UTF-16 unit each, so 8 units are exactly the 8 letters of the first name.
    QTest::newRow("diacritics are one unit") << QString::fromUtf8("Đorđević Šćepan") << 8
                                              << QString::fromUtf8("Đorđević");
    // A lone half is dropped even when the text fits, so 5 units become 4.
    QTest::newRow("lone high surrogate inside") << ("12" + QString(QChar(0xD83D)) + "34") << 13 << "1234";
    QTest::newRow("lone low surrogate at the start") << (QString(QChar(0xDE00)) + "AB") << 13 << "AB";
    QTest::newRow("zero") << "ABC" << 0 << "";
    QTest::newRow("empty") << "" << 13 << "";
}

void TestDuzinaTeksta::cutAtACharacterBoundary()
{
    QFETCH(QString, tekst);
    QFETCH(int, duzina);
    QFETCH(QString, ocekivano);
    const QString skraceno = DuzinaTeksta::skrati(tekst, duzina);
    QCOMPARE(skraceno, ocekivano);
    // The limit counts UTF-16 units, as QString::size does, not characters.
    QVERIFY(skraceno.size() <= duzina);
    QVERIFY(ispravanUtf8(skraceno));
}

void TestDuzinaTeksta::fieldKeepsWholeCharacters_data()
{
    QTest::addColumn<QString>("pre");
    QTest::addColumn<int>("kursor");
    QTest::addColumn<QString>("nalepljeno");
    QTest::addColumn<QString>("ocekivano");
    // A plain cut at 13 would keep half of the pair, so the whole pair is dropped instead.
    QTest::newRow("ident pasted") << "" << 0 << ("123456789012" + kEmoji) << "123456789012";
    // Only one unit is left at position 12, too little for the pair, so the text stays as it was.
    QTest::newRow("typed at the end") << "123456789012" << 12 << kEmoji << "123456789012";
    // 11 units leave room for 2. X takes one of them at the cursor, and the pair would need two
    // more, so it is dropped.
    QTest::newRow("pasted in the middle") << "12345678901" << 5 << ("X" + kEmoji) << "12345X678901";
    QTest::newRow("fits") << "12345678901" << 11 << kEmoji << ("12345678901" + kEmoji);
}

void TestDuzinaTeksta::fieldKeepsWholeCharacters()
{
    QFETCH(QString, pre);
    QFETCH(int, kursor);
    QFETCH(QString, nalepljeno);
    QFETCH(QString, ocekivano);
    QWidget prozor;
    // Owned by prozor and destroyed with it.
    auto* polje = new QLineEdit(&prozor);
    polje->setMaxLength(13);
    // Applied to the parent window after the field and its limit of 13 exist; the rows below
    // expect it to act on that field.
    CeliZnakoviUPoljima(&prozor);
    polje->setText(pre);
    polje->setCursorPosition(kursor);
    // As the user pastes: the field's own limit applies first.
    polje->insert(nalepljeno);
    QCOMPARE(polje->text(), ocekivano);
    QVERIFY(ispravanUtf8(polje->text()));
}

// QTEST_MAIN builds a QApplication, which the QLineEdit needs, unlike the GUI-less tests.
QTEST_MAIN(TestDuzinaTeksta)
#include "test_duzina_teksta.moc"
