// libFuzzer target over the ASTM record parser, its decoding into a result header, and the
// E1381 receiver fed the same bytes as a line. Any input must parse without a crash or
// undefined behaviour; what the receiver stores must be a whole message that came in
// frames it acknowledged.
#include "AstmE1381.h"
#include "AstmE1394.h"
#include "intake/UDekodiranje.h"

#include <QByteArray>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {
void check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

void parse(const QByteArray& text)
{
    const AstmE1394::Message m = AstmE1394::parse(text);
    check(!m.ok || AstmE1394::isMessage(text), "a message opens with an H record");
    const DekodiranaPoruka d = Dekodiranje::DekodirajAstm(text);
    check(d.preuzeta() == m.ok, "taken exactly when the message is whole");
    if (d.preuzeta())
        check(d.Rezultati.size() == m.results() && d.ResultCount.toInt() == m.results(), "one item per R record");
    const AstmE1394::Delimiters delim = AstmE1394::delimitersOf(text);
    check(AstmE1394::unescape(AstmE1394::escape(text, delim), delim) == text, "escape is undone by unescape");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    parse(input);
    parse("H|\\^&\r" + input);

    // The same bytes as a line: in pieces, with time passing, each message stored at once.
    AstmE1381::Veza veza(AstmE1381::Veza::Uloga::Racunar);
    qint64 now = 0;
    for (qsizetype at = 0; at < input.size(); at += 7) {
        veza.Primi(input.mid(at, 7), now);
        now += input[at] & 0x3f ? 100 : 40000;
        veza.Vreme(now);
        for (const QByteArray& message : veza.UzmiPoruke()) {
            check(AstmE1394::parse(message).ok, "a stored message is whole");
            veza.Sacuvano(now);
        }
        veza.UzmiZaSlanje();
    }
    return 0;
}
