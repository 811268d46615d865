// libFuzzer target over the decoding of result messages and the token translation.
// Any input must decode without a crash, a read outside the payload or undefined
// behaviour, and what it yields must keep the message layout's limits.
#include "intake/UDekodiranje.h"
#include "UObradaPrimljenogKoda.h"
#include "ProgramFolder.h"

#include <QByteArray>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {
TObradaPrimljenogKoda* reader = nullptr;

void check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

void decode(const QByteArray& message, const QByteArray& endCode)
{
    reader->EndCode = endCode;
    const DekodiranaPoruka d = Dekodiranje::Dekodiraj(*reader, message);
    check(reader->Received == message, "Received is the message");
    if (!d.preuzeta())
        return;
    check(d.Frame == QLatin1String(":"), "frame ':'");
    const QString fn = d.FunctionChr.toLower();
    check(fn == "a" || fn == "d" || fn == "n" || fn == "f" || fn == "q", "function characters");
    check(d.SampleNo.size() <= 6 && d.PositionNo.size() == 3 && d.IdentNo.size() <= 13 &&
              d.ResultCount.size() <= 3,
          "header field widths");
    bool ok = false;
    const int count = d.ResultCount.toInt(&ok);
    check(ok && count >= 0 && d.Rezultati.size() <= count, "no more items than the count");
    // Items come only from what lies past the 43-character header.
    check(qsizetype(d.Rezultati.size()) * Dekodiranje::kDuzinaStavke <= message.size(), "items within the text");
    for (const TResult& r : d.Rezultati)
        check(r.Kanal.size() <= 3 && r.Rezultat.size() <= 6 && r.Alarm.size() <= 1, "item field widths");
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The reader writes EndOfDataCode.txt into the program folder: a folder of its own.
    static QTemporaryDir folder;
    ProgramFolder::setPathForTesting(folder.path());
    reader = new TObradaPrimljenogKoda(TObradaPrimljenogKoda::Variant::Velmar);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));

    // Token translation: text without "[" and byte 183 comes back unchanged.
    const QByteArray tokens = TObradaPrimljenogKoda::TextToTokens(input);
    const QByteArray back = TObradaPrimljenogKoda::TokensToText(tokens);
    if (!input.contains('[') && !input.contains(char(183)))
        check(back == input, "TokensToText(TextToTokens(x)) == x");
    TObradaPrimljenogKoda::TokensToText(input); // arbitrary token text

    decode(input, QByteArray("\x03"));
    // Framed, so that the header and item code is reached from any payload.
    decode(QByteArray(1, '\x02') + input + QByteArray(1, '\x03'), QByteArray("\x03"));
    decode(QByteArray(1, '\x02') + input + "\r\n", QByteArray("\r\n"));
    return 0;
}
