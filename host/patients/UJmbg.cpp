/*
 * Proveri checks a personal number: it trims it, demands exactly thirteen characters '0'–'9', and
 * compares the last one with KontrolnaCifra; Poruka turns a failing outcome into a message.
 */
#include "patients/UJmbg.h"

#include <QCoreApplication>

namespace Jmbg {

int KontrolnaCifra(const QString& cifre)
{
    int zbir = 0;
    // Digits i and i+6 share the weight 7−i. With twelve ones the sum is 2×27=54, 54 % 11 = 10, so
    // m = 1 and the check digit is 1.
    for (int i = 0; i < 6; ++i)
        zbir += (7 - i) * (cifre.at(i).digitValue() + cifre.at(i + 6).digitValue());
    const int m = 11 - zbir % 11;
    // 10 and 11 both give 0.
    return m > 9 ? 0 : m;
}

Ishod Proveri(const QString& jmbg)
{
    const QString s = jmbg.trimmed();
    if (s.isEmpty())
        return Ishod::Prazan;
    if (s.size() != 13)
        return Ishod::NijeTrinaestCifara;
    for (const QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return Ishod::NijeTrinaestCifara;
    return KontrolnaCifra(s) == s.at(12).digitValue() ? Ishod::Ispravan : Ishod::PogresnaKontrolnaCifra;
}

QString Poruka(Ishod ishod)
{
    switch (ishod) {
    case Ishod::NijeTrinaestCifara:
        return QCoreApplication::translate("Jmbg", "JMBG mora imati tačno 13 cifara.");
    case Ishod::PogresnaKontrolnaCifra:
        return QCoreApplication::translate("Jmbg", "JMBG nije ispravan: kontrolna cifra se ne slaže.");
    case Ishod::Prazan:
    case Ishod::Ispravan:
        break;
    }
    return {};
}

} // namespace Jmbg
