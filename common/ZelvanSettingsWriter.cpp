#include "ZelvanSettingsWriter.h"


namespace {
const char* const kPortKeys[] = {"Port", "BaudRate", "CustomBaudRate", "StopBits", "DataBits", "Parity", "FlowControl"};

bool isPortKey(const QByteArray& line)
{
    const qsizetype eq = line.indexOf('=');
    if (eq < 0)
        return false;
    const QByteArray key = line.left(eq).trimmed();
    for (const char* k : kPortKeys) {
        if (key.compare(k, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool isSection(const QByteArray& line)
{
    return line.trimmed().startsWith('[');
}

bool isPortSection(const QByteArray& line)
{
    const QByteArray t = line.trimmed();
    const qsizetype close = t.indexOf(']');
    return t.startsWith('[') && t.mid(1, close < 0 ? -1 : close - 1).trimmed().compare(ZelvanSettings::kSection, Qt::CaseInsensitive) == 0;
}
} // namespace

bool ZelvanSettings::validPortName(const QString& name)
{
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
    QByteArrayList keys{"Port=" + port.name.toLocal8Bit(), "BaudRate=" + t.baudRate};
    if (t.baudRate == "Custom")
        keys << "CustomBaudRate=" + QByteArray::number(port.baudRate);
    keys << "StopBits=" + t.stopBits << "DataBits=" + t.dataBits << "Parity=" + t.parity
         << "FlowControl=" + t.flowControl;

    QByteArrayList lines;
    if (!existing.isEmpty()) {
        for (QByteArray line : existing.split('\n')) {
            if (line.endsWith('\r'))
                line.chop(1);
            lines << line;
        }
        if (existing.endsWith('\n'))
            lines.removeLast();
    }

    QByteArrayList out;
    bool inPort = false;
    bool written = false;
    for (const QByteArray& line : lines) {
        if (isSection(line)) {
            inPort = isPortSection(line);
            out << line;
            if (inPort && !written) {
                out << keys;
                written = true;
            }
            continue;
        }
        if (inPort && isPortKey(line))
            continue;
        out << line;
    }
    if (!written) {
        if (!out.isEmpty() && !out.last().trimmed().isEmpty())
            out << QByteArray();
        out << "[" + QByteArray(kSection) + "]";
        out << keys;
    }
    return out.join("\r\n") + "\r\n";
}

QByteArray ZelvanSettings::oneLine(const QByteArray& line)
{
    return line + "\r\n";
}
