/*
 * Reads an analyser's end-of-data code from its settings file as bracketed tokens, checks it, and
 * turns it into raw bytes. That code is then used to cut received bytes into complete texts and
 * messages. The caller appends to Received. UzmiZavrsene takes complete texts off its front,
 * Ogranici drops what can no longer complete, and Poruke splits a complete text into STX-framed
 * messages. EndCode must stay the byte form of EndCodeTokens, which the constructor and
 * PostaviEndCode keep in step.
 */
#include "UObradaPrimljenogKoda.h"

#include "Analizatori.h"
#include "AtomicFile.h"
#include "RegularFile.h"
#include "YUDlg.h"

#include <QCoreApplication>

namespace {
QByteArray firstLine(const QByteArray& content)
{
    // Stops at the first CR or LF; when there is neither, the whole content is the line.
    qsizetype end = 0;
    while (end < content.size() && content[end] != '\r' && content[end] != '\n')
        ++end;
    return content.left(end);
}

bool endsWith(const QByteArray& text, const QByteArray& code)
{
    // An empty code matches any text, so EndsWithEndCode is true whenever EndCode is empty.
    return text.size() >= code.size() && text.endsWith(code);
}
} // namespace

TObradaPrimljenogKoda::TObradaPrimljenogKoda(Variant variant, int analizator)
{
    // A positive analyser number reads that analyser's file; 0 or below reads the file of this
    // process.
    EndCodeFile = analizator > 0 ? Analizatori::Fajl(QStringLiteral("EndOfDataCode.txt"), analizator)
                                 : Analizatori::Fajl(QStringLiteral("EndOfDataCode.txt"));
    const RegularFile::Contents file = RegularFile::read(EndCodeFile, RegularFile::kSettingsMax);
    QString problem;
    if (file.state == RegularFile::Contents::State::Missing) {
        // Zelvan returns here with EndCode left empty, so UzmiZavrsene then hands all of Received
        // over as a single text.
        if (variant == Variant::Zelvan) {
            YUMessageDlg(QCoreApplication::translate("TObradaPrimljenogKoda", "Datoteka ") + EndCodeFile + QCoreApplication::translate("TObradaPrimljenogKoda", " ne postoji!"),
                         mtWarning, mbOK, 0);
            return;
        }
        // Also when it cannot be written (read-only folder): the default it would hold.
        AtomicFile::write(EndCodeFile, QByteArrayLiteral("[ETX]\r\n"));
        EndCodeTokens = kPodrazumevaniKod;
    } else if (file.read()) {
        // Blanks and empty lines around the code are how editors and people leave a file.
        EndCodeTokens = firstLine(file.bytes.trimmed()).trimmed();
        if (!IspravniTokeni(EndCodeTokens))
            problem = QCoreApplication::translate("TObradaPrimljenogKoda", "Datoteka ") + EndCodeFile +
                      QCoreApplication::translate("TObradaPrimljenogKoda", " ne sadrži ispravan kod kraja podataka (\"") +
                      RegularFile::excerpt(EndCodeTokens) + QStringLiteral("\")!");
    } else {
        // Any state other than missing or read shows the reader's own error text.
        problem = file.error;
    }
    if (!problem.isEmpty()) {
        // An end code that never matches, or matches every read, stops the intake without
        // a word; each program says so once and uses the default.
        if (!NeispravanKodPrijavljen.exchange(true))
            YUMessageDlg(problem + QCoreApplication::translate("TObradaPrimljenogKoda", " Koristi se ") + QLatin1String(kPodrazumevaniKod) + QLatin1Char('.'),
                         mtWarning, mbOK, 0);
        EndCodeTokens = kPodrazumevaniKod;
    }
    EndCode = TokensToText(EndCodeTokens);
}

bool TObradaPrimljenogKoda::IspravniTokeni(const QByteArray& s)
{
    static const QByteArrayList poznati = {"[STX]", "[ETX]", "[CR]", "[LF]", "[BCC]", "[CKSH]", "[CKSL]"};
    if (s.isEmpty())
        return false;
    qsizetype i = 0;
    while (i < s.size()) {
        // Tokens only: a literal character ("ETX", "<ETX>", a blank) is a slip of the pen,
        // and as part of the code it would never match what the analyser sends.
        if (s[i] != '[')
            return false;
        const qsizetype close = s.indexOf(']', i + 1);
        // Case-insensitive: "[etx]" passes, while "[ETX" without a closing bracket, or "[FOO]",
        // fails.
        if (close < 0 || !poznati.contains(s.mid(i, close - i + 1).toUpper()))
            return false;
        i = close + 1;
    }
    return true;
}

QByteArrayList TObradaPrimljenogKoda::UzmiZavrsene()
{
    QByteArrayList out;
    if (EndCode.isEmpty()) {
        if (!Received.isEmpty())
            out << Received;
        Received.clear();
        return out;
    }
    qsizetype pocetak = 0;
    qsizetype kraj;
    // Example: with EndCode ETX and Received "A<ETX>B<ETX>C", two texts come out and "C" stays for
    // later.
    while ((kraj = Received.indexOf(EndCode, pocetak)) >= 0) {
        kraj += EndCode.size();
        out << Received.mid(pocetak, kraj - pocetak);
        pocetak = kraj;
    }
    Received.remove(0, pocetak);
    return out;
}

