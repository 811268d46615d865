/*
 * Turns Buffer rows into DekodiranaPoruka: fixed-width Hitachi 902 messages through Dekodiraj,
 * ASTM E1394 messages through DekodirajAstm, with DekodirajRed choosing between them. The 902 path
 * leaves framing to TObradaPrimljenogKoda, then checks the ':' frame character, the function
 * characters and the result count in that order, stopping at the first failure with its Ishod
 * while fields already read stay filled. Both paths fill the same header fields and TResult items.
 * Prioritet, KljucMapiranja and Kanal are small helpers over the decoded text.
 */
#include "intake/UDekodiranje.h"

#include "AstmE1394.h"
#include "Cp1250.h"
#include "UObradaPrimljenogKoda.h"

#include <memory>

namespace {
// Trimming removes spaces and control characters at both ends, as the analyser pads with
// spaces and a line may carry stray control bytes.
QByteArray trimmed(const QByteArray& s)
{
    qsizetype from = 0;
    qsizetype to = s.size();
    // The cast keeps bytes from 0x80 up, such as CP1250 letters, from reading as negative and
    // being trimmed as control bytes.
    while (from < to && static_cast<unsigned char>(s[from]) <= ' ')
        ++from;
    while (to > from && static_cast<unsigned char>(s[to - 1]) <= ' ')
        --to;
    return s.mid(from, to - from);
}

QString text(const QByteArray& bytes)
{
    return Cp1250::toUnicode(bytes);
}

// A whole number of 0 or more: an optional sign and decimal digits only.
bool wholeNumber(const QByteArray& s, int& value)
{
    // Examples: "+12" gives 12, "-0" gives 0, "-3" is refused, and "", "+" or "1a" are refused.
    // Stopping above 1000000 inside the loop keeps v from overflowing.
    qsizetype i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    if (i == s.size())
        return false;
    qint64 v = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9')
            return false;
        v = v * 10 + (s[i] - '0');
        if (v > 1000000)
            return false;
    }
    if (negative && v != 0)
        return false;
    value = int(v);
    return true;
}

// Field at 1-based `position` of `width` characters; the caller has padded the header.
QByteArray field(const QByteArray& payload, int position, int width)
{
    // Example: field(header, 41, 3) reads indices 40 to 42, the last three characters of the
    // 43-character header.
    return payload.mid(position - 1, width);
}
} // namespace

bool DekodiranaPoruka::kontrola() const
{
    return FunctionChr.compare(QLatin1String("f"), Qt::CaseInsensitive) == 0;
}

DekodiranaPoruka Dekodiranje::Dekodiraj(TObradaPrimljenogKoda& codeReader, const QByteArray& poruka)
{
    DekodiranaPoruka out;
    // Received and DisplayText are set before the framing check, so the reader shows even a
    // rejected message.
    codeReader.Received = poruka;
    codeReader.DisplayText = TObradaPrimljenogKoda::TextToTokens(poruka);
    bool ok = false;
    QByteArray payload;
    codeReader.ExtractPayload(ok, payload);
    if (!ok) {
        out.ishod = DekodiranaPoruka::Ishod::LosOkvir;
        return out;
    }
    if (payload.isEmpty() || payload[0] != ':') {
        out.ishod = DekodiranaPoruka::Ishod::NijeDvotacka;
        return out;
    }

    // Example: a 30-byte payload gets 13 spaces, so the count field reads as spaces, trims to
    // empty and is refused as LosBrojRezultata.
    QByteArray header = payload.left(kDuzinaZaglavlja);
    if (header.size() < kDuzinaZaglavlja)
        header.append(QByteArray(kDuzinaZaglavlja - header.size(), ' '));

    // Layout: frame 1, function 2-3, sample 4-9, position 10-12, ident 13-25, count 41-43;
    // characters 26 to 40 are not read.
    const QByteArray functionChr = trimmed(field(header, 2, 2));
    const QByteArray countText = trimmed(field(header, 41, 3));
    out.Frame = text(field(header, 1, 1));
    out.FunctionChr = text(functionChr);
    out.SampleNo = text(trimmed(field(header, 4, 6)));
    out.PositionNo = text(field(header, 10, 3));
    out.IdentNo = text(trimmed(field(header, 13, 13)));
    out.ResultCount = text(countText);

    // Only the lower-cased copy is compared, so "n" and "N" both pass; a two-letter value such as
    // "NN" is refused.
    const QByteArray fn = functionChr.toLower();
    if (fn != "a" && fn != "d" && fn != "n" && fn != "f" && fn != "q") {
        out.ishod = DekodiranaPoruka::Ishod::LosaFunkcija;
        return out;
    }
    int count = 0;
    if (!wholeNumber(countText, count)) {
        out.ishod = DekodiranaPoruka::Ishod::LosBrojRezultata;
        return out;
    }

    // Example: a 75-byte payload gives (75 - 43) / 10 = 3 complete items, and its last 2 bytes are
    // dropped.
    const qsizetype complete = payload.size() > kDuzinaZaglavlja
                                   ? (payload.size() - kDuzinaZaglavlja) / kDuzinaStavke
                                   : 0;
    // A count above the items present is no error: with count 5 and 3 items the list holds 3, and
    // ResultCount still says 5.
    const qsizetype items = qMin<qsizetype>(count, complete);
    out.Rezultati.reserve(items);
    for (qsizetype i = 0; i < items; ++i) {
        // Item layout: channel at 0-2, result at 3-8, alarm at 9.
        const QByteArray item = payload.mid(kDuzinaZaglavlja + i * kDuzinaStavke, kDuzinaStavke);
        TResult r;
        r.Kanal = text(trimmed(item.left(3)));
        r.Rezultat = text(trimmed(item.mid(3, 6)));
        r.Alarm = text(trimmed(item.mid(9, 1)));
        out.Rezultati.append(r);
    }
    out.ishod = DekodiranaPoruka::Ishod::Preuzeta;
    return out;
}

