/*
 * Implements the two lists of the day. TPacijentiModel keeps its own copy of the query's result:
 * Otvori reads every row into `polja` (the columns) and `redovi` (the values) and rebuilds
 * `redZaglavlja`, which maps a header key to its row. Dopuni later appends only the rows the
 * "after" query returns for the last key held, and keeps that map in step. TRezultatiModel is a
 * QSqlQueryModel filled by UcitajSve. Its Otvori computes each row's reference-range text once,
 * and its data() reshapes several columns. Both find a column by looking up the name from Polje in
 * the record read last, so a column the query lacks gives index -1 and null values. Each
 * print-mark change runs through uTransakciji, which pairs the update with its audit row.
 */
#include "day/UModeliDana.h"

#include "day/UIzdavanje.h"

#include "DbConnection.h"
#include "RegionalFormat.h"
#include "database/UCitanjeModela.h"
#include "database/UDataModule.h"
#include "evaluation/UOpsegZaPrikaz.h"
#include "DbQuery.h"
#include "DbTransaction.h"
#include "day/URevizijaStavke.h"
#include "UIdentitetPacijenta.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {
// Only the first ten characters are parsed, so a date with a time of day appended keeps its
// yyyy-MM-dd part. Text that does not parse gives an invalid QDate, and callers then show the raw
// value.
QDate isoDatum(const QVariant& v)
{
    return QDate::fromString(v.toString().left(10), Qt::ISODate);
}

// A row outside the model gives a null QVariant instead of a record read for a missing row. A
// field name the record lacks also gives a null value.
template <typename Model, typename Kolona> QVariant vrednost(const Model* model, int red, Kolona kolona)
{
    if (red < 0 || red >= model->rowCount())
        return {};
    return model->record(red).value(Model::Polje(kolona));
}

// Otvori compares these ordered lists to decide whether captions set with setHeaderData still
// belong to the same columns.
QStringList imenaKolona(const QSqlRecord& r)
{
    QStringList imena;
    for (int c = 0; c < r.count(); ++c)
        imena << r.fieldName(c);
    return imena;
}

QString daNe(bool da)
{
    return da ? QStringLiteral("da") : QStringLiteral("ne");
}

// Serves both as the step name of the write transaction and as the kind of every audit row written
// here.
const QString kStampa = QStringLiteral("stampa");

// A change of marks and its audit row in one write transaction; false when any of it failed
// (and nothing of it stays).
template <typename F> bool uTransakciji(F posao)
{
    // A Db::Error thrown by the connection, the transaction or the work is logged with qWarning
    // and becomes false. When the work returns false, commit is never reached.
    try {
        QSqlDatabase db = DataModule1->ADOConnection1();
        Db::WriteTransaction t(db, kStampa);
        if (!posao(db))
            return false;
        t.commit();
        return true;
    } catch (const Db::Error& e) {
        qWarning().noquote() << e.message();
        return false;
    }
}

// Linear scan that compares each cell's display data with the key. A null key or a missing column
// (-1) returns -1 at once instead of matching a null cell.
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
    // The SQL field names of the patients query. Indeks looks each one up in the columns read
    // last.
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
    case Kolona::Analizator: return QStringLiteral("ZRT_OpiAnalizator");
    case Kolona::Stanje: return QStringLiteral("ZRT_DssStanje");
    }
    return {};
}

// A flat table: no index has children.
int TPacijentiModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(redovi.size());
}

int TPacijentiModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : polja.count();
}

// Copies the column record and fills in the row's values. For a row outside the list, the columns
// come back without values.
QSqlRecord TPacijentiModel::record(int red) const
{
    QSqlRecord r = polja;
    if (red >= 0 && red < redovi.size()) {
        for (int c = 0; c < r.count(); ++c)
            r.setValue(c, redovi[red].value(c));
    }
    return r;
}

int TPacijentiModel::Indeks(Kolona kolona) const
{
    return polja.indexOf(Polje(kolona));
}

