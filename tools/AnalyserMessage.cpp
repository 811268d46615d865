/*
 * Builds simulated analyser messages. Generator::message makes reproducible results, control makes
 * control runs whose values follow a z-score pattern, and both yield a Fields record. That record
 * then becomes the fixed-width payload framed by STX and an end code, ASTM E1394 records, or a
 * SENT line to compare with what was stored. No state is shared between calls.
 */
#include "AnalyserMessage.h"

#include "AstmE1394.h"

namespace {
// Cuts to width first, then pads on the right: left("ABC", 2) is "AB" and left("N", 2) is "N ".
QByteArray left(const QByteArray& value, int width)
{
    return value.left(width).leftJustified(width, ' ');
}

// Keeps the leading characters when too long: right("1234567", 6) is "123456".
QByteArray right(const QByteArray& value, int width)
{
    return value.left(width).rightJustified(width, ' ');
}
} // namespace

QByteArray AnalyserMessage::payload(const Fields& fields)
{
    QByteArray out;
    // The header is 1 + 2 + 6 + 3 + 13 + 15 + 3 = 43 bytes, and each item is 3 + 6 + 1 = 10.
    out.reserve(kHeaderLength + kItemLength * fields.items.size());
    out.append(fields.frame);
    out.append(left(fields.function, 2));
    out.append(right(fields.sample, 6));
    out.append(right(fields.position, 3));
    out.append(left(fields.ident, 13));
    out.append(QByteArray(15, ' '));
    // A count above 999 keeps its first three digits: 1000 becomes "100".
    out.append(right(QByteArray::number(fields.items.size()), 3));
    for (const Item& item : fields.items) {
        out.append(right(item.kanal, 3));
        out.append(right(item.rezultat, 6));
        out.append(left(item.alarm, 1));
    }
    return out;
}

QByteArray AnalyserMessage::frame(const Fields& fields, const QByteArray& endCode)
{
    // char(2) is STX.
    return char(2) + payload(fields) + endCode;
}

double AnalyserMessage::controlMean(int channel, int level)
{
    return 10.0 * channel * level;
}

double AnalyserMessage::controlSd(int channel, int level)
{
    return controlMean(channel, level) * 0.02;
}

double AnalyserMessage::controlZ(int run)
{
    static const double pattern[] = {0.4, -0.8, 3.4, 0.3, -1.2, 1.1, 0.9, -0.4, 1.6, -0.6, 0.1, 1.3};
    constexpr int n = int(sizeof pattern / sizeof pattern[0]);
    // The double modulo keeps the index in range for run 0 or below. Run 3 gives 3.4, run 13 gives
    // 0.4, and run 0 gives index 11, so 1.3.
    return pattern[((run - 1) % n + n) % n];
}

AnalyserMessage::Fields AnalyserMessage::control(int n, int items)
{
    // n = 1 is level 1 run 1, n = 2 is level 2 run 1, and n = 5 is level 1 run 3 (z 3.4).
    const int level = n % 2 == 1 ? 1 : 2;
    const int run = (n + 1) / 2;
    Fields f;
    f.function = "F";
    f.sample = level == 1 ? kControlSample1 : kControlSample2;
    f.position = QByteArray::number(level);
    for (int c = 1; c <= items; ++c) {
        Item item;
        item.kanal = QByteArray::number(c);
        // For channel 2, level 1, run 3: 20 + 3.4 × 0.4 = 21.36, written "21.36".
        item.rezultat = QByteArray::number(controlMean(c, level) + controlZ(run) * controlSd(c, level), 'f', 2);
        f.items << item;
    }
    return f;
}

AnalyserMessage::Fields AnalyserMessage::Generator::message(int n) const
{
    Fields f;
    f.function = function;
    // For positive n the sample wraps at a million and the position stays in 1..999: n = 1000
    // gives position 1.
    f.sample = QByteArray::number(n % 1000000);
    f.position = QByteArray::number((n - 1) % 999 + 1);
    if (!emptyIdent)
        f.ident = ident.isEmpty() ? identPrefix + QByteArray::number(n) : ident;
    for (int i = 0; i < items; ++i) {
        // Values vary with message and channel so that a result stored under the wrong
        // message or channel shows.
        const int tenths = (n * 7919 + i * 104729) % 100000;
        Item item;
        item.kanal = QByteArray::number(i % 999 + 1);
        item.rezultat = QByteArray::number(tenths / 10) + '.' + QByteArray::number(tenths % 10);
        // For n = 1, only item i = 3 carries H.
        item.alarm = (n + i) % 4 == 0 ? QByteArray("H") : QByteArray();
        f.items << item;
    }
    return f;
}

QByteArray AnalyserMessage::sentLine(int n, const Fields& fields)
{
    QByteArrayList items;
    for (const Item& item : fields.items)
        items << item.kanal.trimmed() + ':' + item.rezultat.trimmed() + ':' + item.alarm.trimmed();
    return "SENT " + QByteArray::number(n) + " function=" + fields.function.trimmed() +
           " sample=" + fields.sample.trimmed() + " ident=" + fields.ident.left(13).trimmed() +
           " count=" + QByteArray::number(fields.items.size()) + " items=" + items.join(',');
}

QByteArray AnalyserMessage::astm(const Fields& fields)
{
    const AstmE1394::Delimiters d;
    const auto e = [&d](const QByteArray& v) { return AstmE1394::escape(v.trimmed(), d); };
    const QByteArray fn = fields.function.trimmed().toUpper();
    // The function is trimmed and upper-cased, so "d " counts as a stat order.
    const QByteArray priority = fn == "D" || fn == "Q" ? "S" : "R";
    const QByteArray action = fn == "F" ? "Q" : "N";
    QList<QByteArrayList> records;
    records << QByteArrayList{"H", "\\^&", "", "", "analyser-sim^1", "", "", "", "", "", "", "P", "1"};
    records << QByteArrayList{"P", "1", e(fields.ident)};
    records << QByteArrayList{"O", "1", e(fields.sample), "^" + e(fields.sample) + "^" + e(fields.position),
                              "^^^ALL", priority, "", "", "", "", "", action};
    int n = 0;
    for (const Item& item : fields.items) {
        const QByteArray flag = item.alarm.trimmed().isEmpty() ? QByteArray("N") : e(item.alarm);
        records << QByteArrayList{"R", QByteArray::number(++n), "^^^" + e(item.kanal), e(item.rezultat),
                                  "mmol/L", "0.0 to 100.0", flag, "", "F"};
        // Only the first result is followed by a comment record.
        if (n == 1)
            records << QByteArrayList{"C", "1", "I", "Rezultat&F&proveren^ok", "G"};
    }
    records << QByteArrayList{"L", "1", "N"};
    return AstmE1394::join(records);
}