DekodiranaPoruka Dekodiranje::Dekodiraj(const QByteArray& poruka, const QByteArray& endCode)
{
    // The reader's constructor reads EndOfDataCode.txt once per thread; the end code given
    // here takes the place of what it read.
    thread_local std::unique_ptr<TObradaPrimljenogKoda> reader;
    // Each calling thread builds one reader on its first call and keeps it; Dekodiraj writes the
    // reader's fields, so threads never share one.
    if (!reader)
        reader = std::make_unique<TObradaPrimljenogKoda>(TObradaPrimljenogKoda::Variant::Velmar);
    // The end code is set on every call, so a new one applies at once.
    reader->EndCode = endCode;
    return Dekodiraj(*reader, poruka);
}

QString Dekodiranje::Prioritet(const QString& functionChr)
{
    const QString f = functionChr.trimmed().toLower();
    if (f == QLatin1String("a") || f == QLatin1String("n"))
        return QStringLiteral("Normalan");
    if (f == QLatin1String("d") || f == QLatin1String("q"))
        return QStringLiteral("Hitan");
    return QStringLiteral("Nepoznat");
}

DekodiranaPoruka Dekodiranje::DekodirajAstm(const QByteArray& poruka)
{
    DekodiranaPoruka out;
    const AstmE1394::Message m = AstmE1394::parse(poruka);
    if (!m.ok) {
        out.ishod = DekodiranaPoruka::Ishod::LosOkvir;
        return out;
    }
    // One header per message: the first patient's first order; results of any further
    // order go with it, as the analyser sent them in one message.
    const AstmE1394::Patient patient = m.patients.value(0);
    // value(0) gives an empty patient or order when there is none, so the header fields stay empty
    // while the message is still taken.
    const AstmE1394::Order order = patient.orders.value(0);
    const QByteArray priority = order.priority.trimmed().toUpper();
    // Example: priority "S" gives "D", "R" or none gives "N"; an action code "Q" then overrides
    // either to "F".
    QByteArray function = priority == "S" || priority == "A" ? "D" : "N";
    if (order.actionCode.trimmed().toUpper() == "Q")
        function = "F";
    out.Frame = QStringLiteral("H");
    out.FunctionChr = QString::fromLatin1(function);
    out.SampleNo = text(trimmed(order.specimenId));
    out.PositionNo = text(trimmed(AstmE1394::component(order.instrumentId, 2, m.delimiters)));
    out.IdentNo = text(trimmed(patient.id()));
    // Results of every patient and order become items, not only those of the first order.
    for (const AstmE1394::Patient& p : m.patients) {
        for (const AstmE1394::Order& o : p.orders) {
            for (const AstmE1394::Result& r : o.results) {
                TResult item;
                item.Kanal = text(trimmed(r.channel));
                item.Rezultat = text(trimmed(r.value));
                const QByteArray flags = trimmed(r.abnormalFlags);
                // An "N" flag in either case leaves the alarm empty; any other flag is kept as
                // text.
                item.Alarm = flags.toUpper() == "N" ? QString() : text(flags);
                out.Rezultati.append(item);
            }
        }
    }
    // Here the count is derived from the items, unlike the 902 path, which keeps the received
    // text.
    out.ResultCount = QString::number(out.Rezultati.size());
    out.ishod = DekodiranaPoruka::Ishod::Preuzeta;
    return out;
}

QList<DekodiranaPoruka> Dekodiranje::DekodirajRed(TObradaPrimljenogKoda& codeReader, const QByteArray& red)
{
    // An E1394 row is one whole message and is not split by the end code.
    if (AstmE1394::isMessage(red))
        return {DekodirajAstm(red)};
    QByteArray odbaceno;
    QList<DekodiranaPoruka> out;
    // What Poruke puts into odbaceno is not used here.
    for (const QByteArray& t : TObradaPrimljenogKoda::Poruke(red, codeReader.EndCode, odbaceno))
        out << Dekodiraj(codeReader, t);
    return out;
}

QString Dekodiranje::KljucMapiranja(const QString& testKod)
{
    // Example: " ab1 " becomes "AB1", matching the form of the mapping's keys.
    return testKod.trimmed().toUpper();
}

QString Dekodiranje::Kanal(const Mapiranje& mapiranje, const QString& testKod)
{
    // Without a mapping, or when the code is not in it, the code comes back untrimmed.
    if (mapiranje.isEmpty())
        return testKod;
    return mapiranje.value(KljucMapiranja(testKod), testKod);
}