QByteArray TObradaPrimljenogKoda::Ogranici()
{
    QByteArray odbaceno;
    if (EndCode.isEmpty())
        return odbaceno;
    const qsizetype start = Received.lastIndexOf(STX);
    const qsizetype pre = start < 0 ? Received.size() : start;
    // Bytes before the last STX (all of Received when there is none) are dropped only above
    // kNajviseBezStarta; a shorter lead is kept.
    if (pre > kNajviseBezStarta) {
        odbaceno = Received.left(pre);
        Received.remove(0, pre);
    }
    // No end code in it (the complete texts were taken first): it can never become one.
    if (start >= 0 && Received.size() > NajduzaPoruka()) {
        odbaceno += Received;
        Received.clear();
    }
    return odbaceno;
}

QByteArrayList TObradaPrimljenogKoda::Poruke(const QByteArray& text, const QByteArray& endCode,
                                             QByteArray& odbaceno)
{
    QByteArrayList out;
    if (endCode.isEmpty()) {
        out << text;
        return out;
    }
    qsizetype pocetak = 0;
    qsizetype kraj;
    while ((kraj = text.indexOf(endCode, pocetak)) >= 0) {
        kraj += endCode.size();
        const qsizetype kod = kraj - endCode.size();
        // Looks back from just before the end code for the nearest STX at or after pocetak.
        // Example: "xx<STX>ab<ETX>" sends "xx" to odbaceno and yields "<STX>ab<ETX>". An end code
        // right at pocetak has no room for an STX, so it is dropped whole.
        const qsizetype start = kod > pocetak ? text.lastIndexOf(STX, kod - 1) : -1;
        if (start >= pocetak) {
            odbaceno += text.mid(pocetak, start - pocetak);
            out << text.mid(start, kraj - start);
        } else {
            odbaceno += text.mid(pocetak, kraj - pocetak);
        }
        pocetak = kraj;
    }
    // Whatever follows the last end code is dropped as well.
    odbaceno += text.mid(pocetak);
    return out;
}

void TObradaPrimljenogKoda::PostaviEndCode(const QByteArray& tokens)
{
    EndCodeTokens = tokens;
    EndCode = TokensToText(tokens);
}

QByteArray TObradaPrimljenogKoda::TokensToText(const QByteArray& s)
{
    QByteArray out;
    out.reserve(s.size());
    qsizetype i = 0;
    while (i < s.size()) {
        const char c = s[i];
        if (c == '[') {
            const qsizetype close = s.indexOf(']', i + 1);
            if (close < 0) {
                // An unterminated "[" is kept as it stands: dropping the rest could
                // cut the end code off a message.
                out.append(s.mid(i));
                break;
            }
            const QByteArray token = s.mid(i, close - i + 1).toUpper();
            if (token == "[STX]")
                out.append(char(2));
            else if (token == "[ETX]")
                out.append(char(3));
            else if (token == "[CR]")
                out.append(char(13));
            else if (token == "[LF]")
                out.append(char(10));
            else if (token == "[BCC]")
                out.append('=');
            else if (token == "[CKSH]")
                out.append('3');
            else if (token == "[CKSL]")
                out.append('E');
            // A bracketed token not in the list, such as "[FOO]", yields no bytes; either way i
            // moves past its closing bracket.
            i = close + 1;
            continue;
        }
        // A byte of value 183 is written as a blank; every other byte is kept as it stands.
        out.append(static_cast<unsigned char>(c) == 183 ? ' ' : c);
        ++i;
    }
    return out;
}

QByteArray TObradaPrimljenogKoda::TextToTokens(const QByteArray& s)
{
    QByteArray out;
    out.reserve(s.size() * 2);
    // Reverses TokensToText for the mapped bytes. Any '3', '=' or 'E' in the text also becomes its
    // token, and TokensToText turns it back into the same byte.
    for (const char c : s) {
        switch (c) {
        case 2: out.append("[STX]"); break;
        case 3: out.append("[ETX]"); break;
        case 10: out.append("[LF]"); break;
        case 13: out.append("[CR]"); break;
        case '3': out.append("[CKSH]"); break;
        case '=': out.append("[BCC]"); break;
        case 'E': out.append("[CKSL]"); break;
        default: out.append(c);
        }
    }
    return out;
}

bool TObradaPrimljenogKoda::EndsWithEndCode() const
{
    return endsWith(Received, EndCode);
}

void TObradaPrimljenogKoda::ExtractPayload(bool& ok, QByteArray& payload) const
{
    // DisplayText holds tokens, so it is converted first. For example, "[STX]AB[ETX]" with EndCode
    // ETX gives payload "AB". On failure, payload is left as it was.
    const QByteArray s = TokensToText(DisplayText);
    ok = false;
    if (!s.isEmpty() && s[0] == STX && endsWith(s, EndCode)) {
        ok = true;
        payload = s.mid(1, s.size() - 1 - EndCode.size());
    }
}
