/*
 * Backs the two day lists with query models whose columns are found by name: Polje maps each enum
 * value to the name the query gives the column, Indeks looks that name up in the last result read,
 * and Vrednost reads a cell through it. The patients model reshapes birth dates for display. The
 * results model builds a range text per row after each read and shows the print mark as a check
 * box. Both print-mark toggles write through DataModule1's update statements and do not read the
 * list again.
 */
#include "app/UModeliDana.h"

#include "DbConnection.h"
#include "RegionalFormat.h"
#include "database/UCitanjeModela.h"
#include "database/UDataModule.h"
#include "evaluation/UOpsegZaPrikaz.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace {
// Only the first ten characters count, so a stamp with a time after the date still gives its day;
// text not in yyyy-MM-dd form gives an invalid date.
QDate isoDatum(const QVariant& v)
{
    return QDate::fromString(v.toString().left(10), Qt::ISODate);
}

// A row outside the result gives a null QVariant instead of reading past the end.
template <typename Model, typename Kolona> QVariant vrednost(const Model* model, int red, Kolona kolona)
{
    if (red < 0 || red >= model->rowCount())
        return {};
    return model->record(red).value(Model::Polje(kolona));
}

// Linear search over the display data of `kolona`, compared as QVariants; the first matching row
// wins, so with duplicate keys later rows are never found. A null key, or a column the result
// lacks (Indeks gave -1), gives -1.
template <typename Model> int red(const Model* model, int kolona, const QVariant& kljuc)
{
    if (kljuc.isNull() || kolona < 0)
        return -1;
    for (int r = 0; r < model->rowCount(); ++r) {
        if (model->index(r, kolona).data() == kljuc)
            return r;
    }
    return -1;
}
} // namespace

// ---------------------------------------------------------------------------------------
// Patients

QString TPacijentiModel::Polje(Kolona kolona)
{
    // An enum value outside the switch falls through to an empty name, which Indeks then reports
    // as -1.
    switch (kolona) {
    case Kolona::Pacijent: return QStringLiteral("PAC_CdiPacijenti");
    case Kolona::Ime: return QStringLiteral("PAC_DssIme");
    case Kolona::Prezime: return QStringLiteral("PAC_DssPrezime");
    case Kolona::IdentNo: return QStringLiteral("ZRT_CosIdentNo");
    case Kolona::Pol: return QStringLiteral("PAC_DssPol");
    case Kolona::DatumRodjenja: return QStringLiteral("PAC_VldDatumRodjenja");
    case Kolona::Stampaj: return QStringLiteral("PAC_OplStampaj");
    case Kolona::Datum: return QStringLiteral("ZRT_VldDatum");
    case Kolona::Zaglavlje: return QStringLiteral("ZRT_CdiZaglavljeRezultataTestova");
    }
    return {};
}

int TPacijentiModel::Indeks(Kolona kolona) const
{
    // Looked up on every call, so it always follows the columns of whatever Otvori read last.
    return record().indexOf(Polje(kolona));
}

QVariant TPacijentiModel::Vrednost(int red, Kolona kolona) const
{
    return vrednost(this, red, kolona);
}

QVariant TPacijentiModel::data(const QModelIndex& index, int role) const
{
    // Only the shown text changes; other roles keep the raw value, and a value that is not an ISO
    // date is shown as it came.
    if (role == Qt::DisplayRole && index.column() == Indeks(Kolona::DatumRodjenja)) {
        const QVariant v = QSqlQueryModel::data(index, role);
        const QDate d = isoDatum(v);
        return d.isValid() ? QVariant(kratakDatum(d)) : v;
    }
    return QSqlQueryModel::data(index, role);
}

bool TPacijentiModel::Otvori()
{
    return UcitajSve(this, DataModule1->ADOQPrikazRezultataPoPacijentima());
}

int TPacijentiModel::RedZaglavlja(const QVariant& zaglavlje) const
{
    return red(this, Indeks(Kolona::Zaglavlje), zaglavlje);
}

QDate TPacijentiModel::DanPrvogReda() const
{
    // Row 0 in the query's order; an empty list gives a null value and so an invalid date.
    return isoDatum(Vrednost(0, Kolona::Datum));
}

bool TPacijentiModel::PromeniOznakuZaStampu(int red) const
{
    const QVariant pacijent = Vrednost(red, Kolona::Pacijent);
    // A null or zero patient key means the header has no patient, so no statement is run.
    if (pacijent.isNull() || pacijent.toLongLong() == 0)
        return false;
    QSqlQuery update = DataModule1->ADOQUpdateStampaj();
    // The new mark is the opposite of what the model holds: non-zero becomes 0, zero or null
    // becomes 1. The model is not read again, so the old mark stays shown until the next Otvori.
    update.bindValue(QStringLiteral(":PAC_OplStampaj"), Vrednost(red, Kolona::Stampaj).toInt() != 0 ? 0 : 1);
    update.bindValue(QStringLiteral(":PAC_CdiPacijenti"), pacijent);
    return Db::exec(update);
}

bool TPacijentiModel::OdstiklirajSve()
{
    QSqlQuery update = DataModule1->ADOQOdstiklirajZaStampu();
    return Db::exec(update);
}

// ---------------------------------------------------------------------------------------
// Results

QVariant TRezultatiModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The query names the columns in Serbian; the header speaks the interface's language.
    const QVariant v = QSqlQueryModel::headerData(section, orientation, role);
    // Only horizontal display captions go through tr, with the caption text itself as the key;
    // everything else passes through unchanged.
    if (role == Qt::DisplayRole && orientation == Qt::Horizontal)
        return tr(v.toString().toUtf8().constData());
    return v;
}

