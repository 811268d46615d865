// The received-text accumulator: token translation, end-code detection, payload framing.
#include "ProgramFolder.h"
#include "TestSupport.h"
#include "UObradaPrimljenogKoda.h"

#include <QFile>
#include <QtTest>

namespace {
// Each int is truncated to one char, so values above 127, such as 183, go in as single raw bytes.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(static_cast<char>(v));
    return out;
}

// Writes the token line followed by CR LF as EndOfDataCode.txt, the form a laboratory would leave
// the file in.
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
    void invalidEndCodeGivesDialogAndDefault_data();
    void invalidEndCodeGivesDialogAndDefault();
    void completeTextsAreTakenOneByOne_data();
    void completeTextsAreTakenOneByOne();
    void textCutIntoMessages_data();
    void textCutIntoMessages();
    void accumulatorIsBounded_data();
    void accumulatorIsBounded();
};

// Bracketed tokens match in either case, unknown ones vanish, CKSH and CKSL decode to the fixed
// characters '3' and 'E', BCC to '=', and byte 183 becomes a space.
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
    // The second '[' comes before any ']', so no token is closed and all seven bytes pass
    // unchanged.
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
    // The reverse mapping hits every occurrence, even inside a number: in "13.5" the '3' becomes
    // [CKSH] and the '1', '.' and '5' stay as they are.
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

// A text is complete when the tail of Received equals the decoded end code byte for byte; with
// [CKSH][CKSL] the code ends in the fixed '3','E', so a real checksum such as '4','F' never
// matches.
void TestTokens::endsWithEndCode_data()
{
    QTest::addColumn<QByteArray>("endCodeLine");
    QTest::addColumn<QByteArray>("received");
    QTest::addColumn<bool>("complete");
    QTest::newRow("complete") << QByteArray("[ETX][CR][LF]") << bytes({2, '1', 3, 13, 10}) << true;
    QTest::newRow("missing LF") << QByteArray("[ETX][CR][LF]") << bytes({2, '1', 3, 13}) << false;
    QTest::newRow("shorter than code") << QByteArray("[ETX][CR][LF]") << bytes({13, 10}) << false;
    QTest::newRow("empty received") << QByteArray("[ETX]") << QByteArray() << false;
    // An empty code is what Zelvan runs with when the file is missing.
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
    // An empty endCodeLine also lands in the file, where it is invalid and raises a warning when
    // the object is built; ScriptedDialogs takes it, and the assignment below then sets the row's
    // code.
    ScriptedDialogs dialogs;
    TObradaPrimljenogKoda acc;
    acc.EndCode = TObradaPrimljenogKoda::TokensToText(endCodeLine);
    acc.Received = received;
    QCOMPARE(acc.EndsWithEndCode(), complete);
}

// A message counts only if it starts with STX and ends with ETX CR LF; the payload is what lies
// between STX and ETX, so framing alone gives ok with an empty payload.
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
    // ExtractPayload reads DisplayText, which holds the token form, so the raw message is encoded
    // first.
    acc.DisplayText = TObradaPrimljenogKoda::TextToTokens(message);
    // Starting from the opposite of the expected value makes a call that leaves the flag untouched
    // fail the comparison.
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
    // 254 bytes in all; '3', 'E' and '=' go through [CKSH], [CKSL] and [BCC] and must come back as
    // themselves.
    for (int b = 0; b < 256; ++b)
        if (b != '[' && b != 183)
            all.append(static_cast<char>(b));
    const QByteArray back =
        TObradaPrimljenogKoda::TokensToText(TObradaPrimljenogKoda::TextToTokens(all));
    QCOMPARE(back, all);
}

// With no file, Zelvan runs with an empty code, shows one warning with the full path and creates
// nothing, while Velmar silently writes "[ETX]\r\n" and uses byte 3. The Zelvan block has its own
// scope, so its ScriptedDialogs is gone before the second one starts counting.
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

