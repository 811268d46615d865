#pragma once
// The ASTM E1381 (LIS1-A) low level of one serial line: establishment (ENQ/ACK), numbered
// frames with checksums, ETB continuation, ACK/NAK with retransmission, contention,
// timeouts and EOT. Both ends use it: the receiver as the computer system, analyser-sim as
// the instrument. No port and no clock of its own: bytes come in through Primi, go out
// through UzmiZaSlanje, and time is the caller's milliseconds, so every exchange can be
// played without waiting.
#include <QByteArray>
#include <QByteArrayList>
#include <QList>

#include <deque>

namespace AstmE1381 {

inline constexpr char STX = 0x02, ETX = 0x03, EOT = 0x04, ENQ = 0x05, ACK = 0x06, LF = 0x0a, CR = 0x0d,
                      NAK = 0x15, ETB = 0x17;
// Text of one frame at most (a frame is then 247 characters).
inline constexpr int kNajviseTeksta = 240;
// A frame is sent this many times more after a NAK before the sender gives up.
inline constexpr int kPonavljanja = 6;

// Two hexadecimal digits (capitals) of the sum, mod 256, of `bytes`: the frame number
// through ETB or ETX.
QByteArray Checksum(const QByteArray& bytes);
// STX, frame number, text, ETB (more follows) or ETX, checksum, CR LF.
QByteArray Okvir(int broj, const QByteArray& tekst, bool poslednji);
// A message of records (each ended by CR) as frames numbered from 1: each record starts a
// frame; a record longer than `najviseTeksta` goes on in ETB frames.
QByteArrayList Okviri(const QByteArray& poruka, int najviseTeksta = kNajviseTeksta);

struct Vremena {
    int odgovorMs = 15000;     // a sender waits this long for the answer to ENQ or a frame
    int prijemMs = 30000;      // a receiver waits this long for the next frame or EOT
    int posleNakMs = 10000;    // after a NAK to ENQ, before the next ENQ
    int sudarInstrumentMs = 1000; // contention: the instrument sends ENQ again after this
    int sudarRacunarMs = 20000;   // contention: the computer system waits this long first
    int posleOdustajanjaMs = 10000; // after a message was given up, before it is tried again
};

class Veza
{
public:
    // The computer system yields in a contention; the instrument insists.
    enum class Uloga { Racunar, Instrument };
    enum class Stanje { Neutralno, Prijem, CekaUpis, CekaOdgovorNaEnq, CekaOdgovorNaOkvir };

    // What happened, for a log or a report.
    enum class Dogadjaj {
        PorukaPrimljena,  // a message through its L record, waiting to be stored
        OkvirOdbijen,     // a frame with a bad checksum, frame number or layout: NAK
        OkvirPonovljen,   // a frame already taken came again: ACK, not taken twice
        PorukaOdbacena,   // EOT or a timeout ended a message before its L record
        IstekPrijema,     // no frame or EOT in time
        Sudar,            // both ends sent ENQ
        NakPrimljen,      // our frame was refused (or its answer garbled): sent again
        PorukaPoslata,    // every frame of our message was acknowledged
        PorukaPrekinuta,  // our message was given up (timeout, or NAK after 6 repeats); tried again later
        EnqOdbijen        // the other end answered our ENQ with NAK
    };

    explicit Veza(Uloga uloga, Vremena vremena = {});
    // Text per frame at most for the messages this end sends.
    void PostaviNajviseTeksta(int n) { najviseTeksta = n; }

    // Bytes from the line at `sadaMs`.
    void Primi(const QByteArray& bytes, qint64 sadaMs);
    // The clock went on: timeouts and waits that ran out take effect.
    void Vreme(qint64 sadaMs);
    // The next moment Vreme has something to do; -1 when nothing waits.
    qint64 Rok() const;
    // Bytes to write to the line, taken off.
    QByteArray UzmiZaSlanje();

    // Messages received through their L record (records joined, each ended by CR). The
    // ACK of a message's last frame waits until Sacuvano says it is stored; until then
    // nothing else is taken from the line.
    QByteArrayList UzmiPoruke();
    void Sacuvano(qint64 sadaMs);

    // A message (records, each ended by CR) to send; it goes when the line is free.
    void Posalji(const QByteArray& poruka, qint64 sadaMs);
    // Messages still to send (the one going included).
    qsizetype ZaSlanje() const { return red.size(); }

    QList<Dogadjaj> UzmiDogadjaje();
    Stanje TrenutnoStanje() const { return stanje; }
    // The frame number the next frame must carry (receiving), or the one sent (sending).
    int BrojOkvira() const { return stanje == Stanje::CekaOdgovorNaOkvir ? (indeks + 1) % 8 : ocekivani; }

private:
    void bajt(char c, qint64 sadaMs);
    void okvirStigao(qint64 sadaMs);
    void neutralno(qint64 sadaMs);
    void odbaciPoruku();
    void pokusajSlanje(qint64 sadaMs);
    void posaljiOkvir(qint64 sadaMs);
    void odgovorNaOkvir(char c, qint64 sadaMs);
    void prekini(qint64 sadaMs);

    Uloga uloga;
    Vremena vremena;
    Stanje stanje = Stanje::Neutralno;
    qint64 rok = -1;       // timeout of the current state
    qint64 slanjeOd = 0;   // the next ENQ not before this
    QByteArray izlaz;
    QList<Dogadjaj> dogadjaji;

    // Receiving.
    QByteArray okvir;      // the frame being read, from its STX
    bool uOkviru = false;
    int ocekivani = 1;
    int zadnjiPrimljen = -1;
    QByteArray zapis;      // the record being read (ETB frames)
    QByteArray poruka;     // the records of the message so far
    QByteArrayList gotove; // received through L, not yet taken
    QByteArray zadrzano;   // what came while a message waits to be stored
    bool cekaPotvrdu = false;

    // Sending.
    std::deque<QByteArray> red;
    int najviseTeksta = kNajviseTeksta;
    QByteArrayList okviri;
    qsizetype indeks = 0;
    int ponovljeno = 0;
};

} // namespace AstmE1381
