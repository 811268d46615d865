#include "database/UDMBuffer.h"

#include "DbConnection.h"
#include "database/UDatotekeBaze.h"

namespace {
TDMBuffer instance;
} // namespace

TDMBuffer* const DMBuffer = &instance;

QSqlDatabase TDMBuffer::ADOConnection1() const
{
    return Db::connection(fileName());
}

QSqlQuery TDMBuffer::ADOQBuffer() const
{
    return DatotekeBaze::Pripremi(
        fileName(), QStringLiteral("SELECT BUF_CdiBuffer, BUF_DssCode FROM Buffer ORDER BY BUF_CdiBuffer"));
}

QSqlQuery TDMBuffer::ADOQDeleteBUF() const
{
    return DatotekeBaze::Pripremi(
        fileName(), QStringLiteral("DELETE FROM Buffer WHERE BUF_CdiBuffer = :BUF_CdiBuffer"));
}
