// The result messages analyser-sim sends: the fixed layout the host decodes.
#include "AnalyserMessage.h"

#include <QtTest>

using namespace AnalyserMessage;

namespace {
// Field at 1-based positions `from` to `to` of the payload.
QByteArray at(const QByteArray& payload, int from, int to)
{
    // mid() counts from 0 and takes a length, so 1-based inclusive positions become start from-1
    // and length to-from+1; for example, at(p, 4, 9) is p.mid(3, 6).
    return payload.mid(from - 1, to - from + 1);
}
} // namespace

class TestAnalyserMessage : public QObject
{
    Q_OBJECT
private slots:
    void headerAndItemsStandWhereTheHostReadsThem()
    {
        Fields f;
        f.function = "D";
        f.sample = "123";
        f.position = "5";
        f.ident = "0123456789ABC";
        f.items = {{"12", "13.5", "H"}, {"7", "100", ""}, {"345", "-0.25", "L"}};
        const QByteArray p = payload(f);

        // With three items the payload is exactly the header plus three fixed-length items, with
        // nothing between or after them.
        QCOMPARE(p.size(), kHeaderLength + 3 * kItemLength);
        QCOMPARE(at(p, 1, 1), QByteArray(":"));
        QCOMPARE(at(p, 2, 3), QByteArray("D "));
        // Numeric header fields are right-aligned and padded with spaces: the sample in six
        // columns here, the position in three, and the item count in three at 41 to 43.
        QCOMPARE(at(p, 4, 9), QByteArray("   123"));
        QCOMPARE(at(p, 10, 12), QByteArray("  5"));
        QCOMPARE(at(p, 13, 25), QByteArray("0123456789ABC"));
        // With only these fields set, positions 26 to 40 come out as spaces.
        QCOMPARE(at(p, 26, 40), QByteArray(15, ' '));
        QCOMPARE(at(p, 41, 43), QByteArray("  3"));
        // Each item is ten bytes: the channel right-aligned in three, the value right-aligned in
        // six, and the alarm in one; an empty alarm leaves a space, as in the second item.
        QCOMPARE(at(p, 44, 53), QByteArray(" 12  13.5H"));
        QCOMPARE(at(p, 54, 63), QByteArray("  7   100 "));
        QCOMPARE(at(p, 64, 73), QByteArray("345 -0.25L"));
    }

    void longValuesAreCutToTheirField()
    {
        Fields f;
        f.ident = "ABCDEFGHIJKLMNOP";
        f.sample = "12345678";
        const QByteArray p = payload(f);
        QCOMPARE(p.size(), kHeaderLength);
        // Too-long values keep their leading characters: the 16-character ident keeps its first
        // 13, and the 8-digit sample keeps its first 6.
        QCOMPARE(at(p, 13, 25), QByteArray("ABCDEFGHIJKLM"));
        QCOMPARE(at(p, 4, 9), QByteArray("123456"));
        // With no items the count field reads 0 and the payload is the header alone.
        QCOMPARE(at(p, 41, 43), QByteArray("  0"));
    }

    void frameIsStxPayloadEndCode()
    {
        Fields f;
        f.ident = "X";
        const QByteArray m = frame(f, "\x03\r\n");
        QCOMPARE(m.front(), '\x02');
        // Dropping the STX at the front and the three-byte end code leaves exactly the payload, so
        // the frame holds nothing else.
        QCOMPARE(m.mid(1, m.size() - 4), payload(f));
        QVERIFY(m.endsWith("\x03\r\n"));
    }

    void generatedIdents_data()
    {
        QTest::addColumn<QByteArray>("ident");
        QTest::addColumn<QByteArray>("prefix");
        QTest::addColumn<bool>("empty");
        QTest::addColumn<QByteArray>("third");
        // With no fixed ident the ident is the prefix plus the message number (P3 for message 3);
        // a fixed ident takes the place of the prefix, and emptyIdent empties it in spite of both.
        QTest::newRow("prefix") << QByteArray() << QByteArray("P") << false << QByteArray("P3");
        QTest::newRow("fixed ident") << QByteArray("12345") << QByteArray("P") << false << QByteArray("12345");
        QTest::newRow("empty ident") << QByteArray("12345") << QByteArray("P") << true << QByteArray();
    }

    void generatedIdents()
    {
        QFETCH(QByteArray, ident);
        QFETCH(QByteArray, prefix);
        QFETCH(bool, empty);
        QFETCH(QByteArray, third);
        Generator g;
        g.ident = ident;
        g.identPrefix = prefix;
        g.emptyIdent = empty;
        QCOMPARE(g.message(3).ident, third);
        // In the payload the ident is left-aligned and space-padded to 13 columns, so an empty
        // ident fills the field with spaces.
        QCOMPARE(at(payload(g.message(3)), 13, 25), third.leftJustified(13, ' '));
    }

    void generatedMessagesDifferAndSayWhatTheyHold()
    {
        Generator g;
        g.items = 2;
        g.function = "A";
        const Fields one = g.message(1);
        const Fields two = g.message(2);
        QCOMPARE(one.items.size(), 2);
        QVERIFY(one.items[0].rezultat != two.items[0].rezultat);
        QVERIFY(one.items[0].rezultat != one.items[1].rezultat);
        QCOMPARE(at(payload(one), 2, 3), QByteArray("A "));
        QByteArrayList items;
        for (const Item& i : one.items)
            items << i.kanal + ':' + i.rezultat + ':' + i.alarm;
        QCOMPARE(sentLine(1, one),
                 "SENT 1 function=A sample=1 ident=ID1 count=2 items=" + items.join(','));
    }
};

QTEST_MAIN(TestAnalyserMessage)
#include "test_analyser_message.moc"
