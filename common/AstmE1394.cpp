/*
 * Splits ASTM E1394 text into records and fields, and builds a patient, order and result tree from
 * them. isMessage and delimitersOf read the four delimiter bytes after H. records cuts the text at
 * CR and splits each line by the field delimiter. The unescape-based helpers turn fields into
 * plain text. parse walks the records in order, keeping the last P, O or R as the target for later
 * records, and stops at the first L; escape and join go the other way.
 */
#include "AstmE1394.h"

namespace {
bool isDelimiterChar(char c)
{
    const auto u = static_cast<unsigned char>(c);
    // Printable and not a letter or digit: a letter would make the record type ambiguous.
    return u > ' ' && u < 127 && !((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'));
}

// Strips every trailing CR and LF, so "L|1" followed by CR LF becomes "L|1"; bytes inside the line
// are kept.
QByteArray trimCr(QByteArray line)
{
    while (!line.isEmpty() && (line.back() == '\r' || line.back() == '\n'))
        line.chop(1);
    return line;
}
} // namespace

// Needs "H" plus at least four more bytes: "H|\^&" passes, while "H|||&" fails the distinctness
// test below.
bool AstmE1394::isMessage(const QByteArray& text)
{
    if (text.size() < 5 || text[0] != 'H')
        return false;
    for (int i = 1; i <= 4; ++i) {
        if (!isDelimiterChar(text[i]))
            return false;
    }
    // Four different characters, or a field could not be told from a component.
    return text[1] != text[2] && text[1] != text[3] && text[1] != text[4] && text[2] != text[3] &&
           text[2] != text[4] && text[3] != text[4];
}

// The four bytes after H map in order to field, repeat, component and escape, so "H|\^&" gives
// '|', '\', '^', '&'. Text that is not a message gets the struct's defaults.
AstmE1394::Delimiters AstmE1394::delimitersOf(const QByteArray& text)
{
    if (!isMessage(text))
        return {};
    return {text[1], text[2], text[3], text[4]};
}

QList<AstmE1394::Record> AstmE1394::records(const QByteArray& text)
{
    const Delimiters d = delimitersOf(text);
    QList<Record> out;
    qsizetype from = 0;
    // Each pass takes the bytes up to the next CR, or to the end, so a last record without CR is
    // still returned: "H|\^&", CR, "L|1" gives two records.
    while (from < text.size()) {
        qsizetype end = text.indexOf('\r', from);
        if (end < 0)
            end = text.size();
        const QByteArray line = trimCr(text.mid(from, end - from));
        from = end + 1;
        // A record continued after LF (a line feed kept from the framing) stays one record.
        const QByteArray clean = line.startsWith('\n') ? line.mid(1) : line;
        if (clean.isEmpty())
            continue;
        out.append(Record{clean.split(d.field)});
    }
    return out;
}

QByteArray AstmE1394::unescape(const QByteArray& value, const Delimiters& d)
{
    if (!value.contains(d.escape))
        return value;
    QByteArray out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c != d.escape) {
            out.append(c);
            continue;
        }
        // The sequence runs to the next escape byte and i jumps to that closing byte. So "a&F&b"
        // gives "a|b", and an unknown sequence such as "&H&" leaves nothing.
        const qsizetype close = value.indexOf(d.escape, i + 1);
        if (close < 0) {
            // A lone escape character is kept as it came.
            out.append(value.mid(i));
            break;
        }
        const QByteArray seq = value.mid(i + 1, close - i - 1);
        if (seq == "F")
            out.append(d.field);
        else if (seq == "S")
            out.append(d.component);
        else if (seq == "R")
            out.append(d.repeat);
        else if (seq == "E")
            out.append(d.escape);
        i = close;
    }
    return out;
}

QByteArray AstmE1394::escape(const QByteArray& value, const Delimiters& d)
{
    // Each delimiter becomes escape, letter, escape: with the default delimiters "a|b" gives
    // "a&F&b", which unescape turns back.
    QByteArray out;
    out.reserve(value.size());
    for (const char c : value) {
        if (c == d.escape)
            out.append(d.escape).append('E').append(d.escape);
        else if (c == d.field)
            out.append(d.escape).append('F').append(d.escape);
        else if (c == d.component)
            out.append(d.escape).append('S').append(d.escape);
        else if (c == d.repeat)
            out.append(d.escape).append('R').append(d.escape);
        else
            out.append(c);
    }
    return out;
}

// Splitting happens before unescaping, so an escaped delimiter such as "&R&" inside a part does
// not split it.
QByteArrayList AstmE1394::repeats(const QByteArray& field, const Delimiters& d)
{
    QByteArrayList out;
    for (const QByteArray& r : field.split(d.repeat))
        out << unescape(r, d);
    return out;
}

QByteArrayList AstmE1394::components(const QByteArray& field, const Delimiters& d)
{
    QByteArrayList out;
    for (const QByteArray& c : field.split(d.component))
        out << unescape(c, d);
    return out;
}

