/*
 * Judges one result's change against the previous result under a channel's delta limit, and turns
 * a channel's stored columns into that limit. Proveri first checks that a limit exists, then that
 * a previous result exists and lies within the period, and only then compares the change.
 */
#include "evaluation/UDeltaProvera.h"

#include <cmath>

namespace Delta {

Ishod Proveri(const std::optional<Granica>& granica, double sada, const QDate& danas,
              const std::optional<Prethodni>& prethodni)
{
    if (!granica)
        return Ishod::BezGranice;
    if (!prethodni || !prethodni->datum.isValid())
        return Ishod::BezPrethodnog;
    // Days from the previous result to today. A negative age means a previous result dated after
    // today, which is treated as out of period. With dani 7, a result from 8 days ago is
    // IzvanPerioda.
    const qint64 starost = prethodni->datum.daysTo(danas);
    if (starost < 0 || starost > granica->dani)
        return Ishod::IzvanPerioda;
    const double razlika = std::fabs(sada - prethodni->vrednost);
    double promena = razlika;
    if (granica->vrsta == Vrsta::Procenat) {
        // Any change from zero is beyond every percentage.
        if (prethodni->vrednost == 0)
            return razlika > 0 ? Ishod::Prekoracena : Ishod::UGranici;
        // Example: previous 4.1, now 4.51: razlika 0.41, promena 0.41 / 4.1 * 100 = 10.
        promena = razlika / std::fabs(prethodni->vrednost) * 100.0;
    }
    // A change exactly at the limit passes, also where decimals do not add up exactly
    // (4.1 to 4.51 is 10 % on paper).
    const double tolerancija = 1e-9 * std::max(1.0, std::fabs(granica->granica));
    return promena > granica->granica + tolerancija ? Ishod::Prekoracena : Ishod::UGranici;
}

std::optional<Granica> IzPolja(const QVariant& granica, const QVariant& vrsta, const QVariant& dani)
{
    bool brojOk = false;
    bool daniOk = false;
    const double g = granica.toDouble(&brojOk);
    const int d = dani.toInt(&daniOk);
    // A null, unparsable or negative limit or period gives no limit at all, so Proveri answers
    // BezGranice.
    if (granica.isNull() || dani.isNull() || !brojOk || !daniOk || g < 0 || d < 0)
        return std::nullopt;
    // Any kind other than "%" after trimming, including an empty or NULL one, is taken as
    // absolute.
    return Granica{g, vrsta.toString().trimmed() == QLatin1String("%") ? Vrsta::Procenat : Vrsta::Apsolutna, d};
}

QString KodVrste(Vrsta vrsta)
{
    return vrsta == Vrsta::Procenat ? QStringLiteral("%") : QStringLiteral("A");
}

} // namespace Delta
