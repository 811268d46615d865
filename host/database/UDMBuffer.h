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
};

extern TDMBuffer* const DMBuffer;
