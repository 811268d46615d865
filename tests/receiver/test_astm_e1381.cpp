// The ASTM E1381 low level of the receiver, played as exchanges against the driver alone:
// the analyser's bytes go in, the receiver's answers come out, the clock is the test's.
#include "AstmE1381.h"
#include "DrajverPrijema.h"

#include <QtTest>

using namespace AstmE1381;

namespace {
// Each control code is held as a one-byte array so it can be compared directly with what the
// driver gives to send, or concatenated into an expected answer.
const QByteArray kEnq(1, ENQ), kAck(1, ACK), kNak(1, NAK), kEot(1, EOT);

// One message in six records, each ended by CR; the whole text the receiver hands over for one
// transfer of these frames must equal kPoruka.
const QByteArray H = "H|\\^&|||Analizator^1\r";
const QByteArray P = "P|1||0123456\r";
const QByteArray O = "O|1|12|^12^3|^^^ALL|R\r";
const QByteArray R1 = "R|1|^^^1|5.4|mmol/L|3.9 to 6.1|N||F\r";
const QByteArray R2 = "R|2|^^^2|7.1|mmol/L|2.5 to 6.4|H||F\r";
const QByteArray L = "L|1|N\r";
const QByteArray kPoruka = H + P + O + R1 + R2 + L;

// With last left true the frame ends the record with ETX; with false it ends with ETB and the
// record goes on in the next frame.
QByteArray okvir(int n, const QByteArray& text, bool last = true)
{
    return Okvir(n, text, last);
}

// The same frame with its checksum one off.
QByteArray losOkvir(int n, const QByteArray& text)
{
    // A frame ends with two checksum digits, CR and LF, so size-3 is the second checksum digit; in
    // "...\x03" "04\r\n" the 4 becomes 0, and the receiver must find the sum wrong.
    QByteArray f = okvir(n, text);
    char& digit = f[f.size() - 3];
    digit = digit == '0' ? '1' : '0';
    return f;
}

// One step of an exchange: the analyser sends, the receiver must have answered, the clock
// moves on, the receiver stores what it has, or the receiver wants to send a message.
struct Korak {
    // Salje feeds bytes to the driver, Odgovor checks what it has to send, Sat sets the clock,
    // Sacuvaj reports a delivered message as stored, and Zeli queues a message of the receiver's
    // own.
    enum Vrsta { Salje, Odgovor, Sat, Sacuvaj, Zeli } vrsta;
    QByteArray bajtovi;
    // Used only by Sat, and an absolute clock value rather than a step: sat(30999) after sat(1000)
    // means 29999 ms have passed.
    qint64 ms = 0;
};
using Razmena = QList<Korak>;

Korak salje(const QByteArray& b) { return {Korak::Salje, b, 0}; }
Korak odgovor(const QByteArray& b) { return {Korak::Odgovor, b, 0}; }
Korak sat(qint64 ms) { return {Korak::Sat, {}, ms}; }
Korak sacuvaj() { return {Korak::Sacuvaj, {}, 0}; }
Korak zeli(const QByteArray& b) { return {Korak::Zeli, b, 0}; }

// The frames of kPoruka, numbered from 1, each answered by ACK except the last one, which
// waits for the store.
Razmena poruka(int prvi = 1)
{
    Razmena r;
    int n = prvi;
    const QByteArrayList zapisi{H, P, O, R1, R2, L};
    for (qsizetype i = 0; i < zapisi.size(); ++i) {
        r << salje(okvir(n++, zapisi[i]));
        // The last frame gets no answer yet, because its ACK is held until the test stores the
        // message with a Sacuvaj step.
        r << odgovor(i + 1 < zapisi.size() ? kAck : QByteArray());
    }
    return r;
}
} // namespace

Q_DECLARE_METATYPE(Razmena)