QString TRezultatiModel::Polje(Kolona kolona)
{
    // The query names the shown columns by their captions.
    switch (kolona) {
    case Kolona::Stavka: return QStringLiteral("SRT_CdiStavkeRezulataTestova");
    // QT_TR_NOOP only marks the text for the translation tools; the untranslated caption is
    // returned, which is the name the query gives the column and what headerData later translates.
    case Kolona::IdentNo: return QString::fromUtf8(QT_TR_NOOP("Ident br"));
    case Kolona::Skracenica: return QString::fromUtf8(QT_TR_NOOP("Skraćenica"));
    case Kolona::Naziv: return QString::fromUtf8(QT_TR_NOOP("Naziv"));
    case Kolona::Rezultat: return QString::fromUtf8(QT_TR_NOOP("Rezultat"));
    case Kolona::Alarm: return QString::fromUtf8(QT_TR_NOOP("Alarm"));
    case Kolona::Disketa: return QString::fromUtf8(QT_TR_NOOP("Disketa"));
    case Kolona::PatVred: return QString::fromUtf8(QT_TR_NOOP("Patološke vrednosti"));
    case Kolona::Prioritet: return QString::fromUtf8(QT_TR_NOOP("Prioritet"));
    case Kolona::ZaStampu: return QString::fromUtf8(QT_TR_NOOP("Za štampu"));
    case Kolona::Vreme: return QString::fromUtf8(QT_TR_NOOP("Vreme"));
    case Kolona::Jedinice: return QString::fromUtf8(QT_TR_NOOP("Jedinice"));
    case Kolona::Opseg: return QString::fromUtf8(QT_TR_NOOP("Referentni opseg"));
    case Kolona::Kanal: return QStringLiteral("SRT_CosKanal");
    }
    return {};
}

int TRezultatiModel::Indeks(Kolona kolona) const
{
    return record().indexOf(Polje(kolona));
}

QVariant TRezultatiModel::Vrednost(int red, Kolona kolona) const
{
    return vrednost(this, red, kolona);
}

QVariant TRezultatiModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    // PatVredRole ignores the asked column and reads the row's "Patološke vrednosti" cell, so any
    // cell can be drawn by its row's state; a result without that column gives null.
    if (role == PatVredRole) {
        const int c = Indeks(Kolona::PatVred);
        return c < 0 ? QVariant() : QSqlQueryModel::data(this->index(index.row(), c), Qt::DisplayRole);
    }
    const int c = index.column();
    // The range text comes from opsezi, not from the query; a row past the list gives an empty
    // string.
    if (c == Indeks(Kolona::Opseg) && role == Qt::DisplayRole)
        return opsezi.value(index.row());
    // The stored number is hidden and shown only as a centred check state: non-zero is checked.
    if (c == Indeks(Kolona::ZaStampu)) {
        if (role == Qt::CheckStateRole)
            return QSqlQueryModel::data(index, Qt::DisplayRole).toInt() != 0 ? Qt::Checked : Qt::Unchecked;
        if (role == Qt::DisplayRole)
            return {};
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
    } else if (c == Indeks(Kolona::Vreme)) {
        // The column is narrow: the time of day, the whole stamp as the tip.
        if (role == Qt::DisplayRole)
            return QSqlQueryModel::data(index, role).toString().mid(11, 8);
        if (role == Qt::ToolTipRole)
            return QSqlQueryModel::data(index, Qt::DisplayRole);
    }
    return QSqlQueryModel::data(index, role);
}

bool TRezultatiModel::Otvori(const QString& identNo, QString* greska)
{
    QSqlQuery q = DataModule1->ADOQRezultati();
    q.bindValue(QStringLiteral(":IdentNo"), identNo);
    // Cleared before the read, so a failed or empty read leaves no ranges of the previous number
    // behind.
    opsezi.clear();
    const bool ok = UcitajSve(this, std::move(q), greska);
    // One text per row, appended in row order, so opsezi's index is the row.
    if (ok && rowCount() > 0) {
        // The patient is read once for the whole list, since every row is of the same
        // identification number.
        const RefOpseg::Pacijent pacijent = OpsegZaPrikaz::ProcitajPacijenta(identNo);
        for (int r = 0; r < rowCount(); ++r)
            opsezi << OpsegZaPrikaz::Tekst(pacijent, Vrednost(r, Kolona::Disketa).toInt(),
                                          Vrednost(r, Kolona::Kanal).toString());
        const int c = Indeks(Kolona::Opseg);
        // Views that drew the column while opsezi was still empty are told to fetch the whole
        // column again.
        if (c >= 0)
            emit dataChanged(index(0, c), index(rowCount() - 1, c));
    }
    return ok;
}

int TRezultatiModel::RedStavke(const QVariant& stavka) const
{
    // Same search as the patients list, on the item key column.
    return red(this, Indeks(Kolona::Stavka), stavka);
}

bool TRezultatiModel::PromeniOznakuZaStampu(int red) const
{
    QSqlQuery update = DataModule1->ADOQUpdateStavkeZaStampu();
    // Same flip as for patients: a shown non-zero mark becomes 0, anything else 1.
    update.bindValue(QStringLiteral(":SRT_OplZaStampu"), Vrednost(red, Kolona::ZaStampu).toInt() != 0 ? 0 : 1);
    update.bindValue(QStringLiteral(":SRT_CdiStavkeRezulataTestova"), Vrednost(red, Kolona::Stavka));
    // A key that matches no row affects 0 rows and so counts as a failure even though the
    // statement ran.
    return Db::exec(update) && update.numRowsAffected() == 1;
}
