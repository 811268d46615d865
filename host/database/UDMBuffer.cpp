/*
 * One shared instance hands out Buffer statements, each prepared on the calling thread's
 * connection through DatotekeBaze::Pripremi. No query or connection is stored, so every call
 * returns a fresh prepared query. The caller binds the named parameters before executing it.
 */
#include "database/UDMBuffer.h"

#include "DbConnection.h"
#include "database/UDatotekeBaze.h"

namespace {
// Kept in an unnamed namespace, so other files reach it only through the exported pointer.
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

QSqlQuery TDMBuffer::ADOQBufferPosle() const
{
    // The caller passes the last key it saw as :posle, so each page continues after it without
    // rereading earlier rows.
    return DatotekeBaze::Pripremi(fileName(), QStringLiteral("SELECT BUF_CdiBuffer FROM Buffer WHERE BUF_CdiBuffer > "
                                                             ":posle ORDER BY BUF_CdiBuffer LIMIT :broj"));
}

QSqlQuery TDMBuffer::ADOQTekstBUF() const
{
    return DatotekeBaze::Pripremi(fileName(),
                                  QStringLiteral("SELECT BUF_DssCode, BUF_OpiAnalizator FROM Buffer WHERE BUF_CdiBuffer = :BUF_CdiBuffer"));
}

QSqlQuery TDMBuffer::ADOQBrojPosle() const
{
    return DatotekeBaze::Pripremi(fileName(),
                                  QStringLiteral("SELECT COUNT(*) FROM Buffer WHERE BUF_CdiBuffer > :posle"));
}

QSqlQuery TDMBuffer::ADOQImaDo() const
{
    return DatotekeBaze::Pripremi(
        fileName(), QStringLiteral("SELECT EXISTS (SELECT 1 FROM Buffer WHERE BUF_CdiBuffer <= :doBroja)"));
}

QSqlQuery TDMBuffer::ADOQDeleteDo() const
{
    return DatotekeBaze::Pripremi(fileName(), QStringLiteral("DELETE FROM Buffer WHERE BUF_CdiBuffer <= :doBroja"));
}