class TestAstmE1381 : public QObject
{
    Q_OBJECT
private slots:
    void checksumIsTheSumAfterStxThroughTheEndMod256()
    {
        // "1" + "L|1|N\r" + ETX: 49+76+124+49+124+78+13+3 = 516 = 0x204.
        QCOMPARE(Checksum(QByteArray("1L|1|N\r") + ETX), QByteArray("04"));
        // A whole frame is STX, the frame number, the text, ETX, the two checksum digits and CR
        // LF.
        QCOMPARE(okvir(1, L), QByteArray("\x02" "1L|1|N\r\x03" "04\r\n"));
        // Frame numbers wrap after 7; a long record goes on in ETB frames.
        const QByteArrayList f = Okviri(QByteArray(500, 'x') + '\r' + L, 240);
        QCOMPARE(f.size(), 4);
        QCOMPARE(f[0].at(f[0].size() - 5), ETB);
        QCOMPARE(f[2].at(f[2].size() - 5), ETX);
        QCOMPARE(f[3].mid(0, 2), QByteArray("\x02" "4"));
    }

    void exchanges_data()
    {
        QTest::addColumn<Razmena>("razmena");
        QTest::addColumn<QByteArrayList>("sacuvane");

        // The completed message is handed over on the last frame, but its ACK comes only after the
        // store; after EOT the receiver sends nothing.
        QTest::newRow("normal: stored, then the last frame answered")
            << (Razmena{salje(kEnq), odgovor(kAck)} + poruka() + Razmena{sacuvaj(), odgovor(kAck), salje(kEot), odgovor({})})
            << QByteArrayList{kPoruka};

        // A frame with a bad checksum is NAKed and taken when sent again under the same number;
        // this holds for the last frame too, which then waits for the store.
        QTest::newRow("checksum error: NAK, the frame again, taken once")
            << Razmena{salje(kEnq), odgovor(kAck), salje(okvir(1, H)), odgovor(kAck), salje(losOkvir(2, P)), odgovor(kNak),
                       salje(okvir(2, P)), odgovor(kAck), salje(okvir(3, O)), odgovor(kAck), salje(okvir(4, R1)),
                       odgovor(kAck), salje(okvir(5, R2)), odgovor(kAck), salje(losOkvir(6, L)), odgovor(kNak),
                       salje(okvir(6, L)), odgovor({}), sacuvaj(), odgovor(kAck), salje(kEot)}
            << QByteArrayList{kPoruka};

        // The receiver sets no limit on repeats: six bad sendings of frame 2 each get a NAK, and
        // the seventh, correct one is ACKed.
        Razmena sestPuta{salje(kEnq), odgovor(kAck), salje(okvir(1, H)), odgovor(kAck)};
        for (int i = 0; i < 6; ++i)
            sestPuta << salje(losOkvir(2, P)) << odgovor(kNak);
        sestPuta << salje(okvir(2, P)) << odgovor(kAck) << salje(okvir(3, O)) << odgovor(kAck) << salje(okvir(4, R1))
                 << odgovor(kAck) << salje(okvir(5, R2)) << odgovor(kAck) << salje(okvir(6, L)) << odgovor({})
                 << sacuvaj() << odgovor(kAck) << salje(kEot);
        QTest::newRow("NAK six times, the seventh sending taken") << sestPuta << QByteArrayList{kPoruka};

        // Frame 6 sent again after its ACK was lost is ACKed once more but not delivered a second
        // time, since only one message is expected.
        QTest::newRow("the last frame again after a lost ACK: answered, not stored twice")
            << (Razmena{salje(kEnq), odgovor(kAck)} + poruka() +
                Razmena{sacuvaj(), odgovor(kAck), salje(okvir(6, L)), odgovor(kAck), salje(kEot), odgovor({})})
            << QByteArrayList{kPoruka};

        // Frame 3 right after frame 1 is NAKed, and nothing is delivered because the message never
        // reaches its L record.
        QTest::newRow("wrong frame number: NAK")
            << Razmena{salje(kEnq), odgovor(kAck), salje(okvir(1, H)), odgovor(kAck), salje(okvir(3, P)), odgovor(kNak),
                       salje(kEot)}
            << QByteArrayList{};

        // The 306-byte record goes out as 120, 120 and 66 bytes; the first two frames end in ETB,
        // and the receiver must join them into one record.
        const QByteArray dugo = "C|1|I|" + QByteArray(300, 'k') + "|G\r";
        QTest::newRow("ETB continuation: one record over three frames")
            << Razmena{salje(kEnq), odgovor(kAck), salje(okvir(1, H)), odgovor(kAck), salje(okvir(2, dugo.left(120), false)),
                       odgovor(kAck), salje(okvir(3, dugo.mid(120, 120), false)), odgovor(kAck),
                       salje(okvir(4, dugo.mid(240))), odgovor(kAck), salje(okvir(5, L)), odgovor({}), sacuvaj(),
                       odgovor(kAck), salje(kEot)}
            << QByteArrayList{H + dugo + L};

        // After frame 7 the analyser goes on with 0 and then 1, and the receiver must accept both
        // numbers as next in line.
        QTest::newRow("frame numbers wrap from 7 to 0")
            << Razmena{salje(kEnq), odgovor(kAck), salje(okvir(1, H)), odgovor(kAck), salje(okvir(2, P)), odgovor(kAck),
                       salje(okvir(3, O)), odgovor(kAck), salje(okvir(4, R1)), odgovor(kAck), salje(okvir(5, R2)),
                       odgovor(kAck), salje(okvir(6, R1)), odgovor(kAck), salje(okvir(7, R2)), odgovor(kAck),
                       salje(okvir(0, R1)), odgovor(kAck), salje(okvir(1, L)), odgovor({}), sacuvaj(), odgovor(kAck)}
            << QByteArrayList{H + P + O + R1 + R2 + R1 + R2 + R1 + L};

        // The second message follows in the same transfer, with no new ENQ and with frame numbers
        // going on from 7; each message waits for its own store before its last frame is ACKed.
        QTest::newRow("two messages in one transfer, each stored before its last ACK")
            << (Razmena{salje(kEnq), odgovor(kAck)} + poruka() + Razmena{sacuvaj(), odgovor(kAck)} + poruka(7) +
                Razmena{sacuvaj(), odgovor(kAck), salje(kEot)})
            << QByteArrayList{kPoruka, kPoruka};

        // After EOT the transfer is over, so a frame that follows without an ENQ gets no answer.
        QTest::newRow("EOT without a message")
            << Razmena{salje(kEnq), odgovor(kAck), salje(kEot), odgovor({}), salje(okvir(1, H)), odgovor({})}
            << QByteArrayList{};

        // The partial message cut off by EOT is dropped; the next ENQ is ACKed and only the whole
        // message from that transfer is delivered.
        QTest::newRow("EOT before the L record: nothing stored, the next transfer taken")
            << (Razmena{salje(kEnq), odgovor(kAck), salje(okvir(1, H)), odgovor(kAck), salje(okvir(2, P)), odgovor(kAck),
                        salje(kEot), odgovor({}), salje(kEnq), odgovor(kAck)} +
                poruka() + Razmena{sacuvaj(), odgovor(kAck)})
            << QByteArrayList{kPoruka};

        QTest::newRow("frames without ENQ are not answered")
            << Razmena{salje(okvir(1, H)), odgovor({}), salje(okvir(2, L)), odgovor({})} << QByteArrayList{};

        // Frame 2 comes 29999 ms after frame 1 and is ACKed; frame 3 comes 30001 ms after frame 2,
        // when the transfer has already ended, so it is ignored and a new ENQ is ACKed.
        QTest::newRow("timeout: 30 s without a frame ends the transfer, nothing stored")
            << Razmena{sat(1000), salje(kEnq), odgovor(kAck), salje(okvir(1, H)), odgovor(kAck), sat(30999),
                       salje(okvir(2, P)), odgovor(kAck), sat(61000), salje(okvir(3, L)), odgovor({}), salje(kEnq),
                       odgovor(kAck)}
            << QByteArrayList{};

        // The receiver's ENQ meets the analyser's ENQ: the receiver does not answer, the
        // analyser's repeated ENQ is ACKed, and the receiver's own message starts only at 20000
        // ms, not at 19999, then goes frame by frame on each ACK and ends with EOT.
        QTest::newRow("contention: the receiver yields its ENQ and takes the analyser's message")
            << (Razmena{zeli("H|\\^&\rL|1\r"), odgovor(kEnq), salje(kEnq), odgovor({}), sat(1000), salje(kEnq),
                        odgovor(kAck)} +
                poruka() + Razmena{sacuvaj(), odgovor(kAck), salje(kEot), sat(19999), odgovor({}), sat(20000),
                                   odgovor(kEnq), salje(kAck), odgovor(okvir(1, "H|\\^&\r")), salje(kAck),
                                   odgovor(okvir(2, "L|1\r")), salje(kAck), odgovor(kEot)})
            << QByteArrayList{kPoruka};

        // With its own ENQ unanswered, the receiver stays silent up to 14999 ms and sends EOT at
        // 15000.
        QTest::newRow("a message the analyser did not answer in 15 s is ended by EOT")
            << Razmena{zeli("H|\\^&\rL|1\r"), odgovor(kEnq), sat(14999), odgovor({}), sat(15000), odgovor(kEot)}
            << QByteArrayList{};
    }

