#include "AstmE1381.h"

#include "AstmE1394.h"

namespace AstmE1381 {

namespace {
// Longer than any frame the standard allows (247): what grows past it is noise, not a frame.
constexpr qsizetype kNajduziOkvir = 1024;
// A message that grows past this without its L record is dropped, not kept without end.
constexpr qsizetype kNajduzaPoruka = 4 * 1024 * 1024;

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}
} // namespace

QByteArray Checksum(const QByteArray& bytes)
{
    unsigned sum = 0;
    for (const char c : bytes)
        sum += static_cast<unsigned char>(c);
    return QByteArray::number(sum % 256, 16).toUpper().rightJustified(2, '0');
}

QByteArray Okvir(int broj, const QByteArray& tekst, bool poslednji)
{
    const QByteArray telo = QByteArray::number(broj % 8) + tekst + (poslednji ? ETX : ETB);
    return STX + telo + Checksum(telo) + CR + LF;
}

QByteArrayList Okviri(const QByteArray& poruka, int najviseTeksta)
{
    najviseTeksta = qMax(1, najviseTeksta);
    QByteArrayList out;
    int broj = 1;
    qsizetype from = 0;
    while (from < poruka.size()) {
        qsizetype end = poruka.indexOf(CR, from);
        end = end < 0 ? poruka.size() : end + 1;
        const QByteArray zapis = poruka.mid(from, end - from);
        from = end;
        for (qsizetype at = 0; at < zapis.size(); at += najviseTeksta) {
            const bool poslednji = at + najviseTeksta >= zapis.size();
            out << Okvir(broj++, zapis.mid(at, najviseTeksta), poslednji);
        }
    }
    return out;
}

Veza::Veza(Uloga uloga, Vremena vremena)
    : uloga(uloga)
    , vremena(vremena)
{
}

void Veza::Primi(const QByteArray& bytes, qint64 sadaMs)
{
    Vreme(sadaMs);
    for (const char c : bytes) {
        if (stanje == Stanje::CekaUpis) {
            zadrzano.append(c);
            continue;
        }
        bajt(c, sadaMs);
    }
}

void Veza::bajt(char c, qint64 sadaMs)
{
    switch (stanje) {
    case Stanje::Neutralno:
        if (c == ENQ) {
            izlaz.append(ACK);
            stanje = Stanje::Prijem;
            ocekivani = 1;
            zadnjiPrimljen = -1;
            uOkviru = false;
            rok = sadaMs + vremena.prijemMs;
        }
        return; // anything else on an idle line is noise
    case Stanje::CekaOdgovorNaEnq:
        if (c == ACK) {
            indeks = 0;
            ponovljeno = 0;
            okviri = Okviri(red.front(), najviseTeksta);
            posaljiOkvir(sadaMs);
        } else if (c == NAK) {
            dogadjaji << Dogadjaj::EnqOdbijen;
            stanje = Stanje::Neutralno;
            rok = -1;
            slanjeOd = sadaMs + vremena.posleNakMs;
        } else if (c == ENQ) {
            dogadjaji << Dogadjaj::Sudar;
            stanje = Stanje::Neutralno;
            rok = -1;
            if (uloga == Uloga::Racunar) {
                // The computer system yields: it takes the instrument's message, which
                // comes with the instrument's next ENQ, and tries its own much later.
                slanjeOd = sadaMs + vremena.sudarRacunarMs;
            } else {
                slanjeOd = sadaMs + vremena.sudarInstrumentMs;
            }
        }
        return;
    case Stanje::CekaOdgovorNaOkvir:
        odgovorNaOkvir(c, sadaMs);
        return;
    case Stanje::CekaUpis:
        zadrzano.append(c);
        return;
    case Stanje::Prijem:
        break;
    }

    if (!uOkviru) {
        if (c == STX) {
            uOkviru = true;
            okvir = QByteArray(1, STX);
        } else if (c == EOT) {
            if (!poruka.isEmpty() || !zapis.isEmpty())
                odbaciPoruku();
            neutralno(sadaMs);
        }
        // An ENQ again, or noise between frames: the sender's timer decides.
        return;
    }
    if (okvir.size() < kNajduziOkvir)
        okvir.append(c);
    if (c == LF && okvir.size() >= 2 && okvir[okvir.size() - 2] == CR) {
        uOkviru = false;
        okvirStigao(sadaMs);
    }
}

