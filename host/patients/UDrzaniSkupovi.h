#pragma once
// The held sets: result sets set aside by the intake because their identification number
// already had results (tblDupliraniIdentNoZaglavlje / Stavke) or came empty
// (tblPrazanIdentNoZaglavlje / Stavke), and the moves that bring them into the day tables.
//
// Each move is one transaction on the calling thread's connection: the new number, the
// header, the items, the print marks of the earlier results and the removal of the held
// set succeed together or not at all. A failed move leaves the day and the holding areas
// exactly as they were and names the step that failed.
#include "DbQuery.h"
#include "UTabela.h"

#include <QList>
#include <QString>

struct TDrzanoZaglavlje {
    qint64 kljuc = 0;
    QString identNo;
    QString sampleNo;
    QString positionNo;
};

// One result of a held set, with, for a rerun, the earlier result it takes the place of.
struct TDrzanaStavka {
    qint64 kljuc = 0;  // the held item
    QString analiza;   // the abbreviation of its channel on its disk set (the channel number without one)
    QString rezultat;
    QString patVred;
    QString vreme;     // when it was measured; a held rerun has only its set's date
    QString prethodni; // the latest day result of the number on the same channel and disk set
    QString prethodnaPatVred;
    QString vremePrethodnog;
};

namespace DrzaniSkupovi {

// ADODSDupliraniIdentNoZaglavlje and ADOQPrazanIdentNoZaglavlje, in key order. A read that
// fails throws Db::Error, never an empty list in its place.
QList<TDrzanoZaglavlje> Duplirani();
QList<TDrzanoZaglavlje> Prazni();

// The results of one held set, in the order they came; for a held duplicate each with its
// earlier result (the one a join unmarks). Throws Db::Error as above.
QList<TDrzanaStavka> StavkeDuplikata(qint64 drzaniKljuc);
QList<TDrzanaStavka> StavkePraznog(qint64 drzaniKljuc);

enum class Korak {
    Nijedan,
    Pocetak,          // BEGIN (the database stayed locked longer than the wait)
    PromenaBroja,     // ADOQIdentNoUpdate / ADOQPizIdentNoUpdate
    CitanjeDrzanog,   // the held header and its number
    Destikliranje,    // DestiklirajPrethodne
    TrazenjeZaglavlja, // ADQOFiltriranoPoIdentNo / ADOQZRTFilPoIdentNo
    NovoZaglavlje,    // ADOQAppendDIZuZRT / ADOQPrebaciIzPizUZrt
    IzmenaZaglavlja,  // ADOQPrebacIzDIZUZRT
    PonovnoTrazenje,  // the target header looked up again
    KopiranjeStavki,  // ADOQPrebaciIzDISUSRT / ADOQPrebaciIzPISUSRT, with the items' flags
    Brisanje,         // ADOQBrisiDiz / ADOQBrisiPIZ, with the held items
    Revizija,         // the move's audit row
    Potvrda,          // COMMIT
};

struct Ishod {
    Korak neuspeliKorak = Korak::Nijedan;
    QString greska; // the driver's text, for the log
    qint64 ciljnoZaglavlje = 0;
    bool novoZaglavlje = false;
    int destiklirano = 0; // earlier items whose print mark was cleared
    bool ok() const { return neuspeliKorak == Korak::Nijedan; }
};

// Join (Pridruzi): the held duplicate set joins the day header(s) of its own number.
// Every day header of the number takes over the held header's fields; when the day has
// no header of the number any more (archived meanwhile) one is made from the held header.
// The latest earlier item of each held item's channel on the same disk set loses its
// print mark; the held items are added marked, stamped now.
// Each move writes one audit row signed `ko` ("spajanje" or "dodela": the number, and the
// results it brought).
Ishod Pridruzi(qint64 drzaniKljuc, const QString& ko);
// Change (Promeni): the held duplicate set takes `noviBroj` as typed and joins under it.
Ishod Promeni(qint64 drzaniKljuc, const QString& noviBroj, const QString& ko);
// The held set without number takes `broj` as typed and moves into the day: under the
// first day header of that number, or under a new header made from the held one. The
// items keep their print marks and times.
Ishod DodeliBroj(qint64 drzaniKljuc, const QString& broj, const QString& ko);

} // namespace DrzaniSkupovi

// The results of the selected held set, read-only: a rerun's new and earlier result side by
// side ("Analiza", "Novi rezultat", "Prethodni rezultat", "Vreme prethodnog"), else
// "Analiza", "Rezultat", "Vreme". A flagged result shows its flag after it.
class TDrzaneStavkeTabela : public TTabela<TDrzanaStavka>
{
public:
    TDrzaneStavkeTabela(bool ponovljene, QObject* parent = nullptr);
};

// The grid of a held-set window: "Ident. br.", "SampleNo", "PositionNo"; read-only.
class TDrzanaZaglavljaTabela : public TTabela<TDrzanoZaglavlje>
{
public:
    explicit TDrzanaZaglavljaTabela(QObject* parent = nullptr);
};