    void exchanges()
    {
        QFETCH(Razmena, razmena);
        QFETCH(QByteArrayList, sacuvane);

        TAstmPrijem drajver;
        qint64 sada = 0;
        QByteArray izlaz;
        QByteArrayList primljene;
        int cekaju = 0;
        // cekaju counts delivered messages not yet stored: a Salje step adds what Primljeno
        // returns, and a Sacuvaj step must find one waiting and takes it off.
        for (qsizetype i = 0; i < razmena.size(); ++i) {
            const Korak& k = razmena[i];
            const QByteArray gde = "step " + QByteArray::number(i + 1);
            switch (k.vrsta) {
            case Korak::Salje: {
                const QByteArrayList nove = drajver.Primljeno(k.bajtovi, sada);
                primljene += nove;
                cekaju += int(nove.size());
                break;
            }
            case Korak::Sat:
                sada = k.ms;
                drajver.Vreme(sada);
                break;
            case Korak::Sacuvaj:
                QVERIFY2(cekaju > 0, gde.constData());
                --cekaju;
                // Bytes released by the store, such as a held ACK, are kept in izlaz and checked
                // together with ZaSlanje at the next Odgovor step.
                izlaz += drajver.Sacuvano(sada);
                break;
            case Korak::Zeli:
                QVERIFY(drajver.Posalji(k.bajtovi, sada));
                break;
            case Korak::Odgovor:
                izlaz += drajver.ZaSlanje();
                // An empty expected answer means the driver must have nothing at all to send at
                // that point.
                QVERIFY2(izlaz == k.bajtovi, (gde + " answered " + izlaz.toHex(' ') + ", not " + k.bajtovi.toHex(' ')).constData());
                izlaz.clear();
                break;
            }
            // The receiver wants the clock no later than it asks for.
            QVERIFY(drajver.Rok() < 0 || drajver.Rok() >= sada || k.vrsta == Korak::Salje);
        }
        // Every message delivered must match the expected list in order and number, and each must
        // have been stored.
        QCOMPARE(primljene, sacuvane);
        QCOMPARE(cekaju, 0);
    }

