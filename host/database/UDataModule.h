#pragma once
// The datasets of the working database. The module keeps only their SQL: each dataset
// is handed out as a query prepared on the calling thread's connection, so the decoding
// worker and the form workers never share a connection with the main thread.
#include "Schema.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

class TDataModule1
{
public:
    static QString fileName() { return Schema::fileName(Schema::File::Zirevor902); }

    // The calling thread's connection to the working database. A missing file gives a
    // closed connection and is never created as an empty database.
    QSqlDatabase ADOConnection1() const;

    // Every result header with its patient's data, ordered by header key; a header
    // without patient has empty patient columns and PAC_CdiPacijenti NULL.
    QSqlQuery ADOQPrikazRezultataPoPacijentima() const;
    // The same list, only the headers after :Posle.
    QSqlQuery ADOQPrikazRezultataPoPacijentimaPosle() const;
    // Items of the headers of one identification number (:IdentNo), only those whose
    // channel is in the code list of the item's disk set; an empty or unknown alarm code
    // keeps the item, with an empty "Alarm".
    QSqlQuery ADOQRezultati() const;
    // All result headers, ordered by key (the last row is the header just stored).
    QSqlQuery ADODSZaglavljeRezultataTestova() const;
    QSqlQuery ADODSPacijenti() const;
    // The held sets, ordered by key (the last row is the set just stored).
    QSqlQuery ADODSDupliraniIdentNoZaglavlje() const;
    QSqlQuery ADOQPrazanIdentNoZaglavlje() const;
    // :SRT_OplZaStampu, :SRT_CdiStavkeRezulataTestova
    QSqlQuery ADOQUpdateStavkeZaStampu() const;
    // :PAC_OplStampaj, :PAC_CdiPacijenti
    QSqlQuery ADOQUpdateStampaj() const;
    QSqlQuery ADOQOdstiklirajZaStampu() const;
    // Back to 0 once Buffer.mdb is about to be replaced by its empty template, whose row
    // numbers start again at 1.
    QSqlQuery ADOQNulirajPrijemBuffer() const;
    // What the day looks like in four numbers (last header, headers, last item, last audit
    // row): another workstation's new result, removed header or changed patient changes it.
    QSqlQuery ADOQOtisakDana() const;

private:
    QSqlQuery prepared(const char* sql) const;
};

extern TDataModule1* const DataModule1;
