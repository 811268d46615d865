/*
 * Checks typed field text as a whole or real number and reads the units file. CeoBroj parses the
 * text by hand. RealanBroj and Broj rely on ProcitajBroj, the evaluation's number reader.
 * UcitajJedinice turns the file's bytes into lines. The messages are translated in the
 * "ProveraUnosa" context.
 */
#include "reference/UProveraUnosa.h"

#include "Cp1250.h"
#include "ProgramFolder.h"
#include "RegularFile.h"
#include "evaluation/UProveraPatVred.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringDecoder>

#include <limits>

namespace {
bool cifra(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

int hexCifra(QChar c)
{
    if (cifra(c))
        return c.unicode() - '0';
    if (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
        return c.unicode() - 'a' + 10;
    if (c >= QLatin1Char('A') && c <= QLatin1Char('F'))
        return c.unicode() - 'A' + 10;
    return -1;
}

// Only the space character is skipped, so a tab before the number fails the check.
qsizetype preskociBlanko(const QString& s)
{
    qsizetype i = 0;
    while (i < s.size() && s[i] == QLatin1Char(' '))
        ++i;
    return i;
}
} // namespace

bool ProveraUnosa::CeoBroj(const QString& s)
{
    // Worked case: " -0x1F" skips one blank, takes the minus, sees "0x", reads 1 and F, reaches 31
    // and passes.
    qsizetype i = preskociBlanko(s);
    const qsizetype n = s.size();
    bool minus = false;
    if (i < n && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-')))
        minus = s[i++] == QLatin1Char('-');
    int osnova = 10;
    // A prefix with no digits after it, such as "$" or "0x", fails on the digit count at the end.
    if (i < n && (s[i] == QLatin1Char('$') || s[i] == QLatin1Char('x') || s[i] == QLatin1Char('X'))) {
        osnova = 16;
        ++i;
    } else if (i + 1 < n && s[i] == QLatin1Char('0') && (s[i + 1] == QLatin1Char('x') || s[i + 1] == QLatin1Char('X'))) {
        osnova = 16;
        i += 2;
    }
    // The magnitude may reach 2^31 only for a negative number.
    const qint64 granica = minus ? qint64(std::numeric_limits<qint32>::max()) + 1
                                 : qint64(std::numeric_limits<qint32>::max());
    qint64 vrednost = 0;
    qsizetype cifre = 0;
    for (; i < n; ++i, ++cifre) {
        const int c = osnova == 16 ? hexCifra(s[i]) : (cifra(s[i]) ? s[i].unicode() - '0' : -1);
        // Any other character fails, including a blank after the number.
        if (c < 0)
            return false;
        vrednost = vrednost * osnova + c;
        // The value is checked after every digit, so it stays small enough for qint64 however long
        // the text is. "-2147483648" reaches 2147483648 and passes. "2147483648" and "$80000000"
        // exceed 2147483647 and fail.
        if (vrednost > granica)
            return false;
    }
    return cifre > 0;
}

// ProcitajBroj accepts blanks after the number, so text ending in whitespace is refused before it
// is called, as is empty text.
bool ProveraUnosa::RealanBroj(const QString& s)
{
    // The evaluation's number format, which also allows blanks after the number.
    if (s.isEmpty() || s.back().isSpace())
        return false;
    double d = 0;
    return ProcitajBroj(s, d);
}

std::optional<double> ProveraUnosa::Broj(const QString& tekst)
{
    if (!RealanBroj(tekst))
        return std::nullopt;
    return tekst.trimmed().toDouble();
}

QStringList ProveraUnosa::JediniceVremena()
{
    return {QStringLiteral("dana"), QStringLiteral("nedelja"), QStringLiteral("meseci"), QStringLiteral("godina")};
}

QString ProveraUnosa::DatotekaJedinica()
{
    return ProgramFolder::file(QStringLiteral("Jedinice.txt"));
}

std::optional<QStringList> ProveraUnosa::UcitajJedinice(const QString& putanja, QString* odbijeno)
{
    // kListMax bounds how much of the file is read.
    const RegularFile::Contents f = RegularFile::read(putanja, RegularFile::kListMax);
    if (odbijeno)
        *odbijeno = f.error;
    if (!f.read())
        return std::nullopt;
    QByteArray bajtovi = f.bytes;
    // A leading UTF-8 byte order mark is dropped, so it does not stick to the first unit.
    if (bajtovi.startsWith("\xEF\xBB\xBF"))
        bajtovi.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString tekst = utf8.decode(bajtovi);
    // One invalid UTF-8 sequence sends the whole file through code page 1250; the two decodings
    // are never mixed.
    if (utf8.hasError())
        tekst = Cp1250::toUnicode(bajtovi);
    // CRLF is replaced before a lone CR, so Windows line ends do not turn into empty lines.
    // "mg/L\r\nU/L\r\n" gives "mg/L", "U/L" and one empty piece.
    tekst.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    tekst.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList linije = tekst.split(QLatin1Char('\n'));
    // Only that final empty piece is dropped, so an empty file gives an empty list rather than
    // nullopt. Blank lines inside the file stay as units.
    if (!linije.isEmpty() && linije.last().isEmpty())
        linije.removeLast();
    return linije;
}

QString ProveraUnosa::PorukaCeoBroj()
{
    return QCoreApplication::translate("ProveraUnosa", "Uneta vrednost nije validna!\rMoguće je uneti samo cele brojeve.");
}

QString ProveraUnosa::PorukaRealanBroj()
{
    return QCoreApplication::translate("ProveraUnosa", "Uneta vrednost nije validna!\rMoguće je uneti samo realne brojeve.");
}