    void senderGivesUpAfterSixRepeatsAndTriesTheMessageAgain()
    {
        // The same protocol seen from the sending side: in the instrument role it opens with ENQ
        // and sends frames on each ACK.
        Veza instrument(Veza::Uloga::Instrument);
        instrument.Posalji(H + L, 0);
        QCOMPARE(instrument.UzmiZaSlanje(), kEnq);
        instrument.Primi(kAck, 10);
        const QByteArray prvi = okvir(1, H);
        QCOMPARE(instrument.UzmiZaSlanje(), prvi);
        // Each of six NAKs brings back the same frame 1.
        for (int i = 0; i < 6; ++i) {
            instrument.Primi(kNak, 20 + i);
            QCOMPARE(instrument.UzmiZaSlanje(), prvi);
        }
        // The seventh NAK makes it give up: it sends EOT and reports the message as cut off.
        instrument.Primi(kNak, 30);
        QCOMPARE(instrument.UzmiZaSlanje(), kEot);
        QVERIFY(instrument.UzmiDogadjaje().contains(Veza::Dogadjaj::PorukaPrekinuta));
        // Not lost: after the wait it asks for the line again.
        QCOMPARE(instrument.ZaSlanje(), 1);
        instrument.Vreme(30 + 9999);
        QCOMPARE(instrument.UzmiZaSlanje(), QByteArray());
        instrument.Vreme(30 + 10000);
        QCOMPARE(instrument.UzmiZaSlanje(), kEnq);
    }
};

QTEST_GUILESS_MAIN(TestAstmE1381)
#include "test_astm_e1381.moc"
