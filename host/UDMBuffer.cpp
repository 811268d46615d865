/*
 * Hands out the buffer data module's connection and its two prepared statements, each opened
 * through DatotekeBaze on the database of fileName(); DMBuffer points at the module's one
 * instance.
 */
#include "UDMBuffer.h"

#include "UDatotekeBaze.h"

namespace {
TDMBuffer instance;
} // namespace

TDMBuffer* const DMBuffer = &instance;

QSqlDatabase TDMBuffer::ADOConnection1() const
{
    return DatotekeBaze::PostojecaKonekcija(fileName());
}

QSqlQuery TDMBuffer::ADOQBuffer() const
{
    // Rows come back in BUF_CdiBuffer order.
    return DatotekeBaze::Pripremi(
        fileName(), QStringLiteral("SELECT BUF_CdiBuffer, BUF_DssCode FROM Buffer ORDER BY BUF_CdiBuffer"));
}

QSqlQuery TDMBuffer::ADOQDeleteBUF() const
{
    return DatotekeBaze::Pripremi(
        fileName(), QStringLiteral("DELETE FROM Buffer WHERE BUF_CdiBuffer = :BUF_CdiBuffer"));
}