// Any content that is not only known bracketed tokens, blanks and line ends around them allowed,
// falls back to [ETX]. The dialog quotes the content without its line end, shown as printable
// text.
void TestTokens::invalidEndCodeGivesDialogAndDefault_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QByteArray>("endCode");
    QTest::addColumn<QString>("shown");
    QTest::newRow("unclosed bracket") << QByteArray("[ETX][CR\r\n") << false << bytes({3}) << "[ETX][CR";
    QTest::newRow("lone bracket") << QByteArray("[\r\n") << false << bytes({3}) << "[";
    QTest::newRow("unknown token") << QByteArray("[ETX][XYZ]\r\n") << false << bytes({3}) << "[ETX][XYZ]";
    QTest::newRow("only unknown tokens") << QByteArray("[EOT]\r\n") << false << bytes({3}) << "[EOT]";
    QTest::newRow("empty line") << QByteArray("\r\n") << false << bytes({3}) << "";
    QTest::newRow("lower case is valid") << QByteArray("[etx][cr][lf]\r\n") << true << bytes({3, 13, 10}) << "";
    QTest::newRow("check characters") << QByteArray("[ETX][CKSH][CKSL][CR]\r\n") << true << bytes({3, '3', 'E', 13})
                                      << "";
    // Blanks around the code are how an editor or a person leaves the file, not part of it.
    QTest::newRow("trailing blank") << QByteArray("[ETX][CR][LF] \r\n") << true << bytes({3, 13, 10}) << "";
    QTest::newRow("blanks, tab, no line end") << QByteArray(" \t[ETX] \t") << true << bytes({3}) << "";
    QTest::newRow("empty lines before") << QByteArray("\r\n\r\n[ETX][CR]\r\n") << true << bytes({3, 13}) << "";
    // A literal is never what the analyser sends: the intake would wait for ever.
    QTest::newRow("literals are refused") << QByteArray("A[STX]B\r\n") << false << bytes({3}) << "A[STX]B";
    QTest::newRow("ETX without brackets") << QByteArray("ETX\r\n") << false << bytes({3}) << "ETX";
    QTest::newRow("angle brackets") << QByteArray("<ETX>\r\n") << false << bytes({3}) << "<ETX>";
    QTest::newRow("blank inside") << QByteArray("[ETX] [CR]\r\n") << false << bytes({3}) << "[ETX] [CR]";
    // The explicit length 10 keeps the embedded \x00 from ending the literal; each of the five
    // bytes outside the printable range appears as '?'.
    QTest::newRow("binary") << QByteArray("\x01\xfe[ETX]\x00\x7f\x1b", 10) << false << bytes({3}) << "??[ETX]???";
    QTest::newRow("long junk is cut")
        << QByteArray(200, 'x') + "\r\n" << false << bytes({3}) << QString(32, u'x') + QStringLiteral("…");
}

void TestTokens::invalidEndCodeGivesDialogAndDefault()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, valid);
    QFETCH(QByteArray, endCode);
    QFETCH(QString, shown);
    TestFolder folder;
    {
        QFile f(folder.file("EndOfDataCode.txt"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    for (const auto variant : {TObradaPrimljenogKoda::Variant::Zelvan, TObradaPrimljenogKoda::Variant::Velmar}) {
        // The flag is static, so it is reset before each variant; two objects are then built and
        // the dialog count must still be one.
        TObradaPrimljenogKoda::NeispravanKodPrijavljen = false;
        ScriptedDialogs dialogs;
        TObradaPrimljenogKoda first(variant);
        TObradaPrimljenogKoda second(variant);
        QCOMPARE(first.EndCode, endCode);
        QCOMPARE(second.EndCode, endCode);
        if (valid) {
            QVERIFY(dialogs.shown.isEmpty());
            continue;
        }
        // Once per program, naming the file, a printable excerpt of what it holds and the code used.
        QCOMPARE(dialogs.shown.size(), 1);
        QCOMPARE(dialogs.shown[0].kind, mtWarning);
        QCOMPARE(dialogs.shown[0].text, "Datoteka " + folder.file("EndOfDataCode.txt") +
                                            " ne sadrži ispravan kod kraja podataka (\"" + shown +
                                            "\")! Koristi se [ETX].");
    }
    // The file itself is left as the laboratory wrote it.
    QFile f(folder.file("EndOfDataCode.txt"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), content);
}

// Complete texts are taken from the front of Received in order, and an unfinished tail stays.
// Bytes before STX stay with the text they precede, and an empty code takes the whole buffer as
// one text.
void TestTokens::completeTextsAreTakenOneByOne_data()
{
    QTest::addColumn<QByteArray>("endCode");
    QTest::addColumn<QByteArray>("received");
    QTest::addColumn<QByteArrayList>("texts");
    QTest::addColumn<QByteArray>("left");
    const QByteArray m1 = bytes({2, ':', '1', 3, 13, 10});
    const QByteArray m2 = bytes({2, ':', '2', 3, 13, 10});
    const QByteArray code = bytes({3, 13, 10});
    QTest::newRow("one") << code << m1 << QByteArrayList{m1} << QByteArray();
    QTest::newRow("two in one read") << code << m1 + m2 << QByteArrayList{m1, m2} << QByteArray();
    QTest::newRow("two and a start") << code << m1 + m2 + "\x02:3" << QByteArrayList{m1, m2} << QByteArray("\x02:3");
    QTest::newRow("none complete") << code << QByteArray("\x02:1\x03\r") << QByteArrayList{} << QByteArray("\x02:1\x03\r");
    QTest::newRow("noise stays with its message") << code << "xy" + m1 << QByteArrayList{"xy" + m1} << QByteArray();
    QTest::newRow("empty code: all of it") << QByteArray() << QByteArray("abc") << QByteArrayList{"abc"} << QByteArray();
}

void TestTokens::completeTextsAreTakenOneByOne()
{
    QFETCH(QByteArray, endCode);
    QFETCH(QByteArray, received);
    QFETCH(QByteArrayList, texts);
    QFETCH(QByteArray, left);
    TestFolder folder;
    writeEndCode(folder, "[ETX][CR][LF]");
    TObradaPrimljenogKoda kod(TObradaPrimljenogKoda::Variant::Zelvan);
    // The constructor reads the file's [ETX][CR][LF]; the row's code replaces it afterwards, so
    // the empty-code case needs no empty file and no dialog.
    kod.EndCode = endCode;
    kod.Received = received;
    QCOMPARE(kod.UzmiZavrsene(), texts);
    QCOMPARE(kod.Received, left);
}

// Unlike UzmiZavrsene, text is cut at each STX: a piece ending with the code is a message, and
// anything before a start, or a started piece with no code before the next STX, goes to the
// skipped bytes. m2.left(3) is STX ':' 'A', and the STX of m1 that follows discards it.
void TestTokens::textCutIntoMessages_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArrayList>("messages");
    QTest::addColumn<QByteArray>("skipped");
    const QByteArray m1 = bytes({2, ':', 'N', ' ', '5', 3, 13, 10});
    const QByteArray m2 = bytes({2, ':', 'A', 3, 13, 10});
    QTest::newRow("one message") << m1 << QByteArrayList{m1} << QByteArray();
    QTest::newRow("two messages") << m1 + m2 << QByteArrayList{m1, m2} << QByteArray();
    QTest::newRow("noise before the start byte") << "\r\n\x15noise" + m1 << QByteArrayList{m1} << QByteArray("\r\n\x15noise");
    // A line drop: the cut message's start is glued to the next message.
    QTest::newRow("fragment of a cut message") << m2.left(3) + m1 << QByteArrayList{m1} << m2.left(3);
    QTest::newRow("no start byte at all") << bytes({'x', 3, 13, 10}) << QByteArrayList{} << bytes({'x', 3, 13, 10});
    QTest::newRow("fragment between two messages") << m1 + "\x02:Q" + m2 << QByteArrayList{m1, m2} << QByteArray("\x02:Q");
    QTest::newRow("a tail without end code") << m1 + "\x02:Q" << QByteArrayList{m1} << QByteArray("\x02:Q");
}

void TestTokens::textCutIntoMessages()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArrayList, messages);
    QFETCH(QByteArray, skipped);
    QByteArray odbaceno;
    // The end code ETX CR LF is passed in directly, so no file or object is involved.
    QCOMPARE(TObradaPrimljenogKoda::Poruke(text, bytes({3, 13, 10}), odbaceno), messages);
    QCOMPARE(odbaceno, skipped);
}