// Only the text before the first repeat delimiter is split: "123^A\456" with n = 1 gives "123". An
// n below 1 or past the last component gives empty.
QByteArray AstmE1394::component(const QByteArray& field, int n, const Delimiters& d)
{
    const QByteArray first = field.left(field.indexOf(d.repeat) < 0 ? field.size() : field.indexOf(d.repeat));
    const QByteArrayList parts = first.split(d.component);
    return n >= 1 && n <= parts.size() ? unescape(parts[n - 1], d) : QByteArray();
}

int AstmE1394::Message::results() const
{
    int n = 0;
    for (const Patient& p : patients) {
        for (const Order& o : p.orders)
            n += int(o.results.size());
    }
    return n;
}

AstmE1394::Message AstmE1394::parse(const QByteArray& text)
{
    Message m;
    if (!isMessage(text))
        return m;
    m.delimiters = delimitersOf(text);
    const Delimiters& d = m.delimiters;
    const QList<Record> all = records(text);
    // patient() and order() return the last patient and its last order, appending an empty one
    // first when none exists. An O before any P, or an R before any O, therefore still has a
    // place.
    const auto patient = [&m]() -> Patient& {
        if (m.patients.isEmpty())
            m.patients.append(Patient{});
        return m.patients.last();
    };
    const auto order = [&]() -> Order& {
        Patient& p = patient();
        if (p.orders.isEmpty())
            p.orders.append(Order{});
        return p.orders.last();
    };
    // Which record a C record comments on: the last P, O or R.
    char last = 'H';
    for (qsizetype i = 0; i < all.size(); ++i) {
        const Record& r = all[i];
        if (m.terminated)
            break; // what follows the L record belongs to no message
        switch (r.type()) {
        case 'H':
            // Only an H that is the first record sets the sender; a later H record is passed over.
            if (i == 0)
                m.sender = unescape(r.field(5), d);
            break;
        case 'P': {
            Patient p;
            p.practiceId = unescape(r.field(3), d);
            p.laboratoryId = unescape(r.field(4), d);
            // Empty components are dropped before joining, so "DOE^JOHN^^" gives "DOE JOHN".
            QByteArrayList name = components(r.field(6), d);
            name.removeAll(QByteArray());
            p.name = name.join(' ');
            m.patients.append(p);
            last = 'P';
            break;
        }
        case 'O': {
            Order o;
            o.specimenId = component(r.field(3), 1, d);
            o.instrumentId = unescape(r.field(4), d);
            o.priority = unescape(r.field(6), d);
            o.actionCode = unescape(r.field(12), d);
            patient().orders.append(o);
            last = 'O';
            break;
        }
        case 'R': {
            Result res;
            res.testId = unescape(r.field(3), d);
            // "^^^GLU^2": the manufacturer's code is the fourth component (a fifth may carry a
            // dilution); an analyser that sends only one code gets it taken wherever it stands.
            const QByteArrayList parts = components(r.field(3).split(d.repeat).value(0), d);
            res.channel = parts.value(3);
            // Falls back to the first non-empty component: "^^GLU" gives "GLU", and so does a
            // plain "GLU".
            for (qsizetype k = 0; k < parts.size() && res.channel.isEmpty(); ++k)
                res.channel = parts[k];
            res.value = component(r.field(4), 1, d);
            res.units = unescape(r.field(5), d);
            res.referenceRange = unescape(r.field(6), d);
            res.abnormalFlags = unescape(r.field(7), d);
            res.status = unescape(r.field(9), d);
            order().results.append(res);
            last = 'R';
            break;
        }
        case 'C': {
            QByteArrayList parts = components(r.field(4), d);
            parts.removeAll(QByteArray());
            const QByteArray comment = parts.join(' ');
            // An H record does not change last, so a C right after H goes to the message's own
            // comments.
            if (last == 'R')
                order().results.last().comments << comment;
            else if (last == 'O')
                order().comments << comment;
            else if (last == 'P')
                patient().comments << comment;
            else
                m.comments << comment;
            break;
        }
        case 'L':
            m.terminated = true;
            break;
        default:
            break; // Q, M, S and records of no type carry nothing Velmar stores
        }
    }
    // ok is true only when the text passed isMessage and an L record was reached; records after
    // the L are never read.
    m.ok = m.terminated;
    return m;
}

// Accepts "L" alone, or "L" followed by the field delimiter: "L|1|N" with '|' is true, while "LX"
// is false.
bool AstmE1394::isTerminator(const QByteArray& record, char field)
{
    const QByteArray r = trimCr(record);
    return !r.isEmpty() && r[0] == 'L' && (r.size() == 1 || r[1] == field);
}

// Fields are joined as given, with no escaping, and each record gets a CR; an empty list gives an
// empty text.
QByteArray AstmE1394::join(const QList<QByteArrayList>& records, char field)
{
    QByteArray out;
    for (const QByteArrayList& r : records)
        out += r.join(field) + '\r';
    return out;
}
