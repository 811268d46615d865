#pragma once
// The archive viewer's data: Arhiva.mdb opened read-only, the archived headers of the
// current filter as a cursor that holds only a few pages around the current header (keyset
// pages on AZR_Cdi, so any archive size steps alike), and the items of the current header,
// read through the archive's index on identification number and date. Every typed value
// reaches SQLite as a bound value.
#include "URanijiRezultati.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <deque>
#include <functional>
#include <optional>
#include <utility>

class QSqlQuery;
namespace Db {
class Error;
}

namespace Arhiva {

// One archived result header with its patient's data (a row of ArhivaZRT).
struct TZaglavlje {
    qint64 AZR_Cdi = 0;
    QVariant PAC_CdiPacijenti;
    QString PAC_CosIdentNo;
    QString PAC_DssIme;
    QString PAC_DssPrezime;
    QString ZRT_CosIdentNo;
    QString PAC_DssPol;
    QString PAC_VldDatumRodjenja; // ISO date as stored, empty when none
    bool PAC_OplStampaj = false;
    QString ZRT_VldDatum; // ISO date as stored
    bool PAC_StampajDatRodj = false;
    QString PAC_DssKomentar;
    QString PAC_DssOdelenje;
    // The analyser of the header; 1 in archives written before there were several.
    int ZRT_OpiAnalizator = 1;
    // The personal number; empty when none or in archives written before it was kept.
    QString PAC_CosJmbg;
    // A sample whose number had no patient at the day close: archived under that number.
    bool BezPacijenta() const { return PAC_CdiPacijenti.isNull(); }
};

// What stands in the patient's name for a sample archived without one.
inline const QString kBezPacijenta = QStringLiteral("bez pacijenta");

// One archived result item (a row of qrySRT).
struct TStavka {
    qint64 ASR_Cdi = 0;
    QString ZRT_CosIdentNo;
    QString SFK_CosSkracenica;
    QString SFK_DssNaziv;
    QVariant MAX_NusZeneOd, MAX_NusZeneDo, MAX_NusMuskarciOd, MAX_NusMuskarciDo;
    QString SFK_CosJedinice;
    QVariant SRT_CosRezultat;
    QString ARI_DssIme;
    QVariant SRT_OpiDisketa;
    QString SRT_CosPatVred;
    QString SRT_DssPrioritet;
    QString SRT_VldDatum;
    QVariant SRT_CosRezultatTekst; // as written in the day; null in rows archived before it was kept
    QString SRT_CosKanal; // empty in rows archived before it was kept
    // The delta mark ('D', '' when within the limit, empty when unchecked) with the previous
    // value and its ISO date; the critical acknowledgement: to whom, by whom, when, read back.
    QString SRT_CosDelta, SRT_CosDeltaPrethodni, SRT_VldDeltaPrethodni;
    QString SRT_DssKriticnoJavljeno, SRT_DssKriticnoJavio, SRT_VltKriticnoPotvrda;
    bool SRT_OplKriticnoProcitano = false;
    // The result as written in the day, else the archived number.
    QString Rezultat() const;
    // The test's short name, else its channel (a channel deleted from the code list).
    QString Skracenica() const;
    // The test's name, else as Skracenica.
    QString Naziv() const;
    // The acknowledgement of a critical result as the reports write it; empty otherwise.
    QString PotvrdaKriticnog() const;
};

// The criteria of the search window: an empty text or a null date adds no condition.
struct TKriterijumi {
    QString IdentBr, Ime, Prezime;
    QDate DatumRodjenjaOd, DatumRodjenjaDo, DatumOd, DatumDo;
    // The dates as typed, for the text of the status bar.
    QString tekstDatumRodjenjaOd, tekstDatumRodjenjaDo, tekstDatumOd, tekstDatumDo;
};

// The condition of the headers query: what the pages add to their WHERE, with its values.
struct TFilter {
    QString fts; // MATCH expression for the trigram index; empty when not used
    QStringList uslovi; // conditions on ArhivaZRT z, each with its values in `vrednosti`
    QVariantList vrednosti;
    std::optional<qint64> kljucOd, kljucDo; // the headers lie between these keys
    QString indeks; // the index the pages must read ArhivaZRT through; empty: SQLite's choice
    bool nista = false; // known to match no header
    QString opis; // the text shown in the status bar
};

// The headers of one filter in key order. Holds at most kStrana * 3 of them; a move past
// the pages held reads the next page by key.
class TKursorZaglavlja
{
public:
    static constexpr int kStrana = 64;