QVariant TPacijentiModel::Vrednost(int red, Kolona kolona) const
{
    // Null when the row is out of range or the query has no such column.
    const int c = Indeks(kolona);
    if (red < 0 || red >= redovi.size() || c < 0)
        return {};
    return redovi[red].value(c);
}

QVariant TPacijentiModel::data(const QModelIndex& index, int role) const
{
    // Only display and edit data are given; every other role is null. Edit data is always the
    // stored value, while display data maps the state text through Izdavanje and shows the birth
    // date in the regional short format. A state text that StanjeIz does not know, or a date that
    // does not parse, is shown as stored.
    if (!index.isValid() || index.row() >= redovi.size() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const QVariant v = redovi[index.row()].value(index.column());
    if (role == Qt::DisplayRole && index.column() == Indeks(Kolona::Stanje)) {
        const std::optional<Izdavanje::Stanje> s = Izdavanje::StanjeIz(v.toString());
        return s ? QVariant(Izdavanje::Naziv(*s)) : v;
    }
    if (role == Qt::DisplayRole && index.column() == Indeks(Kolona::DatumRodjenja)) {
        const QDate d = isoDatum(v);
        return d.isValid() ? QVariant(kratakDatum(d)) : v;
    }
    return v;
}

QVariant TPacijentiModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // A caption set with setHeaderData wins; otherwise the SQL field name is shown.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < polja.count())
        return naslovi.value(section, polja.fieldName(section));
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool TPacijentiModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role)
{
    // Captions are kept per section and survive Otvori and Dopuni as long as the column names stay
    // the same.
    if (orientation != Qt::Horizontal || section < 0 || section >= polja.count() ||
        (role != Qt::DisplayRole && role != Qt::EditRole))
        return false;
    naslovi.insert(section, value);
    emit headerDataChanged(orientation, section, section);
    return true;
}

bool TPacijentiModel::procitaj(QSqlQuery& upit, QSqlRecord& kolone, QList<QList<QVariant>>& u) const
{
    // The columns are taken before the rows, so a query with no rows still yields its columns.
    kolone = upit.record();
    const int kolona = kolone.count();
    while (upit.next()) {
        QList<QVariant> red;
        red.reserve(kolona);
        for (int c = 0; c < kolona; ++c)
            red << upit.value(c);
        u << std::move(red);
    }
    // All rows at once: the statement is then finished and holds no read lock that would
    // keep the worker's commits from being checkpointed.
    const bool ok = !upit.lastError().isValid();
    upit.finish();
    return ok;
}

void TPacijentiModel::dodajUIndeks(int od)
{
    // Indexes from row `od` to the end. With no key column, nothing is indexed. A key repeated in
    // the list maps to its later row, because insert replaces.
    const int c = Indeks(Kolona::Zaglavlje);
    for (int r = od; c >= 0 && r < redovi.size(); ++r)
        redZaglavlja.insert(redovi[r].value(c).toLongLong(), r);
}

bool TPacijentiModel::Otvori()
{
    // Everything is read before beginResetModel, so views see a single reset with the new rows. A
    // failed read empties even the columns, and Dopuni then falls back to Otvori.
    QSqlQuery upit = DataModule1->ADOQPrikazRezultataPoPacijentima();
    QSqlRecord kolone;
    QList<QList<QVariant>> novi;
    const bool ok = Db::exec(upit) && procitaj(upit, kolone, novi);
    beginResetModel();
    redZaglavlja.clear();
    if (ok) {
        // Captions are dropped only when the names or order of the columns changed.
        if (imenaKolona(polja) != imenaKolona(kolone))
            naslovi.clear();
        polja = kolone;
        redovi = std::move(novi);
        dodajUIndeks(0);
    } else {
        polja = QSqlRecord();
        redovi.clear();
        naslovi.clear();
    }
    endResetModel();
    return ok;
}

