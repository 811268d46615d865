#pragma once
// The two lists of the main window over the working day: the result headers with their
// patients, and the result items of one identification number. The SQL column names are
// spelt here only; a window names a column by its enum.
#include <QAbstractTableModel>
#include <QDate>
#include <QHash>
#include <QList>
#include <QSqlRecord>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QString>
#include <QVariant>

// The patients list (ADOQPrikazRezultataPoPacijentima): dates in the regional short format.
// The rows are held by the model, not by a query, so that headers stored during the day are
// appended (Dopuni) without reading the day again: the cost of a stored message does not
// grow with the day.
class TPacijentiModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum class Kolona { Pacijent, Ime, Prezime, IdentNo, Pol, DatumRodjenja, Stampaj, Datum, Zaglavlje, Analizator, Stanje };
    static QString Polje(Kolona kolona);

    using QAbstractTableModel::QAbstractTableModel;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;
    // The columns of the list; with values, those of one row.
    QSqlRecord record() const { return polja; }
    QSqlRecord record(int red) const;

    // The column of the result read last; -1 when it has no such column.
    int Indeks(Kolona kolona) const;
    QVariant Vrednost(int red, Kolona kolona) const;
    // Reads the whole list anew; an empty list when that fails.
    bool Otvori();
    // Appends the headers stored after the last one the list holds; the rows held stay as
    // they are. Edits of patients and headers need Otvori.
    bool Dopuni();
    // The row of a header key; -1 when the list does not hold it.
    int RedZaglavlja(const QVariant& zaglavlje) const;
    // The date of the first header of the list; invalid when there is none.
    QDate DanPrvogReda() const;
    // Turns the print mark of the row's patient over; false for a row without patient or
    // when the statement failed. Each mark turned writes its audit row ("stampa"), signed
    // `ko`, in the same transaction.
    bool PromeniOznakuZaStampu(int red, const QString& ko) const;
    // Turns the print mark over of each patient of the given headers, once per patient
    // however many of his headers are given; false when a statement failed.
    static bool PromeniOznakeZaStampu(const QVariantList& zaglavlja, const QString& ko);
    // Clears the print mark of every patient; one audit row tells how many were marked.
    static bool OdstiklirajSve(const QString& ko);

private:
    // Reads the query's rows after the statement ran; false when a row could not be read.
    bool procitaj(QSqlQuery& upit, QSqlRecord& kolone, QList<QList<QVariant>>& u) const;
    void dodajUIndeks(int od);

    QSqlRecord polja;
    QList<QList<QVariant>> redovi;
    QHash<qlonglong, int> redZaglavlja;
    QHash<int, QVariant> naslovi;
};

// The results of one identification number (ADOQRezultati). "Za štampu" is shown as a
// check mark, "Vreme" as the time of day; PatVredRole gives any cell its row's
// "Patološke vrednosti", which decides how the whole row is drawn. "Referentni opseg" is the
// range the item is judged by for the patient of the number (OpsegZaPrikaz). "Delta" is
// the item's delta mark, "Prethodni" the previous result it was compared with and its date;
// their tip says how the patient was recognised.
class TRezultatiModel : public QSqlQueryModel
{
    Q_OBJECT
public:
    static constexpr int PatVredRole = Qt::UserRole + 1;
    enum class Kolona {
        Stavka, IdentNo, Skracenica, Naziv, Rezultat, Jedinice, Opseg, Alarm, Disketa, PatVred, Prioritet, ZaStampu,
        Vreme, Kanal, Delta, Prethodni, PrethodnaVrednost, PrethodniDatum, Podudaranje
    };
    static QString Polje(Kolona kolona);

    using QSqlQueryModel::QSqlQueryModel;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    int Indeks(Kolona kolona) const;
    QVariant Vrednost(int red, Kolona kolona) const;
    // Reads the items of `identNo`; an empty list when that fails, with the failed
    // statement and the driver's text in `greska` when given.
    bool Otvori(const QString& identNo, QString* greska = nullptr);
    // The row of an item key; -1 when the list does not hold it.
    int RedStavke(const QVariant& stavka) const;
    // Turns the print mark of the row's item over; false unless exactly that item changed.
    // Writes its audit row ("stampa"), signed `ko`, in the same transaction.
    bool PromeniOznakuZaStampu(int red, const QString& ko) const;
    // Some item of the list went through the delta check (its channel has a limit).
    bool ImaDeltaProveru() const;

private:
    QStringList opsezi; // per row: the text of "Referentni opseg"
};