    explicit TKursorZaglavlja(QString fileName);
    // Starts on `filter`, at its first header. False on a database error (see greska()).
    bool Otvori(const TFilter& filter);
    // Reads the filter again around the current header (a new archived day shows up).
    bool Osvezi();
    bool Otvoren() const { return otvoren; }
    bool Prazan() const { return prozor.empty(); }
    const TZaglavlje* Tekuce() const;
    // One step; false when there is none that way (the cursor stays) or on an error.
    bool Sledeci();
    bool Prethodni();
    bool Prvi();
    // Calls `zaSvako` for every header of the filter from the first, page by page, until it
    // returns false; false on a database error. The cursor itself does not move.
    bool ZaSvako(const std::function<bool(const TZaglavlje&)>& zaSvako) const;
    // The number of headers of the filter, counted up to `granica` (more give granica).
    std::optional<int> Prebroj(int granica) const;
    // Where the current header stands among those of the filter: its ordinal from 1 and
    // their number; nullopt on a database error (see greska()) or without a header.
    std::optional<std::pair<qint64, qint64>> Polozaj();
    const TFilter& Filter() const { return filter; }
    QString greska() const { return poslednjaGreska; }
    // How many headers are held in memory now.
    int UMemoriji() const { return int(prozor.size()); }
    // The archive has the analyser column (upgrade 5); an older one gives analyser 1.
    bool imaAnalizator = false;
    // The archive has the personal number (upgrade 6).
    bool imaJmbg = false;

private:
    // A page after (napred) or before the key, in key order.
    std::optional<std::deque<TZaglavlje>> Strana(qint64 kljuc, bool napred, int koliko) const;
    // The headers of the filter before `kljuc` (all of them when null).
    std::optional<qint64> Broj(std::optional<qint64> doKljuca) const;
    // Runs `kolone` over the filter's headers with a key after (napred) or before `kljuc`, in
    // key order, at most `koliko` when given; the filter's values bound. Nullopt on an error.
    std::optional<QSqlQuery> Upit(const QString& kolone, qint64 kljuc, bool napred, std::optional<int> koliko) const;
    void Skrati();

    QString fileName;
    TFilter filter;
    bool otvoren = false;
    std::deque<TZaglavlje> prozor;
    int pozicija = -1;
    bool krajNazad = false; // nothing before the first header held
    // Polozaj, kept by the steps once counted; empty until asked after an opening.
    std::optional<qint64> redniBroj, ukupno;
    mutable QString poslednjaGreska;
};

// The items grid: the items of the current header, in the order of the grid's columns.
class TStavkeModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Kolona {
        Id, Skracenica, Naziv, Rezultat, Alarm, Disketa, PatoloskaVrednost, Prioritet, DatumAnalize,
        ZeneOd, ZeneDo, MuskarciOd, MuskarciDo, Jedinice, Delta, Prethodni, BrojKolona
    };
    using QAbstractTableModel::QAbstractTableModel;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void Postavi(QList<TStavka> stavke);
    const QList<TStavka>& Stavke() const { return stavke; }
    // The field name behind a column (its object name in the grid).
    static QString Polje(int kolona);

private:
    QList<TStavka> stavke;
};

class TDataModule1 : public QObject
{
    Q_OBJECT
public:
    enum class Otvaranje { Otvorena, NemaFajla, NijeBaza, NijeArhiva, NovijaVerzija, Ostecena };

    explicit TDataModule1(QObject* parent = nullptr);
    ~TDataModule1() override;