// Ogranici returns the bytes it drops from Received. Noise with no STX is kept up to
// kNajviseBezStarta bytes, and one more drops all of it. A started message may grow to longest = 1
// + 43 + 9990 + 3 = 10037 bytes.
void TestTokens::accumulatorIsBounded_data()
{
    QTest::addColumn<QByteArray>("received");
    QTest::addColumn<qsizetype>("dropped");
    QTest::addColumn<QByteArray>("kept");
    const qsizetype longest = 1 + 43 + 9990 + 3;
    const QByteArray noise(TObradaPrimljenogKoda::kNajviseBezStarta + 1, 'x');
    // chopped(1) leaves exactly kNajviseBezStarta bytes, the most noise that is kept.
    QTest::newRow("noise up to the bound is kept") << noise.chopped(1) << qsizetype(0) << noise.chopped(1);
    QTest::newRow("noise over the bound is dropped") << noise << noise.size() << QByteArray();
    QTest::newRow("noise dropped, a started message kept")
        << noise + "\x02:N" << noise.size() << QByteArray("\x02:N");
    QTest::newRow("the longest message can still come")
        << "\x02" + QByteArray(longest - 1, '1') << qsizetype(0) << "\x02" + QByteArray(longest - 1, '1');
    // STX plus 10037 bytes is 10038, one over the bound, so the whole start is dropped: longest +
    // 1 bytes.
    QTest::newRow("longer than any message") << "\x02" + QByteArray(longest, '1') << longest + 1 << QByteArray();
}

void TestTokens::accumulatorIsBounded()
{
    QFETCH(QByteArray, received);
    QFETCH(qsizetype, dropped);
    QFETCH(QByteArray, kept);
    TestFolder folder;
    writeEndCode(folder, "[ETX][CR][LF]");
    TObradaPrimljenogKoda kod(TObradaPrimljenogKoda::Variant::Velmar);
    kod.Received = received;
    QCOMPARE(kod.Ogranici().size(), dropped);
    QCOMPARE(kod.Received, kept);
}

QTEST_GUILESS_MAIN(TestTokens)
#include "test_tokens.moc"