bool TPacijentiModel::Dopuni()
{
    // A list that never read its columns has nothing to append to.
    if (polja.isEmpty())
        return Otvori();
    // The key of the last row held is bound as `:Posle`; an empty list binds 0. The rows read are
    // appended as returned, and the columns of this read are not compared with `polja`.
    const QVariant zadnji = redovi.isEmpty() ? QVariant(qlonglong(0)) : Vrednost(int(redovi.size()) - 1, Kolona::Zaglavlje);
    QSqlQuery upit = DataModule1->ADOQPrikazRezultataPoPacijentimaPosle();
    upit.bindValue(QStringLiteral(":Posle"), zadnji);
    QSqlRecord kolone;
    QList<QList<QVariant>> novi;
    if (!Db::exec(upit) || !procitaj(upit, kolone, novi))
        return false;
    if (novi.isEmpty())
        return true;
    // With 10 rows held and 3 read, rows 10 to 12 are announced, and the index is extended from
    // row 10.
    const int od = int(redovi.size());
    beginInsertRows({}, od, od + int(novi.size()) - 1);
    redovi.append(std::move(novi));
    dodajUIndeks(od);
    endInsertRows();
    return true;
}

int TPacijentiModel::RedZaglavlja(const QVariant& zaglavlje) const
{
    // A null key gives -1. Any other value goes through toLongLong, so text that is not a number
    // is looked up as key 0.
    if (zaglavlje.isNull())
        return -1;
    return redZaglavlja.value(zaglavlje.toLongLong(), -1);
}

QDate TPacijentiModel::DanPrvogReda() const
{
    // An empty list gives a null value, and isoDatum turns it into an invalid date.
    return isoDatum(Vrednost(0, Kolona::Datum));
}

bool TPacijentiModel::PromeniOznakuZaStampu(int red, const QString& ko) const
{
    // No patient key (null or 0) returns false without touching the database.
    const QVariant pacijent = Vrednost(red, Kolona::Pacijent);
    if (pacijent.isNull() || pacijent.toLongLong() == 0)
        return false;
    // The current mark is taken from the row the list holds, so the mark written is the opposite
    // of what the list last read.
    const bool bila = Vrednost(red, Kolona::Stampaj).toInt() != 0;
    const QString predmet =
        Revizija::PredmetUzorka(Vrednost(red, Kolona::IdentNo).toString(), Vrednost(red, Kolona::Datum).toString());
    // The update and its audit row share one transaction. The audit row records the mark before
    // and after as "da" or "ne".
    return uTransakciji([&](const QSqlDatabase& db) {
        QSqlQuery update = DataModule1->ADOQUpdateStampaj();
        update.bindValue(QStringLiteral(":PAC_OplStampaj"), bila ? 0 : 1);
        update.bindValue(QStringLiteral(":PAC_CdiPacijenti"), pacijent);
        if (!Db::exec(update))
            return false;
        const QString polje = QStringLiteral("pacijent za štampu: ");
        Revizija::Upisi(db, {ko, kStampa, predmet, polje + daNe(bila), polje + daNe(!bila)});
        return true;
    });
}

bool TPacijentiModel::PromeniOznakeZaStampu(const QVariantList& zaglavlja, const QString& ko)
{
    if (zaglavlja.isEmpty())
        return true;
    // Reads the whole day into a local model, so the marks are turned from what is stored now, not
    // from a list some window holds.
    TPacijentiModel dan;
    if (!dan.Otvori())
        return false;
    bool ok = true;
    // Turning the same patient twice would undo the change. For example, two headers of one
    // patient give one turn.
    QSet<qlonglong> oznaceni;
    for (const QVariant& z : zaglavlja) {
        const int red = dan.RedZaglavlja(z);
        // Header keys the day does not hold are skipped and do not make the result false.
        if (red < 0)
            continue;
        const QVariant pacijent = dan.Vrednost(red, Kolona::Pacijent);
        // A header without patient has no mark to turn.
        if (pacijent.isNull() || pacijent.toLongLong() == 0 || oznaceni.contains(pacijent.toLongLong()))
            continue;
        oznaceni.insert(pacijent.toLongLong());
        // The call comes before `&& ok`, so every patient is still tried after one has failed.
        ok = dan.PromeniOznakuZaStampu(red, ko) && ok;
    }
    return ok;
}

