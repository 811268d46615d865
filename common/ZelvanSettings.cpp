/*
 * Reads the receiver's settings text. iniValue parses INI content by the Windows profile rules.
 * applyIni maps each port key through a table of the file's spellings to a QSerialPort value.
 * textsOf and applyTexts convert a Port to and from those spellings for the settings dialog. The
 * same tables feed the dialog's lists, so reading, showing and writing all share one vocabulary.
 * The load functions read files through RegularFile with a size limit, then parse the delay's
 * first line and the analyser's Protokol key.
 */
#include "ZelvanSettings.h"

#include "RegularFile.h"

#include <QCoreApplication>
#include <QList>

#include <utility>

namespace {
// Letter case is ignored, so "none" matches "None" in every table and in section names.
bool sameText(const QByteArray& a, const QByteArray& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Looks `value` up in a table of (text, property) pairs without letter case.
template <typename T, std::size_t N>
std::optional<T> lookUp(const QByteArray& value, const std::pair<const char*, T> (&table)[N])
{
    // Returns the first matching entry. An empty optional means no entry matched, and callers turn
    // that into a fallback or an error.
    for (const auto& [text, property] : table) {
        if (sameText(value, text))
            return property;
    }
    return std::nullopt;
}

// Each table pairs the file's spelling with a property, in the order the *Texts() lists give the
// dialog. Rates are matched as text, so "09600" does not match "9600".
constexpr std::pair<const char*, qint32> kBaudRates[] = {
    {"110", 110},       {"300", 300},       {"600", 600},       {"1200", 1200},
    {"2400", 2400},     {"4800", 4800},     {"9600", 9600},     {"14400", 14400},
    {"19200", 19200},   {"38400", 38400},   {"56000", 56000},   {"57600", 57600},
    {"115200", 115200}, {"128000", 128000}, {"256000", 256000},
};
constexpr std::pair<const char*, QSerialPort::StopBits> kStopBits[] = {
    {"1", QSerialPort::OneStop}, {"1.5", QSerialPort::OneAndHalfStop}, {"2", QSerialPort::TwoStop}};
constexpr std::pair<const char*, QSerialPort::DataBits> kDataBits[] = {
    {"5", QSerialPort::Data5}, {"6", QSerialPort::Data6}, {"7", QSerialPort::Data7}, {"8", QSerialPort::Data8}};
constexpr std::pair<const char*, QSerialPort::Parity> kParities[] = {
    {"None", QSerialPort::NoParity},   {"Odd", QSerialPort::OddParity},
    {"Even", QSerialPort::EvenParity}, {"Mark", QSerialPort::MarkParity},
    {"Space", QSerialPort::SpaceParity}};
// "Custom" has no entry: it leaves the flow control as it is, like an unknown value.
constexpr std::pair<const char*, QSerialPort::FlowControl> kFlowControls[] = {
    {"Hardware", QSerialPort::HardwareControl},
    {"Software", QSerialPort::SoftwareControl},
    {"None", QSerialPort::NoFlowControl}};

// Blanks around the number are ignored. Text such as "12a", an empty string or a number beyond
// qint32 gives an empty optional, because toInt reports the failure through `ok`.
std::optional<qint32> wholeNumber(const QByteArray& text)
{
    bool ok = false;
    const qint32 n = text.trimmed().toInt(&ok);
    return ok ? std::optional<qint32>(n) : std::nullopt;
}
} // namespace

std::optional<QByteArray> ZelvanSettings::iniValue(const QByteArray& content, const QByteArray& section,
                                                   const QByteArray& key)
{
    // Stays false until a header names `section`, so keys before any header are skipped.
    bool inSection = false;
    // Splitting on '\n' leaves the '\r' of CR LF lines, and trimmed() drops it.
    for (QByteArray line : content.split('\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(';'))
            continue;
        // A header without ']' takes the rest of the line as its name, so "[ComPort1" still opens
        // ComPort1. For "[ComPort1]", close is 9, and mid(1, 8) gives "ComPort1".
        if (line.startsWith('[')) {
            const qsizetype close = line.indexOf(']');
            const QByteArray name = line.mid(1, close < 0 ? -1 : close - 1).trimmed();
            // Every header reassigns inSection: a later section ends the wanted one, and a
            // repeated header reopens it.
            inSection = sameText(name, section);
            continue;
        }
        if (!inSection)
            continue;
        // A line without '=' inside the section is ignored.
        const qsizetype eq = line.indexOf('=');
        if (eq < 0 || !sameText(line.left(eq).trimmed(), key))
            continue;
        QByteArray value = line.mid(eq + 1).trimmed();
        // Only a matching pair of quotes is removed. "\"9600\"" gives 9600, "\"9600'" stays as it
        // is, and a lone quote (size 1) is kept.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        return value;
    }
    return std::nullopt;
}

void ZelvanSettings::applyIni(const QByteArray& content, Port& port, QByteArrayList* unknown)
{
    // Each call rescans all of `content` from its start.
    const auto value = [&](const char* key) { return iniValue(content, kSection, key); };
    // A value the port does not know gets the fallback, and is named: a wrong rate or
    // framing reads only noise, and the intake would stop without a word.
    const auto note = [unknown](const char* key, const QByteArray& text) {
        if (unknown)
            *unknown << QByteArray(key) + "=" + text;
    };
    // Only a key that is present changes `property`. A known text sets its value; an unknown one
    // sets `fallback` and is noted. For example, Parity=mark gives MarkParity, while Parity=Mrk
    // gives NoParity and adds "Parity=Mrk".
    const auto apply = [&](const char* key, auto& property, const auto& table, auto fallback) {
        if (const auto v = value(key)) {
            const auto known = lookUp(*v, table);
            if (!known)
                note(key, *v);
            property = known.value_or(fallback);
        }
    };

    // The name is taken as written, decoded from the local 8-bit encoding.
    if (const auto v = value("Port"))
        port.name = QString::fromLocal8Bit(*v);
    if (const auto v = value("BaudRate")) {
        // BaudRate=Custom takes the rate from CustomBaudRate. A missing, non-numeric or
        // non-positive value is noted and gives 9600. For example, CustomBaudRate=250000 gives
        // 250000, while CustomBaudRate=-5 gives 9600 and notes "CustomBaudRate=-5".
        if (sameText(*v, "Custom")) {
            const QByteArray custom = value("CustomBaudRate").value_or(QByteArray());
            const qint32 rate = wholeNumber(custom).value_or(0);
            if (rate <= 0)
                note("CustomBaudRate", custom);
            port.baudRate = rate > 0 ? rate : 9600;
        } else {
            apply("BaudRate", port.baudRate, kBaudRates, qint32(9600));
        }
    }
    apply("StopBits", port.stopBits, kStopBits, QSerialPort::OneStop);
    apply("DataBits", port.dataBits, kDataBits, QSerialPort::Data8);
    apply("Parity", port.parity, kParities, QSerialPort::NoParity);
    // FlowControl is not handled by apply(). Both "Custom" and unknown values keep the current
    // flow control, and only an unknown value other than Custom is noted.
    if (const auto v = value("FlowControl")) {
        const auto known = lookUp(*v, kFlowControls);
        if (!known && !sameText(*v, "Custom"))
            note("FlowControl", *v);
        port.flowControl = known.value_or(port.flowControl);
    }
}

namespace {
// Copies the texts in table order, which is the order the dialog's lists show.
template <typename T, std::size_t N>
QByteArrayList textsOfTable(const std::pair<const char*, T> (&table)[N])
{
    QByteArrayList out;
    for (const auto& entry : table)
        out << QByteArray(entry.first);
    return out;
}

// Reverse lookup by property. It returns `otherwise` when the property has no entry in the table.
template <typename T, std::size_t N>
QByteArray textOf(T property, const std::pair<const char*, T> (&table)[N], const char* otherwise)
{
    for (const auto& [text, value] : table) {
        if (value == property)
            return text;
    }
    return otherwise;
}

} // namespace

QByteArrayList ZelvanSettings::baudRateTexts() { return textsOfTable(kBaudRates); }
QByteArrayList ZelvanSettings::dataBitsTexts() { return textsOfTable(kDataBits); }
QByteArrayList ZelvanSettings::stopBitsTexts() { return textsOfTable(kStopBits); }
QByteArrayList ZelvanSettings::parityTexts() { return textsOfTable(kParities); }
QByteArrayList ZelvanSettings::flowControlTexts() { return textsOfTable(kFlowControls); }

ZelvanSettings::Texts ZelvanSettings::textsOf(const Port& port)
{
    Texts t;
    // The rate is looked up by its decimal text, so 9600 gives "9600" and 250000 gives "Custom".
    // withPort then writes the number under CustomBaudRate.
    t.baudRate = lookUp(QByteArray::number(port.baudRate), kBaudRates) ? QByteArray::number(port.baudRate)
                                                                         : QByteArray("Custom");
    t.dataBits = textOf(port.dataBits, kDataBits, "8");
    t.stopBits = textOf(port.stopBits, kStopBits, "1");
    t.parity = textOf(port.parity, kParities, "None");
    t.flowControl = textOf(port.flowControl, kFlowControls, "None");
    return t;
}

bool ZelvanSettings::applyTexts(const Texts& texts, Port& port, QByteArray* unknownKey)
{
    // Only the first failing key is recorded, because each check returns at once.
    const auto unknown = [unknownKey](const char* key) {
        if (unknownKey)
            *unknownKey = key;
        return false;
    };
    // Works on a copy and assigns it only after every text is accepted.
    Port p = port;
    // A rate outside the list must be a positive whole number with no blanks around it. "250000"
    // is taken, but " 250000" and "0" are refused, even though wholeNumber alone would trim the
    // blanks.
    if (const auto rate = lookUp(texts.baudRate, kBaudRates))
        p.baudRate = *rate;
    else if (const auto custom = wholeNumber(texts.baudRate); custom && *custom > 0 && texts.baudRate.trimmed() == texts.baudRate)
        p.baudRate = *custom;
    else
        return unknown("BaudRate");
    const auto dataBits = lookUp(texts.dataBits, kDataBits);
    if (!dataBits)
        return unknown("DataBits");
    const auto stopBits = lookUp(texts.stopBits, kStopBits);
    if (!stopBits)
        return unknown("StopBits");
    const auto parity = lookUp(texts.parity, kParities);
    if (!parity)
        return unknown("Parity");
    const auto flow = lookUp(texts.flowControl, kFlowControls);
    if (!flow)
        return unknown("FlowControl");
    p.dataBits = *dataBits;
    p.stopBits = *stopBits;
    p.parity = *parity;
    p.flowControl = *flow;
    port = p;
    return true;
}

bool ZelvanSettings::loadIni(const QString& path, Port& port, QString* problem)
{
    // `problem` gets file.error whatever the outcome. It is replaced below only when values were
    // unknown.
    const RegularFile::Contents file = RegularFile::read(path, RegularFile::kSettingsMax);
    if (problem)
        *problem = file.error;
    if (!file.read())
        return false;
    QByteArrayList unknown;
    applyIni(file.bytes, port, &unknown);
    if (problem && !unknown.isEmpty()) {
        QStringList shown;
        // Each "Key=value" is shortened by RegularFile::excerpt before the entries are joined with
        // ", ".
        for (const QByteArray& u : unknown)
            shown << RegularFile::excerpt(u);
        *problem = QCoreApplication::translate("ZelvanSettings", "Datoteka %1 sadrži nepoznate vrednosti (%2); za njih se koriste podrazumevane.")
                       .arg(path, shown.join(QStringLiteral(", ")));
    }
    return true;
}

ZelvanSettings::Delay ZelvanSettings::delayOf(const QByteArray& content)
{
    Delay d;
    // Only the first line counts, and trimmed() also drops a CR. "250\r\nrest" gives 250, valid.
    // "20000" gives valid false, ms left at kDefaultDelayMs, and line "20000".
    const qsizetype end = content.indexOf('\n');
    d.line = (end < 0 ? content : content.left(end)).trimmed();
    const auto ms = wholeNumber(d.line);
    d.valid = ms && *ms >= 0 && *ms <= kMaxDelayMs;
    if (d.valid)
        d.ms = *ms;
    return d;
}

ZelvanSettings::Delay ZelvanSettings::loadDelay(const QString& path)
{
    const RegularFile::Contents file = RegularFile::read(path, RegularFile::kSettingsMax);
    // A missing file is not an error: it gives the default Delay, valid, with an empty `refused`.
    if (file.state == RegularFile::Contents::State::Missing)
        return Delay{};
    // An unreadable file gives the default delay marked invalid, with file.error in `refused` for
    // delayWarning.
    if (!file.read())
        return Delay{kDefaultDelayMs, false, {}, file.error};
    return delayOf(file.bytes);
}

QString ZelvanSettings::delayWarning(const Delay& delay)
{
    // A refused file's own message comes first, followed by the delay used. Otherwise the chained
    // arg() calls fill %1 with the excerpt, %2 with kMaxDelayMs and %3 with delay.ms.
    if (!delay.refused.isEmpty())
        return delay.refused + QCoreApplication::translate("ZelvanSettings", "\rKoristi se %1 ms.").arg(delay.ms);
    // Only a short printable excerpt: the file may hold anything.
    return QCoreApplication::translate("ZelvanSettings", "Vreme odziva u datoteci VremeOdziva.txt (\"%1\") nije ispravno, dozvoljeno je od 0 do %2 ms!"
                          "\rKoristi se %3 ms.")
        .arg(RegularFile::excerpt(delay.line))
        .arg(kMaxDelayMs)
        .arg(delay.ms);
}

// Just the milliseconds: an invalid line has already left ms at the default, so callers need not
// check `valid`.
int ZelvanSettings::delayFromText(const QByteArray& content)
{
    return delayOf(content).ms;
}

int ZelvanSettings::readDelay(const QString& path)
{
    return loadDelay(path).ms;
}

ZelvanSettings::Protocol ZelvanSettings::protocolOf(const QByteArray& content, QByteArray* unknown)
{
    // A missing key, an empty value or Hitachi902 gives Hitachi902 silently. Protokol=astm gives
    // Astm. Protokol=HL7 gives Hitachi902 and sets `unknown` to "Protokol=HL7".
    const std::optional<QByteArray> value = iniValue(content, kAnalyserSection, "Protokol");
    if (!value || value->isEmpty() || sameText(*value, "Hitachi902"))
        return Protocol::Hitachi902;
    if (sameText(*value, "ASTM"))
        return Protocol::Astm;
    if (unknown)
        *unknown = "Protokol=" + *value;
    return Protocol::Hitachi902;
}

ZelvanSettings::Protocol ZelvanSettings::loadProtocol(const QString& path, QString* problem)
{
    const RegularFile::Contents file = RegularFile::read(path, RegularFile::kSettingsMax);
    // Cleared first, so text the caller left in `problem` never survives a successful read.
    if (problem)
        problem->clear();
    if (!file.read())
        return Protocol::Hitachi902; // what loadIni says of the file is said once, there
    QByteArray unknown;
    const Protocol p = protocolOf(file.bytes, &unknown);
    if (problem && !unknown.isEmpty())
        *problem = QCoreApplication::translate("ZelvanSettings", "Datoteka %1 sadrži nepoznat protokol (%2); koristi se Hitachi 902.")
                       .arg(path, RegularFile::excerpt(unknown));
    return p;
}
