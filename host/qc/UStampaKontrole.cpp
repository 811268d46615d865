/*
 * Builds the quality-control print: loads the template, turns each control point into a row of the
 * points dataset and the period statistics into a one-row dataset, adds the header variables and,
 * when the template has a visible chart picture, the chart drawn at that picture's size, then has
 * the engine prepare the pages. Izracunaj passes only numeric values to the statistics, with the
 * target mean when a target is in force. Vreme and Potvrda format the time and acknowledgement
 * cells of each row.
 */
#include "qc/UStampaKontrole.h"

#include "RegionalFormat.h"
#include "ReportData.h"

namespace StampaKontrole {

namespace {
QVariant broj(std::optional<double> v)
{
    // A missing number becomes a null QVariant of type double instead of a 0.
    return v ? QVariant(*v) : QVariant(QMetaType::fromType<double>());
}

// The size of the template's first picture that shows the chart; none when it has none.
std::optional<QSizeF> velicinaGrafikona(const Report::Template& t)
{
    // Bands are searched in order; the first visible Picture whose source equals Grafikon,
    // ignoring case, gives the size, and any later one is not looked at.
    for (const Report::Band& b : t.bands)
        for (const Report::Object& o : b.objects)
            if (o.kind == Report::ObjectKind::Picture && o.visible &&
                o.source.compare(Grafikon(), Qt::CaseInsensitive) == 0)
                return o.rect.size();
    return std::nullopt;
}
} // namespace

StatistikaKontrole::Statistika Izracunaj(const Podaci& p)
{
    QList<double> v;
    // Points without a value are skipped, so n counts numeric results rather than rows.
    for (const KontrolnaTacka& t : p.tacke)
        if (t.vrednost)
            v << *t.vrednost;
    // Without a target the bias fields of the result stay empty.
    return StatistikaKontrole::Izracunaj(v, p.cilj ? std::optional<double>(p.cilj->srednja) : std::nullopt);
}

QString Vreme(const KontrolnaTacka& t)
{
    // Example: a point at 14:05:09 shows the regional short date, a space, then "14:05:09".
    return kratakDatum(t.vreme.date()) + QLatin1Char(' ') + t.vreme.toString(QStringLiteral("HH:mm:ss"));
}

QString Potvrda(const KontrolnaTacka& t)
{
    // Rows that rejected nothing get an empty cell, waiting rows "ne", the rest the
    // acknowledgement time to the minute with the note after a colon when one was typed.
    if (!t.odbacivanje())
        return {};
    if (t.cekaPotvrdu())
        return QStringLiteral("ne");
    QString s = kratakDatum(t.potvrdjeno.date()) + QLatin1Char(' ') + t.potvrdjeno.toString(QStringLiteral("HH:mm"));
    if (!t.potvrda.isEmpty())
        s += QStringLiteral(": ") + t.potvrda;
    return s;
}

Stampa::Priprema Pripremi(const QString& sablon, const Podaci& p, const Stampa::Promenljive& promenljive)
{
    Stampa::Priprema out;
    Report::Template t;
    // When the template cannot be loaded, out goes back with greska filled by the loader and ok at
    // its default; no data is built.
    if (!Report::load(sablon, t, &out.greska))
        return out;

    QList<QVariantList> redovi;
    // One row per point in the order of p.tacke; each row holds its values in the order of the
    // names given to the data source below.
    for (const KontrolnaTacka& k : p.tacke)
        redovi << QVariantList{Vreme(k),
                               k.identNo,
                               k.rezultat,
                               broj(k.vrednost),
                               broj(k.srednja),
                               broj(k.sd),
                               broj(k.z()),
                               k.pravilaTekst(),
                               k.odbacivanje() ? QStringLiteral("1") : QString(),
                               Potvrda(k)};
    Report::MemoryDataSource tacke({QStringLiteral("Vreme"), QStringLiteral("Kontrola"), QStringLiteral("Rezultat"),
                                    QStringLiteral("Vrednost"), QStringLiteral("CiljnaSrednja"),
                                    QStringLiteral("CiljnaSD"), QStringLiteral("SDIndeks"), QStringLiteral("Pravila"),
                                    QStringLiteral("Odbacivanje"), QStringLiteral("Potvrdjeno")},
                                   redovi);

    const StatistikaKontrole::Statistika s = Izracunaj(p);
    Report::MemoryDataSource statistika(
        {QStringLiteral("n"), QStringLiteral("Srednja"), QStringLiteral("SD"), QStringLiteral("CV"),
         QStringLiteral("CiljnaSrednja"), QStringLiteral("CiljnaSD"), QStringLiteral("Bias"),
         QStringLiteral("BiasProcenat")},
        {{s.n, s.n > 0 ? QVariant(s.srednja) : broj(std::nullopt), broj(s.sd), broj(s.cvProcenat),
          broj(p.cilj ? std::optional<double>(p.cilj->srednja) : std::nullopt),
          broj(p.cilj ? std::optional<double>(p.cilj->sd) : std::nullopt), broj(s.bias), broj(s.biasProcenat)}});

    Report::Data data;
    data.variables = {{QStringLiteral("Materijal"), p.materijal},
                      {QStringLiteral("Disketa"), QString::number(p.serija.disketa)},
                      {QStringLiteral("Kanal"), p.serija.kanal},
                      {QStringLiteral("Period"), kratakDatum(p.od) + QStringLiteral(" - ") + kratakDatum(p.do_)}};
    // The caller's variables are inserted after the built-in ones, so one of the same name
    // replaces it.
    data.variables.insert(promenljive);
    // The datasets are registered by address and are locals, so they must outlive Report::prepare,
    // which runs before this function returns.
    data.add(Tacke(), &tacke);
    data.add(Statistika(), &statistika);
    // The chart is drawn only with points, a drawing callback and a chart picture in the template;
    // otherwise no image is added.
    if (!p.tacke.isEmpty() && p.grafikon)
        if (const auto velicina = velicinaGrafikona(t))
            data.addImage(Grafikon(), p.grafikon(*velicina));

    out.ok = Report::prepare(t, data, out.izvestaj, &out.greska);
    // prazno marks a successful preparation that produced no pages, so callers can tell it apart
    // from a failure.
    out.prazno = out.ok && out.izvestaj.pages.isEmpty();
    return out;
}

} // namespace StampaKontrole
