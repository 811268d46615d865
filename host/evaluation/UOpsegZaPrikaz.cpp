#include "evaluation/UOpsegZaPrikaz.h"

#include "DbConnection.h"
#include "Schema.h"
#include "evaluation/UProveraPatVred.h"
#include "intake/USkladistenjeRezultata.h"

#include <QSqlQuery>

namespace OpsegZaPrikaz {

namespace {
QSqlDatabase baza()
{
    return Db::connection(Schema::fileName(Schema::File::Zirevor902));
}
} // namespace

Pacijent ProcitajPacijenta(const QString& identNo)
{
    Pacijent p;
    QSqlQuery q(baza());
    if (!q.prepare(QStringLiteral("SELECT PAC_DssPol, PAC_VldDatumRodjenja FROM tblPacijenti WHERE PAC_CosIdentNo = ? "
                                  "COLLATE NOCASE ORDER BY PAC_CdiPacijenti LIMIT 1")))
        return p;
    q.addBindValue(identNo);
    if (Db::exec(q) && q.next()) {
        p.pol = q.value(0).toString();
        p.datumRodjenja = q.value(1);
    }
    return p;
}

QString Tekst(const Pacijent& pacijent, int disketa, const QString& kanal)
{
    // The intake's rule: the women's limits for "ženski", the men's for everyone else.
    const bool zene = pacijent.pol == QStringLiteral("ženski");
    const int starost = TSkladistenjeRezultata::StarostDana(pacijent.datumRodjenja);
    std::optional<TProveraPatVred::Granice> g;
    try {
        TProveraPatVred provera(baza());
        g = provera.Opseg(zene, starost, disketa, kanal);
    } catch (const GreskaBaze&) {
        return {};
    }
    if (!g)
        return {};
    const auto broj = [](double v) { return QString::number(v, 'g', 10); };
    if (g->donja && g->gornja)
        return broj(*g->donja) + QStringLiteral(" - ") + broj(*g->gornja);
    if (g->donja)
        return QStringLiteral("≥ ") + broj(*g->donja);
    if (g->gornja)
        return QStringLiteral("≤ ") + broj(*g->gornja);
    return {};
}

} // namespace OpsegZaPrikaz
