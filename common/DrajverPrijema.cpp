/*
 * Builds the receiving driver for the configured protocol and adapts two line handlers to it. The
 * Hitachi driver appends bytes to a TObradaPrimljenogKoda buffer and always answers with the same
 * fixed acknowledgement. The ASTM driver passes bytes and the clock to an AstmE1381::Veza in the
 * computer role, and turns its events into log lines. Both hand out completed messages from
 * Primljeno; the caller stores the oldest one before it asks Sacuvano for the answer.
 */
#include "DrajverPrijema.h"

#include <utility>

std::unique_ptr<TDrajverPrijema> TDrajverPrijema::Napravi(ZelvanSettings::Protocol protokol)
{
    // Any protocol value other than Astm gets the Hitachi driver.
    if (protokol == ZelvanSettings::Protocol::Astm)
        return std::make_unique<TAstmPrijem>();
    return std::make_unique<THitachiPrijem>();
}

THitachiPrijem::THitachiPrijem() = default;

QByteArrayList THitachiPrijem::Primljeno(const QByteArray& bytes, qint64 sadaMs)
{
    Q_UNUSED(sadaMs);
    kod.Received.append(bytes);
    // One row and one answer per message, also when a read holds several: a row of two
    // would be one answer for two messages.
    const QByteArrayList zavrseni = kod.UzmiZavrsene();
    // Whatever Ogranici returns is counted as thrown away, and the count grows until UzmiOdbaceno
    // takes it.
    odbaceno += kod.Ogranici().size();
    return zavrseni;
}

QByteArray THitachiPrijem::Sacuvano(qint64 sadaMs)
{
    Q_UNUSED(sadaMs);
    // The answer never depends on the message: STX, '>' and the buffer's EndCode.
    return QByteArray(1, TObradaPrimljenogKoda::STX) + '>' + kod.EndCode;
}

qsizetype THitachiPrijem::UzmiOdbaceno()
{
    // Hands out the count and resets it to zero in one step, so each count is reported once.
    return std::exchange(odbaceno, 0);
}

TAstmPrijem::TAstmPrijem(AstmE1381::Vremena vremena)
    : veza(AstmE1381::Veza::Uloga::Racunar, vremena)
{
}

QByteArrayList TAstmPrijem::Primljeno(const QByteArray& bytes, qint64 sadaMs)
{
    veza.Primi(bytes, sadaMs);
    return veza.UzmiPoruke();
}

QByteArray TAstmPrijem::Sacuvano(qint64 sadaMs)
{
    veza.Sacuvano(sadaMs);
    // The link is told the message is stored, and what it then has to send becomes the answer.
    return veza.UzmiZaSlanje();
}

QStringList TAstmPrijem::UzmiZapisnik()
{
    using D = AstmE1381::Veza::Dogadjaj;
    QStringList out;
    for (const D d : veza.UzmiDogadjaje()) {
        switch (d) {
        case D::OkvirOdbijen: out << QStringLiteral("ASTM: frame refused (checksum, number or layout): NAK"); break;
        case D::OkvirPonovljen: out << QStringLiteral("ASTM: a frame taken already came again: ACK, kept once"); break;
        case D::PorukaOdbacena: out << QStringLiteral("ASTM: a message ended before its L record; the analyser sends it again"); break;
        case D::IstekPrijema: out << QStringLiteral("ASTM: no frame or EOT for 30 s; the line is idle again"); break;
        case D::Sudar: out << QStringLiteral("ASTM: both ends sent ENQ; the receiver yields"); break;
        // Events with no text of their own leave no log line.
        default: break;
        }
    }
    return out;
}
