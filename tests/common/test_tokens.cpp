// The received-text accumulator: token translation, end-code detection, payload framing.
#include "ProgramFolder.h"
#include "TestSupport.h"
#include "UObradaPrimljenogKoda.h"

#include <QFile>
#include <QtTest>

namespace {
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(static_cast<char>(v));
    return out;
}

void writeEndCode(const TestFolder& folder, const QByteArray& line)
{
    QFile f(folder.file("EndOfDataCode.txt"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(line + "\r\n");
}
} // namespace

class TestTokens : public QObject
{
    Q_OBJECT
private slots:
    void tokensToText_data();
    void tokensToText();
    void textToTokens_data();
    void textToTokens();
    void endsWithEndCode_data();
    void endsWithEndCode();
    void extractPayload_data();
    void extractPayload();
    void tokenRoundTripKeepsEveryOtherByte();
    void missingFileDiffersPerProgram();
};

void TestTokens::tokensToText_data()
{
    QTest::addColumn<QByteArray>("tokens");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("lower case tokens") << QByteArray("[etx][cr][lf]") << bytes({3, 13, 10});
    QTest::newRow("upper case tokens") << QByteArray("[ETX][CR][LF]") << bytes({3, 13, 10});
    QTest::newRow("unknown token dropped") << QByteArray("[ETX][XYZ]") << bytes({3});
    QTest::newRow("literals around a token") << QByteArray("A[STX]B") << bytes({'A', 2, 'B'});
    QTest::newRow("fixed check characters")
        << QByteArray("[ETX][CKSH][CKSL][CR]") << bytes({3, '3', 'E', 13});
    QTest::newRow("bcc is an equals sign") << QByteArray("[ETX][BCC]") << bytes({3, '='});
    QTest::newRow("middle dot becomes space") << bytes({'a', 183, 'b'}) << QByteArray("a b");
    QTest::newRow("unterminated bracket kept") << QByteArray("1[ETX[x") << QByteArray("1[ETX[x");
    QTest::newRow("empty") << QByteArray() << QByteArray();
}

void TestTokens::tokensToText()
{
    QFETCH(QByteArray, tokens);
    QFETCH(QByteArray, text);
    QCOMPARE(TObradaPrimljenogKoda::TokensToText(tokens), text);
}

void TestTokens::textToTokens_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("tokens");
    QTest::newRow("framing and digits")
        << bytes({2, '1', '3', 3, 13, 10}) << QByteArray("[STX]1[CKSH][ETX][CR][LF]");
    QTest::newRow("result 13.5") << QByteArray("13.5") << QByteArray("1[CKSH].5");
    QTest::newRow("E and equals") << QByteArray("E=") << QByteArray("[CKSL][BCC]");
    QTest::newRow("middle dot passes") << bytes({183}) << bytes({183});
}

void TestTokens::textToTokens()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, tokens);
    QCOMPARE(TObradaPrimljenogKoda::TextToTokens(text), tokens);
}

void TestTokens::endsWithEndCode_data()
{
    QTest::addColumn<QByteArray>("endCodeLine");
    QTest::addColumn<QByteArray>("received");
    QTest::addColumn<bool>("complete");
    QTest::newRow("complete") << QByteArray("[ETX][CR][LF]") << bytes({2, '1', 3, 13, 10}) << true;
    QTest::newRow("missing LF") << QByteArray("[ETX][CR][LF]") << bytes({2, '1', 3, 13}) << false;
    QTest::newRow("shorter than code") << QByteArray("[ETX][CR][LF]") << bytes({13, 10}) << false;
    QTest::newRow("empty received") << QByteArray("[ETX]") << QByteArray() << false;
    QTest::newRow("empty code: any chunk") << QByteArray("") << QByteArray("abc") << true;
    QTest::newRow("real checksum differs")
        << QByteArray("[ETX][CKSH][CKSL][CR]") << bytes({2, '1', 3, '4', 'F', 13}) << false;
    QTest::newRow("fixed checksum matches")
        << QByteArray("[ETX][CKSH][CKSL][CR]") << bytes({2, '1', 3, '3', 'E', 13}) << true;
}

void TestTokens::endsWithEndCode()
{
    QFETCH(QByteArray, endCodeLine);
    QFETCH(QByteArray, received);
    QFETCH(bool, complete);
    TestFolder folder;
    writeEndCode(folder, endCodeLine);
    TObradaPrimljenogKoda acc;
    acc.Received = received;
    QCOMPARE(acc.EndsWithEndCode(), complete);
}

void TestTokens::extractPayload_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QByteArray>("payload");
    QTest::newRow("framed") << bytes({2, ':', 'A', 3, 13, 10}) << true << QByteArray(":A");
    QTest::newRow("text before STX") << bytes({'x', 2, ':', 3, 13, 10}) << false << QByteArray();
    QTest::newRow("no end code") << bytes({2, ':', 'A', 3}) << false << QByteArray();
    QTest::newRow("only framing") << bytes({2, 3, 13, 10}) << true << QByteArray();
}

void TestTokens::extractPayload()
{
    QFETCH(QByteArray, message);
    QFETCH(bool, ok);
    QFETCH(QByteArray, payload);
    TestFolder folder;
    writeEndCode(folder, "[ETX][CR][LF]");
    TObradaPrimljenogKoda acc;
    acc.DisplayText = TObradaPrimljenogKoda::TextToTokens(message);
    bool gotOk = !ok;
    QByteArray got;
    acc.ExtractPayload(gotOk, got);
    QCOMPARE(gotOk, ok);
    if (ok)
        QCOMPARE(got, payload);
}

void TestTokens::tokenRoundTripKeepsEveryOtherByte()
{
    // Decoding goes through the token form and back: every byte but '[' and 183 survives.
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        if (b != '[' && b != 183)
            all.append(static_cast<char>(b));
    const QByteArray back =
        TObradaPrimljenogKoda::TokensToText(TObradaPrimljenogKoda::TextToTokens(all));
    QCOMPARE(back, all);
}

void TestTokens::missingFileDiffersPerProgram()
{
    TestFolder folder;
    {
        ScriptedDialogs dialogs;
        TObradaPrimljenogKoda zelvan(TObradaPrimljenogKoda::Variant::Zelvan);
        QVERIFY(zelvan.EndCode.isEmpty());
        QCOMPARE(dialogs.shown.size(), 1);
        QCOMPARE(dialogs.shown[0].text,
                 "Datoteka " + folder.file("EndOfDataCode.txt") + " ne postoji!");
        QCOMPARE(dialogs.shown[0].kind, mtWarning);
        QVERIFY(!QFile::exists(folder.file("EndOfDataCode.txt")));
    }
    ScriptedDialogs dialogs;
    TObradaPrimljenogKoda velmar(TObradaPrimljenogKoda::Variant::Velmar);
    QCOMPARE(velmar.EndCode, bytes({3}));
    QVERIFY(dialogs.shown.isEmpty());
    QFile f(folder.file("EndOfDataCode.txt"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("[ETX]\r\n"));
    // Zelvan started afterwards finds the file Velmar wrote.
    TObradaPrimljenogKoda zelvan(TObradaPrimljenogKoda::Variant::Zelvan);
    QCOMPARE(zelvan.EndCode, bytes({3}));
}

QTEST_GUILESS_MAIN(TestTokens)
#include "test_tokens.moc"
