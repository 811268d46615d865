/*
 * Gives the windows a reference range as text, and logs a failed read of it. It reads the
 * patient's sex and birth data, finds the channel's ranges through TProveraPatVred, and lets
 * RefOpseg pick the limits for that patient as of today. Every query goes through the connection
 * of the same schema file.
 */
#include "evaluation/UOpsegZaPrikaz.h"

#include "DbConnection.h"
#include "ErrorLog.h"
#include "Schema.h"
#include "evaluation/UProveraPatVred.h"

#include <QDate>
#include <QSqlQuery>

namespace OpsegZaPrikaz {

namespace {
QSqlDatabase baza()
{
    return Db::connection(Schema::fileName(Schema::File::Zirevor902));
}
} // namespace

RefOpseg::Pacijent ProcitajPacijenta(const QString& identNo)
{
    RefOpseg::Pacijent p;
    // Identification numbers match case-insensitively, and with duplicates the lowest patient key
    // wins.
    QSqlQuery q = Db::run(baza(), QStringLiteral("ADOQPacijent"),
                          QStringLiteral("SELECT PAC_DssPol, PAC_VldDatumRodjenja, PAC_StampajDatRodj FROM tblPacijenti "
                                         "WHERE PAC_CosIdentNo = ? COLLATE NOCASE ORDER BY PAC_CdiPacijenti LIMIT 1"),
                          {identNo});
    // With no row, the default-constructed Pacijent is returned unchanged.
    if (q.next()) {
        p.pol = q.value(0).toString();
        p.datumRodjenja = q.value(1);
        p.stampajDatRodj = q.value(2).toInt() != 0;
    }
    return p;
}

QString Tekst(const RefOpseg::Pacijent& pacijent, int disketa, const QString& kanal)
{
    std::optional<RefOpseg::Granice> g;
    TProveraPatVred provera(baza());
    const std::optional<RefOpseg::Kanal> k =
        provera.KanalZa(disketa, kanal, QStringLiteral("ADOQMaxMinVredFiltPoKanIDis"));
    if (k)
        g = RefOpseg::ZaPacijenta(*k, pacijent, QDate::currentDate());
    if (!g)
        return {};
    // Up to 10 significant digits in the C locale: 6.10 becomes "6.1" and 3.9 stays "3.9", always
    // with a point.
    const auto broj = [](double v) { return QString::number(v, 'g', 10); };
    if (g->donja && g->gornja)
        return broj(*g->donja) + QStringLiteral(" - ") + broj(*g->gornja);
    if (g->donja)
        return QStringLiteral("≥ ") + broj(*g->donja);
    if (g->gornja)
        return QStringLiteral("≤ ") + broj(*g->gornja);
    // Neither limit is set: no text.
    return {};
}

void ZapisiGresku(const Db::Error& e)
{
    // The database's own words first: the statement after them may be cut.
    const QString zasto = e.databaseText().isEmpty() ? QString() : e.databaseText() + QStringLiteral("; ");
    ErrorLog::write(DatotekaGreske(),
                    {(QStringLiteral("OpsegZaPrikaz; ") + e.step() + QStringLiteral(": ") + zasto + e.description()).left(1000)});
}

} // namespace OpsegZaPrikaz
