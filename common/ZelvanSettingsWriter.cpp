/*
 * Rewrites INI text so that one section holds new key lines while every other line survives.
 * withSection splits the text into lines without CR, drops the given keys inside the named
 * section, and puts the new lines right after that section's first header. If the section is
 * missing, it appends the section at the end. It then joins the lines with CR LF. withPort builds
 * the port's lines from textsOf, and withProtocol the single Protokol line.
 */
#include "ZelvanSettingsWriter.h"


namespace {
// Every key the reader takes from the port section. A leftover CustomBaudRate is removed even when
// the new port does not write one.
const char* const kPortKeys[] = {"Port", "BaudRate", "CustomBaudRate", "StopBits", "DataBits", "Parity", "FlowControl"};

// Whether `line` sets one of `keys` (letter case ignored, as the reader reads them).
bool isKeyOf(const QByteArray& line, const QByteArrayList& keys)
{
    const qsizetype eq = line.indexOf('=');
    if (eq < 0)
        return false;
    const QByteArray key = line.left(eq).trimmed();
    for (const QByteArray& k : keys) {
        if (key.compare(k, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool isSection(const QByteArray& line)
{
    // Any line that starts with '[' after blanks is a header, the same test iniValue applies.
    return line.trimmed().startsWith('[');
}

bool isSectionNamed(const QByteArray& line, const char* name)
{
    const QByteArray t = line.trimmed();
    const qsizetype close = t.indexOf(']');
    // Reads the name as iniValue does, ']' optional, so the writer replaces exactly the section
    // the reader finds.
    return t.startsWith('[') && t.mid(1, close < 0 ? -1 : close - 1).trimmed().compare(name, Qt::CaseInsensitive) == 0;
}

// `existing` with the section `name` holding `lines` in place of its keys `keys`: every other
// line and section is kept as it was (lines end CR LF); a missing section is added at the end.
QByteArray withSection(const QByteArray& existing, const char* name, const QByteArrayList& keys,
                       const QByteArrayList& lines)
{
    QByteArrayList in;
    if (!existing.isEmpty()) {
        for (QByteArray line : existing.split('\n')) {
            if (line.endsWith('\r'))
                line.chop(1);
            in << line;
        }
        // A trailing newline leaves an empty last piece. It is dropped so that each write does not
        // add one more blank line.
        if (existing.endsWith('\n'))
            in.removeLast();
    }

    QByteArrayList out;
    bool inside = false;
    bool written = false;
    for (const QByteArray& line : in) {
        if (isSection(line)) {
            inside = isSectionNamed(line, name);
            out << line;
            // The new lines follow only the first matching header. A repeated header later keeps
            // its other lines but still loses the replaced keys.
            if (inside && !written) {
                out << lines;
                written = true;
            }
            continue;
        }
        if (inside && isKeyOf(line, keys))
            continue;
        out << line;
    }
    if (!written) {
        // A blank line separates an appended section unless the text already ends blank. For
        // example, "[A]\r\nx=1\r\n" with Protocol::Astm gives
        // "[A]\r\nx=1\r\n\r\n[Analizator]\r\nProtokol=ASTM\r\n".
        if (!out.isEmpty() && !out.last().trimmed().isEmpty())
            out << QByteArray();
        out << "[" + QByteArray(name) + "]";
        out << lines;
    }
    return out.join("\r\n") + "\r\n";
}
} // namespace

bool ZelvanSettings::validPortName(const QString& name)
{
    // Blanks around the name would be trimmed away by iniValue on reading, so a name that has them
    // is refused.
    if (name.isEmpty() || name.size() > 255 || name.trimmed() != name)
        return false;
    for (const QChar c : name) {
        if (c.category() == QChar::Other_Control || c == u'[' || c == u']' || c == u'=' || c == u';' ||
            c == u'"' || c == u'\'')
            return false;
    }
    return true;
}

QByteArray ZelvanSettings::withPort(const QByteArray& existing, const Port& port)
{
    const Texts t = textsOf(port);
    // The name is encoded in the local 8-bit encoding, which applyIni decodes back with
    // fromLocal8Bit.
    QByteArrayList keys{"Port=" + port.name.toLocal8Bit(), "BaudRate=" + t.baudRate};
    // CustomBaudRate is written only with BaudRate=Custom. Otherwise it is dropped along with the
    // other port keys.
    if (t.baudRate == "Custom")
        keys << "CustomBaudRate=" + QByteArray::number(port.baudRate);
    keys << "StopBits=" + t.stopBits << "DataBits=" + t.dataBits << "Parity=" + t.parity
         << "FlowControl=" + t.flowControl;

    QByteArrayList portKeys;
    for (const char* k : kPortKeys)
        portKeys << k;
    return withSection(existing, kSection, portKeys, keys);
}

QByteArray ZelvanSettings::withProtocol(const QByteArray& existing, Protocol protocol)
{
    return withSection(existing, kAnalyserSection, {"Protokol"},
                       {protocol == Protocol::Astm ? QByteArray("Protokol=ASTM") : QByteArray("Protokol=Hitachi902")});
}

QByteArray ZelvanSettings::oneLine(const QByteArray& line)
{
    return line + "\r\n";
}