bool TPacijentiModel::OdstiklirajSve(const QString& ko)
{
    return uTransakciji([&](const QSqlDatabase& db) {
        // The count is read inside the same transaction, before the clearing update, so the audit
        // row states how many marks this update cleared. An empty answer counts as 0.
        const qlonglong oznaceno =
            Db::first(Db::run(db, kStampa,
                              QStringLiteral("SELECT count(*) FROM tblPacijenti WHERE PAC_OplStampaj <> 0")))
                .value_or(QVariant(0))
                .toLongLong();
        QSqlQuery update = DataModule1->ADOQOdstiklirajZaStampu();
        if (!Db::exec(update))
            return false;
        // Nothing was marked: nothing changed.
        if (oznaceno > 0)
            Revizija::Upisi(db, {ko, kStampa, QStringLiteral("svi pacijenti"),
                                 QStringLiteral("označenih pacijenata: %1").arg(oznaceno),
                                 QStringLiteral("označenih pacijenata: 0")});
        return true;
    });
}

// ---------------------------------------------------------------------------------------
// Results

QVariant TRezultatiModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The query names the columns in Serbian; the header speaks the interface's language.
    const QVariant v = QSqlQueryModel::headerData(section, orientation, role);
    // The field name is the source text for tr. The QT_TR_NOOP marks in Polje put the same texts
    // into the translation files.
    if (role == Qt::DisplayRole && orientation == Qt::Horizontal)
        return tr(v.toString().toUtf8().constData());
    return v;
}

QString TRezultatiModel::Polje(Kolona kolona)
{
    // The query names the shown columns by their captions.
    switch (kolona) {
    case Kolona::Stavka: return QStringLiteral("SRT_CdiStavkeRezulataTestova");
    // QT_TR_NOOP only marks the literal for extraction and returns it unchanged. Polje therefore
    // gives the query's own untranslated caption, which Indeks needs to find the column.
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
    case Kolona::Delta: return QString::fromUtf8(QT_TR_NOOP("Delta"));
    case Kolona::Prethodni: return QString::fromUtf8(QT_TR_NOOP("Prethodni"));
    case Kolona::PrethodnaVrednost: return QStringLiteral("SRT_CosDeltaPrethodni");
    case Kolona::PrethodniDatum: return QStringLiteral("SRT_VldDeltaPrethodni");
    case Kolona::Podudaranje: return QStringLiteral("SRT_DssDeltaPodudaranje");
    }
    return {};
}

