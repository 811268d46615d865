#include "AnalyserMessage.h"

namespace {
QByteArray left(const QByteArray& value, int width)
{
    return value.left(width).leftJustified(width, ' ');
}

QByteArray right(const QByteArray& value, int width)
{
    return value.left(width).rightJustified(width, ' ');
}
} // namespace

QByteArray AnalyserMessage::payload(const Fields& fields)
{
    QByteArray out;
    out.reserve(kHeaderLength + kItemLength * fields.items.size());
    out.append(fields.frame);
    out.append(left(fields.function, 2));
    out.append(right(fields.sample, 6));
    out.append(right(fields.position, 3));
    out.append(left(fields.ident, 13));
    out.append(QByteArray(15, ' '));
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
    return char(2) + payload(fields) + endCode;
}

AnalyserMessage::Fields AnalyserMessage::Generator::message(int n) const
{
    Fields f;
    f.function = function;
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
