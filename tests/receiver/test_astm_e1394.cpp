// E1394 records as the analyser sends them, decoded: the delimiters the H record declares,
// escape sequences, empty fields, several results and their comments.
#include "AstmE1394.h"

#include <QtTest>

using namespace AstmE1394;

class TestAstmE1394 : public QObject
{
    Q_OBJECT
private slots:
    void messages_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QByteArray>("patient");
        QTest::addColumn<QByteArray>("sample");
        // Per result: "channel|value|units|range|flags", comments joined by ";".
        QTest::addColumn<QByteArrayList>("results");
        QTest::addColumn<QByteArrayList>("comments");

        // The patient id is the fourth field of P, the sample is the third field of O, and the
        // channel is the fourth component of the R record's third field, so ^^^1 gives 1.
        QTest::newRow("fields and several results")
            << QByteArray("H|\\^&|||Analizator^1|||||||P|1\rP|1||0123456||Petrovic^Ana\r"
                          "O|1|12|^12^3|^^^ALL|R\rR|1|^^^1|5.4|mmol/L|3.9 to 6.1|N||F\r"
                          "R|2|^^^2|7.1|mmol/L|2.5 to 6.4|H||F\rL|1|N\r")
            << true << QByteArray("0123456") << QByteArray("12")
            << QByteArrayList{"1|5.4|mmol/L|3.9 to 6.1|N", "2|7.1|mmol/L|2.5 to 6.4|H"} << QByteArrayList{"", ""};

        // The H record declares its own delimiters in order: field, repeat, component and escape,
        // so here ! splits fields and # splits components, and the value 6#2 yields 6.
        QTest::newRow("delimiters from the H record")
            << QByteArray("H!~#$\rP!1!!ID7\rO!1!S9\rR!1!#Glukoza##GLU#2!6#2!mg/dL!!L\rL!1\r") << true
            << QByteArray("ID7") << QByteArray("S9")
            << QByteArrayList{"GLU|6|mg/dL||L"} << QByteArrayList{""};

        // &F&, &S&, &R& and &E& stand for the field, component, repeat and escape delimiters; the
        // expected values show that &X41& leaves nothing and that &H& is dropped from "range".
        QTest::newRow("escape sequences")
            << QByteArray("H|\\^&\rP|1||A&F&B\rO|1|X&S&Y&R&Z&E&\rR|1|^^^7|1&F&2|u&X41&|r&H&ange|N\rL\r") << true
            << QByteArray("A|B") << QByteArray("X^Y\\Z&") << QByteArrayList{"7|1|2|u|range|N"} << QByteArrayList{""};

        // Missing or empty fields come back as empty values, and a plain 5 with no components is
        // taken as the channel.
        QTest::newRow("empty fields and a result without a value")
            << QByteArray("H|\\^&\rP|1\rO|1\rR|1|^^^4||||||\rR|2|5\rL|1|N\r") << true << QByteArray()
            << QByteArray() << QByteArrayList{"4||||", "5||||"} << QByteArrayList{"", ""};

        // The value keeps only its first repeat (2.0); each C record attaches to the R before it,
        // with components joined by a space.
        QTest::newRow("comments on results, the repeat delimiter")
            << QByteArray("H|\\^&\rP|1||9\rO|1|3\rR|1|^^^1|2.0\\3.0|||N\rC|1|I|Hemoliza^blaga|G\r"
                          "C|2|I|Lipemija|G\rR|2|^^^2|4\rL|1|N\r")
            << true << QByteArray("9") << QByteArray("3") << QByteArrayList{"1|2.0|||N", "2|4|||"}
            << QByteArrayList{"Hemoliza blaga;Lipemija", ""};

        // CR LF between records is accepted, and the R record after L is not counted.
        QTest::newRow("CR LF between records, what follows L is no part of it")
            << QByteArray("H|\\^&\r\nP|1||5\r\nO|1|1\r\nR|1|^^^3|1\r\nL|1|N\r\nR|2|^^^9|9\r") << true << QByteArray("5")
            << QByteArray("1") << QByteArrayList{"3|1|||"} << QByteArrayList{""};

        // Without an L record ok is false, but the records before it are still decoded.
        QTest::newRow("no L record: not a whole message")
            << QByteArray("H|\\^&\rP|1||5\rO|1|1\rR|1|^^^3|1\r") << false << QByteArray("5") << QByteArray("1")
            << QByteArrayList{"3|1|||"} << QByteArrayList{""};

        // A text that is not opened by an H record gives nothing at all.
        QTest::newRow("not opened by an H record")
            << QByteArray("\x02:N     1  1ID1\x03\r\n") << false << QByteArray() << QByteArray() << QByteArrayList{}
            << QByteArrayList{};

        QTest::newRow("H record with a letter among its delimiters")
            << QByteArray("H|A^&\rL|1\r") << false << QByteArray() << QByteArray() << QByteArrayList{}
            << QByteArrayList{};
    }

    void messages()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, ok);
        QFETCH(QByteArray, patient);
        QFETCH(QByteArray, sample);
        QFETCH(QByteArrayList, results);
        QFETCH(QByteArrayList, comments);

        const Message m = parse(text);
        QCOMPARE(m.ok, ok);
        QByteArrayList got;
        QByteArrayList gotComments;
        QByteArray gotPatient, gotSample;
        // Only the first patient and its first order provide the ids, while results are gathered
        // over every patient and every order.
        if (!m.patients.isEmpty()) {
            gotPatient = m.patients[0].id();
            if (!m.patients[0].orders.isEmpty())
                gotSample = m.patients[0].orders[0].specimenId;
        }
        for (const Patient& p : m.patients) {
            for (const Order& o : p.orders) {
                for (const Result& r : o.results) {
                    got << r.channel + '|' + r.value + '|' + r.units + '|' + r.referenceRange + '|' + r.abnormalFlags;
                    gotComments << r.comments.join(';');
                }
            }
        }
        QCOMPARE(gotPatient, patient);
        QCOMPARE(gotSample, sample);
        QCOMPARE(got, results);
        QCOMPARE(gotComments, comments);
        // results() must count the same results that the nested lists hold.
        QCOMPARE(m.results(), int(results.size()));
    }

    void escapeAndUnescapeAreInverse_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("plain") << QByteArray("5.4");
        QTest::newRow("every delimiter") << QByteArray("a|b^c\\d&e");
        QTest::newRow("escape alone") << QByteArray("&");
    }

    void escapeAndUnescapeAreInverse()
    {
        QFETCH(QByteArray, value);
        // The default delimiters are the ones checked below; after escaping, none of them may
        // appear in the value, only escape sequences.
        const Delimiters d;
        const QByteArray escaped = escape(value, d);
        QVERIFY(!escaped.contains('|') && !escaped.contains('^') && !escaped.contains('\\'));
        QCOMPARE(unescape(escaped, d), value);
    }
};

QTEST_GUILESS_MAIN(TestAstmE1394)
#include "test_astm_e1394.moc"
