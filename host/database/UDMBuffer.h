#pragma once
// The datasets of the intermediate store Buffer.mdb, prepared on the calling thread's
// connection.
#include "Schema.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

class TDMBuffer
{
public:
    static QString fileName() { return Schema::fileName(Schema::File::Buffer); }

    // A missing file gives a closed connection and is never created as an empty database.
    QSqlDatabase ADOConnection1() const;
    // The received texts, oldest first: BUF_CdiBuffer, BUF_DssCode.
    QSqlQuery ADOQBuffer() const;
    // :BUF_CdiBuffer
    QSqlQuery ADOQDeleteBUF() const;
    // The numbers of the rows after :posle, oldest first, at most :broj of them: the cost
    // of a look does not grow with what waits.
    QSqlQuery ADOQBufferPosle() const;
    // The text of one row (:BUF_CdiBuffer) and its analyser, read only when the row is taken.
    QSqlQuery ADOQTekstBUF() const;
    // How many rows follow :posle (at closing).
    QSqlQuery ADOQBrojPosle() const;
    // Whether any row up to :doBroja is still there, and its delete.
    QSqlQuery ADOQImaDo() const;
    QSqlQuery ADOQDeleteDo() const;
};

extern TDMBuffer* const DMBuffer;
