// A Buffer row that holds an ASTM E1394 message decodes into the same header and items as
// a Hitachi 902 message of the same results, so storage, flags and holding areas treat both
// alike.
#include "AnalyserMessage.h"
#include "TestSupport.h"
#include "intake/UDekodiranje.h"

#include <QtTest>

#include <memory>

namespace {
// ETX followed by CR LF; the Hitachi frame is built with this end code and decoded against it, so
// the frame check passes.
const QByteArray kEndCode("\x03\r\n");

// Writes each item as "kanal:rezultat:alarm", comma-separated in decode order, e.g.
// "12:5.4:,13:140:HH", so two item lists compare as one string.
QString items(const DekodiranaPoruka& d)
{
    QStringList out;
    for (const TResult& r : d.Rezultati)
        out << r.Kanal + QLatin1Char(':') + r.Rezultat + QLatin1Char(':') + r.Alarm;
    return out.join(QLatin1Char(','));
}
} // namespace

class TestDekodiranjeAstm : public QObject
{
    Q_OBJECT
    // The Hitachi decoding reads EndOfDataCode.txt of a program folder: this one, not the build's.
    std::unique_ptr<TestFolder> folder;

private slots:
    // Each run of the class gets its own temporary program folder, released after the last test
    // function.
    void initTestCase() { folder = std::make_unique<TestFolder>(); }
    void cleanupTestCase() { folder.reset(); }

    void sameHeaderAndItemsAsTheHitachiMessage_data()
    {
        QTest::addColumn<QByteArray>("function");
        QTest::addColumn<QByteArray>("ident");
        QTest::addColumn<int>("count");
        QTest::newRow("normal, three results") << QByteArray("N") << QByteArray("0101990715123") << 3;
        QTest::newRow("urgent") << QByteArray("D") << QByteArray("ID7") << 2;
        QTest::newRow("control sample") << QByteArray("F") << QByteArray() << 4;
        // With no ident and no results, both decoders must still take the message.
        QTest::newRow("no ident, no results") << QByteArray("N") << QByteArray() << 0;
        QTest::newRow("twenty results") << QByteArray("A") << QByteArray("P20") << 20;
    }

    void sameHeaderAndItemsAsTheHitachiMessage()
    {
        QFETCH(QByteArray, function);
        QFETCH(QByteArray, ident);
        QFETCH(int, count);
        AnalyserMessage::Generator g;
        g.function = function;
        g.items = count;
        g.ident = ident;
        // An empty ident is asked for explicitly, so the generator leaves the field blank.
        g.emptyIdent = ident.isEmpty();
        // Both encodings come from the same fields, so any difference comes from the decoders.
        const AnalyserMessage::Fields f = g.message(17);

        const DekodiranaPoruka hitachi = Dekodiranje::Dekodiraj(AnalyserMessage::frame(f, kEndCode), kEndCode);
        const DekodiranaPoruka astm = Dekodiranje::DekodirajAstm(AnalyserMessage::astm(f));
        QVERIFY(hitachi.preuzeta());
        QVERIFY(astm.preuzeta());
        QCOMPARE(astm.SampleNo, hitachi.SampleNo);
        QCOMPARE(astm.IdentNo, hitachi.IdentNo);
        // The Hitachi position keeps its padding and the ASTM one has none, so the Hitachi value
        // is trimmed before comparing.
        QCOMPARE(astm.PositionNo, hitachi.PositionNo.trimmed());
        QCOMPARE(astm.ResultCount, hitachi.ResultCount);
        QCOMPARE(items(astm), items(hitachi));
        // The function characters may differ in form; only the priority they give and the control
        // flag must agree.
        QCOMPARE(Dekodiranje::Prioritet(astm.FunctionChr), Dekodiranje::Prioritet(hitachi.FunctionChr));
        QCOMPARE(astm.kontrola(), hitachi.kontrola());
    }

    void messages_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QString>("ident");
        QTest::addColumn<QString>("function");
        QTest::addColumn<QString>("items");

        // The third P field gives the ident, and the channel is the component after ^^^ (13 from
        // ^^^13^2). The C record between results is skipped, flag N leaves an empty alarm, and HH
        // is kept.
        QTest::newRow("laboratory's patient ID, flags, comments between results")
            << QByteArray("H|\\^&\rP|1||LAB42\rO|1|88||^^^ALL|R\rR|1|^^^12|5.4|mmol/L||N\rC|1|I|x|G\r"
                          "R|2|^^^13^2|140|mmol/L||HH\rL|1|N\r")
            << true << QStringLiteral("LAB42") << QStringLiteral("N") << QStringLiteral("12:5.4:,13:140:HH");
        // Priority S reads as function D, the urgent one, where R gives N.
        QTest::newRow("stat priority") << QByteArray("H|\\^&\rP|1|9\rO|1|1||^^^1|S\rR|1|^^^1|1\rL\r") << true
                                       << QStringLiteral("9") << QStringLiteral("D") << QStringLiteral("1:1:");
        // The results of every O record under the header are collected into one message.
        QTest::newRow("results of two orders under one header")
            << QByteArray("H|\\^&\rP|1|9\rO|1|1\rR|1|^^^1|1\rO|2|1\rR|1|^^^2|2\rL\r") << true << QStringLiteral("9")
            << QStringLiteral("N") << QStringLiteral("1:1:,2:2:");
        // Without the closing L record the message is not taken.
        QTest::newRow("without its L record: not taken")
            << QByteArray("H|\\^&\rP|1|9\rO|1|1\rR|1|^^^1|1\r") << false << QString() << QString() << QString();
    }

    void messages()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, taken);
        QFETCH(QString, ident);
        QFETCH(QString, function);
        QFETCH(QString, items);

        const DekodiranaPoruka d = Dekodiranje::DekodirajAstm(text);
        QCOMPARE(d.preuzeta(), taken);
        if (!taken)
            return;
        QCOMPARE(d.IdentNo, ident);
        QCOMPARE(d.FunctionChr, function);
        QCOMPARE(::items(d), items);
        // ResultCount is the number of items actually read.
        QCOMPARE(d.ResultCount, QString::number(d.Rezultati.size()));
    }
};

QTEST_GUILESS_MAIN(TestDekodiranjeAstm)
#include "test_dekodiranje_astm.moc"
