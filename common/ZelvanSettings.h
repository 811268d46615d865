#pragma once
// The receiver's two settings files: the port settings in ComPodesavanja.Ini (the format the
// laboratory's Windows port library writes) and the answer delay in VremeOdziva.txt.
// Plain Core code, so the rules are tested without a port.
#include <QByteArray>
#include <QByteArrayList>
#include <QSerialPort>
#include <QString>

#include <optional>

namespace ZelvanSettings {

// The port's properties as the settings file can set them; the initial values are the port
// library's defaults, which a missing file or key leaves in place.
struct Port {
    QString name = QStringLiteral("COM1");
    qint32 baudRate = 9600;
    QSerialPort::DataBits dataBits = QSerialPort::Data8;
    QSerialPort::StopBits stopBits = QSerialPort::OneStop;
    QSerialPort::Parity parity = QSerialPort::NoParity;
    QSerialPort::FlowControl flowControl = QSerialPort::NoFlowControl;

    bool operator==(const Port&) const = default;
};

// The section of the file: the name of the port component.
inline constexpr char kSection[] = "ComPort1";

// The value of `key` in `section`, as the Windows profile functions read it: section and key
// names without letter case, blanks around the value dropped, one pair of enclosing quotes
// removed, the first occurrence wins. Empty optional when the key is absent.
std::optional<QByteArray> iniValue(const QByteArray& content, const QByteArray& section,
                                   const QByteArray& key);

// Applies the keys found in `content` to `port`; a missing key leaves its property as it
// is, a value not in the list gives that property's fallback (9600 baud, 1 stop bit,
// 8 data bits, no parity; "Custom" flow control, which keeps the flow control as it is).
// `unknown` collects "Key=value" of each value not in its list.
void applyIni(const QByteArray& content, Port& port, QByteArrayList* unknown = nullptr);

// The values the file knows for each property, in its spelling and in the order the
// settings dialog lists them ("Custom" baud rate and flow control are not offered: they
// only keep what the file already had).
QByteArrayList baudRateTexts();
QByteArrayList dataBitsTexts();
QByteArrayList stopBitsTexts();
QByteArrayList parityTexts();
QByteArrayList flowControlTexts();

// The port's properties in the file's spelling; a rate outside the list is "Custom".
struct Texts {
    QByteArray baudRate, dataBits, stopBits, parity, flowControl;
    bool operator==(const Texts&) const = default;
};
Texts textsOf(const Port& port);
// Sets the properties named by `texts` (letter case ignored) on `port`. A rate may also be
// any whole number above 0 (a custom rate). False, with the key of the first text that is
// not in its list in `unknownKey`, when one is not; `port` is then left unchanged.
bool applyTexts(const Texts& texts, Port& port, QByteArray* unknownKey = nullptr);

// Reads `path` into `port` when the file exists; false when it does not or cannot be read.
// `problem` names the file and why it was not read (not a regular file, too large) or which
// of its values are unknown; empty when there is nothing to say.
bool loadIni(const QString& path, Port& port, QString* problem = nullptr);

// Answer delay in milliseconds used when VremeOdziva.txt is missing or does not hold one.
inline constexpr int kDefaultDelayMs = 100;
// The longest delay taken from the file: every message waits this long, unstored and
// unanswered, so a larger value would hold the intake up for minutes to weeks.
inline constexpr int kMaxDelayMs = 10000;

// The delay as read: `valid` is false when the file exists but its first line is not a
// whole number from 0 to kMaxDelayMs (`ms` is then the default, `line` what was there).
struct Delay {
    int ms = kDefaultDelayMs;
    bool valid = true;
    QByteArray line;
    // The file was not read: why, naming it.
    QString refused;
};
Delay delayOf(const QByteArray& content);
Delay loadDelay(const QString& path);
// The warning shown for an invalid delay, naming the value used.
QString delayWarning(const Delay& delay);

// The first line of the delay file as a whole number of milliseconds. A missing file, an
// empty one, or a first line that is not a whole number from 0 to kMaxDelayMs gives the
// default: a delay the analyser is known to accept is safer than none or an endless one.
int delayFromText(const QByteArray& content);
int readDelay(const QString& path);

// The analyser's protocol on the line: the key Protokol of the section Analizator in
// ComPodesavanja.Ini, "Hitachi902" or "ASTM" (E1381 frames, E1394 records), letter case
// ignored. A folder without the key goes on as it always has, with the Hitachi 902.
enum class Protocol { Hitachi902, Astm };
inline constexpr char kAnalyserSection[] = "Analizator";
// `unknown` gets "Protokol=value" when the value is not one of the two (Hitachi 902 is then used).
Protocol protocolOf(const QByteArray& content, QByteArray* unknown = nullptr);
// From the file at `path`; `problem` names the file and the unknown value, or why the file
// was not read; empty when there is nothing to say. A missing file gives Hitachi 902.
Protocol loadProtocol(const QString& path, QString* problem = nullptr);

} // namespace ZelvanSettings