void Veza::okvirStigao(qint64 sadaMs)
{
    rok = sadaMs + vremena.prijemMs;
    const QByteArray f = okvir;
    okvir.clear();
    const qsizetype n = f.size();
    // STX, number, (text), ETB or ETX, two checksum digits, CR LF.
    const bool oblik = n >= 7 && n < kNajduziOkvir && f[1] >= '0' && f[1] <= '7' &&
                       (f[n - 5] == ETX || f[n - 5] == ETB) && hexDigit(f[n - 4]) >= 0 && hexDigit(f[n - 3]) >= 0;
    const bool ispravan = oblik && Checksum(f.mid(1, n - 5)).compare(f.mid(n - 4, 2), Qt::CaseInsensitive) == 0;
    if (!ispravan) {
        dogadjaji << Dogadjaj::OkvirOdbijen;
        izlaz.append(NAK);
        return;
    }
    const int broj = f[1] - '0';
    if (broj == zadnjiPrimljen && broj != ocekivani) {
        // Our ACK was lost and the sender sent it again: taken once already.
        dogadjaji << Dogadjaj::OkvirPonovljen;
        izlaz.append(ACK);
        return;
    }
    if (broj != ocekivani) {
        dogadjaji << Dogadjaj::OkvirOdbijen;
        izlaz.append(NAK);
        return;
    }
    zadnjiPrimljen = broj;
    ocekivani = (broj + 1) % 8;
    zapis += f.mid(2, n - 7);
    if (f[n - 5] == ETB) {
        if (poruka.size() + zapis.size() > kNajduzaPoruka) {
            odbaciPoruku();
            izlaz.append(EOT); // a request to stop: the sender ends the transfer
            return;
        }
        izlaz.append(ACK);
        return;
    }
    QByteArray record = zapis;
    zapis.clear();
    if (!record.endsWith(CR))
        record.append(CR);
    // An H record opens a message; one begun before it without its L is not complete.
    if (AstmE1394::isMessage(record) && !poruka.isEmpty())
        odbaciPoruku();
    if (poruka.isEmpty() && !AstmE1394::isMessage(record)) {
        izlaz.append(ACK); // a record outside any message: nothing to keep
        return;
    }
    poruka += record;
    if (AstmE1394::isTerminator(record, poruka[1])) {
        gotove << poruka;
        poruka.clear();
        dogadjaji << Dogadjaj::PorukaPrimljena;
        // The last frame is answered only once the message is stored.
        stanje = Stanje::CekaUpis;
        cekaPotvrdu = true;
        rok = -1;
        return;
    }
    if (poruka.size() > kNajduzaPoruka) {
        odbaciPoruku();
        izlaz.append(EOT);
        return;
    }
    izlaz.append(ACK);
}

void Veza::odbaciPoruku()
{
    dogadjaji << Dogadjaj::PorukaOdbacena;
    poruka.clear();
    zapis.clear();
}

void Veza::neutralno(qint64 sadaMs)
{
    stanje = Stanje::Neutralno;
    uOkviru = false;
    okvir.clear();
    rok = -1;
    pokusajSlanje(sadaMs);
}

QByteArrayList Veza::UzmiPoruke()
{
    QByteArrayList out;
    out.swap(gotove);
    return out;
}

void Veza::Sacuvano(qint64 sadaMs)
{
    if (!cekaPotvrdu)
        return;
    cekaPotvrdu = false;
    izlaz.append(ACK);
    stanje = Stanje::Prijem;
    rok = sadaMs + vremena.prijemMs;
    const QByteArray dalje = zadrzano;
    zadrzano.clear();
    Primi(dalje, sadaMs);
}

void Veza::Posalji(const QByteArray& porukaZaSlanje, qint64 sadaMs)
{
    red.push_back(porukaZaSlanje);
    if (stanje == Stanje::Neutralno)
        pokusajSlanje(sadaMs);
}

void Veza::pokusajSlanje(qint64 sadaMs)
{
    if (stanje != Stanje::Neutralno || red.empty() || sadaMs < slanjeOd)
        return;
    izlaz.append(ENQ);
    stanje = Stanje::CekaOdgovorNaEnq;
    rok = sadaMs + vremena.odgovorMs;
}

void Veza::posaljiOkvir(qint64 sadaMs)
{
    izlaz.append(okviri[indeks]);
    stanje = Stanje::CekaOdgovorNaOkvir;
    rok = sadaMs + vremena.odgovorMs;
}

void Veza::odgovorNaOkvir(char c, qint64 sadaMs)
{
    // EOT is the receiver's request to stop, yet it also acknowledges the frame.
    if (c == ACK || c == EOT) {
        ponovljeno = 0;
        if (++indeks < okviri.size()) {
            posaljiOkvir(sadaMs);
            return;
        }
        izlaz.append(EOT);
        red.pop_front();
        dogadjaji << Dogadjaj::PorukaPoslata;
        stanje = Stanje::Neutralno;
        rok = -1;
        pokusajSlanje(sadaMs);
        return;
    }
    // A NAK, or any other character in its place (a garbled ACK): the frame goes again.
    dogadjaji << Dogadjaj::NakPrimljen;
    if (++ponovljeno > kPonavljanja) {
        prekini(sadaMs);
        return;
    }
    posaljiOkvir(sadaMs);
}

void Veza::prekini(qint64 sadaMs)
{
    izlaz.append(EOT);
    dogadjaji << Dogadjaj::PorukaPrekinuta;
    stanje = Stanje::Neutralno;
    rok = -1;
    slanjeOd = sadaMs + vremena.posleOdustajanjaMs;
}

void Veza::Vreme(qint64 sadaMs)
{
    if (rok >= 0 && sadaMs >= rok) {
        switch (stanje) {
        case Stanje::Prijem:
            dogadjaji << Dogadjaj::IstekPrijema;
            if (!poruka.isEmpty() || !zapis.isEmpty())
                odbaciPoruku();
            neutralno(sadaMs);
            break;
        case Stanje::CekaOdgovorNaEnq:
        case Stanje::CekaOdgovorNaOkvir:
            prekini(sadaMs);
            break;
        default:
            rok = -1;
            break;
        }
    }
    pokusajSlanje(sadaMs);
}

qint64 Veza::Rok() const
{
    if (rok >= 0)
        return rok;
    if (stanje == Stanje::Neutralno && !red.empty())
        return slanjeOd;
    return -1;
}

QByteArray Veza::UzmiZaSlanje()
{
    QByteArray out;
    out.swap(izlaz);
    return out;
}

QList<Veza::Dogadjaj> Veza::UzmiDogadjaje()
{
    QList<Dogadjaj> out;
    out.swap(dogadjaji);
    return out;
}

} // namespace AstmE1381