    // Arhiva.mdb, a bare name in the current folder.
    static QString fileName();
    // Opens the archive read-only (immutable on read-only media) and checks that it is one
    // this program reads and that its pages are intact.
    Otvaranje Otvori();
    // The message for a failed opening, for the user.
    static QString PorukaOtvaranja(Otvaranje ishod);
    // True when the archive has the trigram index (an archive not yet upgraded is searched
    // by reading the headers, which is slower).
    bool ImaIndekse() const { return imaIndekse; }
    // True when the archive has the dictionary of its numbers and names (texts too short for
    // the trigram index are then searched through it instead of reading the headers).
    bool ImaRecnik() const { return imaRecnik; }
    // How many headers carry, in `kolona`, a value holding `tekst` (the case of its letters
    // ignored); any number above `granica` is given as granica + 1.
    std::optional<qint64> BrojZaglavljaSaTekstom(const QString& kolona, const QString& tekst, qint64 granica) const;

    // The one-line statement of "Obriši filter", and the search's statement, as the user's
    // description of the filter; the headers query starts on its first header.
    static QString sqlSve();
    bool OtvoriZaglavlja(const TFilter& filter);
    bool Sve();
    // Builds the filter of the search criteria (bound values only) and opens it.
    std::optional<TFilter> NapraviFilter(const TKriterijumi& k);
    bool Pretrazi(const TKriterijumi& k, QString* opis = nullptr);

    TKursorZaglavlja ADOQPretragaZRT;
    TStavkeModel* ADOQPretragaSRT = nullptr;

    // Loads the items of the current header (none when its number or date is empty);
    // false on a database error (the grid is then empty).
    bool ADOQPretragaZRTAfterScroll();
    // Reads the items of one header.
    std::optional<QList<TStavka>> StavkeZaglavlja(const TZaglavlje& z) const;
    // The patient of header `z` as his identity, and his archived results found by it up to
    // that header's day, newest first, the header's own marked current; when he cannot be recognised (no personal number nor names and birth
    // date, two people, an archive before the personal number), the header's own results.
    // nullopt on a database error (see greska()).
    Identitet::Pacijent PacijentZaglavlja(const TZaglavlje& z) const;
    std::optional<Prethodni::Nalaz> IstorijaPacijenta(const TZaglavlje& z) const;
    // Number of items shown, "0" when the headers query is not open.
    QString BrojAnaliza() const;

    // What the report walks: every header of the current filter with its items, page by
    // page (never all in memory), until `zaSvako` returns false. Ask first when
    // ZaglavljaZaStampu(kGranicaStampe) reaches kGranicaStampe + 1.
    static constexpr int kGranicaStampe = 100;
    std::optional<int> ZaglavljaZaStampu(int granica) const { return ADOQPretragaZRT.Prebroj(granica + 1); }
    bool StampaniPodaci(const std::function<bool(const TZaglavlje&, const QList<TStavka>&)>& zaSvako) const;

    QString greska() const { return poslednjaGreska; }

private:
    QSqlDatabase Baza() const;
    // The first column of the first row of `sql`; nullopt (with greska()) on an error.
    std::optional<QVariant> vrednost(const QString& korak, const QString& sql, const QVariantList& v = {}) const;
    bool imaIndekse = false;
    bool imaRecnik = false;
    bool imaTekst = false; // the result text and channel columns (upgrade 4)
    bool imaDelta = false; // the delta mark and the acknowledgement in qrySRT (upgrade 9)
    mutable QString poslednjaGreska;
};

// The instance of the program (the windows reach the data through it).
extern TDataModule1* DataModule1;

// The reason of a failed statement; a damaged archive says so first, since its searches
// would otherwise end early as if there were nothing more.
QString OpisGreske(const QSqlQuery& q);
QString OpisGreske(const Db::Error& e);

namespace Pretraga {
// A GLOB pattern that finds `tekst` anywhere, ignoring the case of every letter.
QString GlobBezVelicineSlova(const QString& tekst);
// A LIKE pattern that finds `tekst` anywhere (the case folded by lower() on both sides).
QString LikeBezVelicineSlova(const QString& tekst);
// The condition that `kolona` holds a text anywhere, ignoring the case of every letter, with
// one value: Obrazac of the text. `server`: PostgreSQL, else SQLite.
QString Sadrzi(bool server, const QString& kolona);
QString Obrazac(bool server, const QString& tekst);
// An FTS5 phrase that matches `tekst` as a substring of the column `kolona`.
QString FtsFraza(const QString& kolona, const QString& tekst);
} // namespace Pretraga

} // namespace Arhiva
