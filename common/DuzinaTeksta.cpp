/*
 * Cuts a text to a UTF-16 length, copying surrogate pairs whole or not at all and dropping lone
 * surrogates.
 */
#include "DuzinaTeksta.h"

QString DuzinaTeksta::skrati(const QString& tekst, int duzina)
{
    QString out;
    out.reserve(qMin<qsizetype>(tekst.size(), qMax(duzina, 0)));
    for (qsizetype i = 0; i < tekst.size(); ++i) {
        const QChar c = tekst[i];
        // Example: limit 3 on "ab" followed by one pair. After a and b the pair would need 4
        // units, so the result is "ab".
        if (c.isHighSurrogate() && i + 1 < tekst.size() && tekst[i + 1].isLowSurrogate()) {
            if (out.size() + 2 > duzina)
                break;
            out += c;
            out += tekst[++i];
        } else if (c.isSurrogate()) {
            continue;
        } else {
            if (out.size() + 1 > duzina)
                break;
            out += c;
        }
    }
    return out;
}