int TRezultatiModel::Indeks(Kolona kolona) const
{
    // Looked up in the current record on every call, so the result follows whatever query was read
    // last.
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
    // Any column of a row returns that row's "Patološke vrednosti" cell, so one value can style
    // the whole row.
    if (role == PatVredRole) {
        const int c = Indeks(Kolona::PatVred);
        return c < 0 ? QVariant() : QSqlQueryModel::data(this->index(index.row(), c), Qt::DisplayRole);
    }
    const int c = index.column();
    // Rows beyond the list read in Otvori get an empty string from value().
    if (c == Indeks(Kolona::Opseg) && role == Qt::DisplayRole)
        return opsezi.value(index.row());
    // The display of "Prethodni" is built as value plus date. For example, value "5.2" with a
    // valid date shows "5.2 (date)", and no previous value shows nothing. The tip of both
    // "Prethodni" and "Delta" explains the match.
    const bool prethodni = c == Indeks(Kolona::Prethodni) && role == Qt::DisplayRole;
    if (prethodni || ((c == Indeks(Kolona::Prethodni) || c == Indeks(Kolona::Delta)) && role == Qt::ToolTipRole)) {
        // From the query itself: record() reads through data().
        const auto polje = [&](Kolona k) {
            const int kolona = Indeks(k);
            return kolona < 0 ? QVariant() : QSqlQueryModel::data(this->index(index.row(), kolona), Qt::DisplayRole);
        };
        const QString vrednost = polje(Kolona::PrethodnaVrednost).toString();
        const QDate datum = isoDatum(polje(Kolona::PrethodniDatum));
        const QString kada = datum.isValid() ? kratakDatum(datum) : QString();
        if (prethodni)
            return vrednost.isEmpty() ? QString() : tr("%1 (%2)").arg(vrednost, kada);
        // A null delta means the item was never checked, so there is no tip.
        if (polje(Kolona::Delta).isNull())
            return {};
        const QString kako = Identitet::Opis(Identitet::IzKoda(polje(Kolona::Podudaranje).toString()));
        return vrednost.isEmpty() ? tr("Pacijent: %1").arg(kako)
                                  : tr("Prethodni rezultat %1 od %2; pacijent prepoznat %3").arg(vrednost, kada, kako);
    }
    // The stored integer becomes a check state; the display text is emptied so only the box shows.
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
    // Cleared first, so a failed or empty read leaves no ranges of a previous number.
    opsezi.clear();
    const bool ok = UcitajSve(this, std::move(q), greska);
    if (ok && rowCount() > 0) {
        try {
            // The patient is read once for all rows. If reading throws partway, the rows already
            // handled keep their text and the rest stay blank.
            const RefOpseg::Pacijent pacijent = OpsegZaPrikaz::ProcitajPacijenta(identNo);
            for (int r = 0; r < rowCount(); ++r)
                opsezi << OpsegZaPrikaz::Tekst(pacijent, Vrednost(r, Kolona::Disketa).toInt(),
                                              Vrednost(r, Kolona::Kanal).toString());
        } catch (const Db::Error& e) {
            // The results are what matters; the ranges left unread stay blank, once on record.
            OpsegZaPrikaz::ZapisiGresku(e);
        }
        const int c = Indeks(Kolona::Opseg);
        // UcitajSve already reset the model before the ranges were computed, so views must be told
        // that the range column changed.
        if (c >= 0)
            emit dataChanged(index(0, c), index(rowCount() - 1, c));
    }
    return ok;
}

int TRezultatiModel::RedStavke(const QVariant& stavka) const
{
    // The same linear scan as the others, over the item-key column.
    return red(this, Indeks(Kolona::Stavka), stavka);
}

bool TRezultatiModel::ImaDeltaProveru() const
{
    for (int r = 0; r < rowCount(); ++r) {
        // A null delta means the item was not checked.
        if (!Vrednost(r, Kolona::Delta).isNull())
            return true;
    }
    return false;
}

bool TRezultatiModel::PromeniOznakuZaStampu(int red, const QString& ko) const
{
    // The current mark comes from the row the list holds; the update writes its opposite.
    const bool bila = Vrednost(red, Kolona::ZaStampu).toInt() != 0;
    const QVariant stavka = Vrednost(red, Kolona::Stavka);
    return uTransakciji([&](const QSqlDatabase& db) {
        QSqlQuery update = DataModule1->ADOQUpdateStavkeZaStampu();
        update.bindValue(QStringLiteral(":SRT_OplZaStampu"), bila ? 0 : 1);
        update.bindValue(QStringLiteral(":SRT_CdiStavkeRezulataTestova"), stavka);
        // Anything but exactly one changed row, such as an item deleted meanwhile, returns false,
        // and the transaction is not committed.
        if (!Db::exec(update) || update.numRowsAffected() != 1)
            return false;
        // The item is read back inside the transaction for its audit subject and label. If it is
        // gone, the update is not committed either.
        const auto s = Revizija::ProcitajStavku(db, stavka.toLongLong());
        if (!s)
            return false;
        const QString polje =
            s->rezultat.first + QStringLiteral(" (") + s->rezultat.second + QStringLiteral(") za štampu: ");
        Revizija::Upisi(db, {ko, kStampa, s->predmet, polje + daNe(bila), polje + daNe(!bila)});
        return true;
    });
}
