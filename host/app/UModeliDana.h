#pragma once
// The two lists of the main window over the working day: the result headers with their
// patients, and the result items of one identification number. The SQL column names are
// spelt here only; a window names a column by its enum.
#include <QDate>
#include <QSqlQueryModel>
#include <QString>
#include <QVariant>

// The patients list (ADOQPrikazRezultataPoPacijentima): dates in the regional short format.
class TPacijentiModel : public QSqlQueryModel
{
    Q_OBJECT
public:
    enum class Kolona { Pacijent, Ime, Prezime, IdentNo, Pol, DatumRodjenja, Stampaj, Datum, Zaglavlje };
    static QString Polje(Kolona kolona);

    using QSqlQueryModel::QSqlQueryModel;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // The column of the result read last; -1 when it has no such column.
    int Indeks(Kolona kolona) const;
    QVariant Vrednost(int red, Kolona kolona) const;
    // Reads the whole list anew; an empty list when that fails.
    bool Otvori();
    // The row of a header key; -1 when the list does not hold it.
    int RedZaglavlja(const QVariant& zaglavlje) const;
    // The date of the first header of the list; invalid when there is none.
    QDate DanPrvogReda() const;
    // Turns the print mark of the row's patient over; false for a row without patient or
    // when the statement failed.
    bool PromeniOznakuZaStampu(int red) const;
    // Clears the print mark of every patient.
    static bool OdstiklirajSve();
};

// The results of one identification number (ADOQRezultati). "Za štampu" is shown as a
// check mark, "Vreme" as the time of day; PatVredRole gives any cell its row's
// "Patološke vrednosti", which decides how the whole row is drawn. "Referentni opseg" is the
// range the item is judged by for the patient of the number (OpsegZaPrikaz).
class TRezultatiModel : public QSqlQueryModel
{
    Q_OBJECT
public:
    static constexpr int PatVredRole = Qt::UserRole + 1;
    enum class Kolona {
        Stavka, IdentNo, Skracenica, Naziv, Rezultat, Jedinice, Opseg, Alarm, Disketa, PatVred, Prioritet, ZaStampu,
        Vreme, Kanal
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
    bool PromeniOznakuZaStampu(int red) const;

private:
    QStringList opsezi; // per row: the text of "Referentni opseg"
};
