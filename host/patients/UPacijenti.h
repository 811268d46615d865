#pragma once
// The patients of the working day (tblPacijenti): the checks of the entry fields, the
// birth date as it is typed and stored, and the statements of patient entry. Each
// statement runs on the calling thread's connection, so the entry window's background
// jobs use their own. A failed statement throws Db::Error naming the step.
#include "UTabela.h"

#include <QCoreApplication>
#include <QDate>
#include <QList>
#include <QString>

#include <optional>

struct TPacijent {
    qint64 kljuc = 0; // PAC_CdiPacijenti; 0 for a patient not yet stored
    QString prezime;
    QString ime;
    QString identNo; // as typed, blanks included
    QString jmbg;    // the personal number, empty when not given
    QString odelenje;
    QString pol = QStringLiteral("muški");
    QString komentar;
    QDate datumRodjenja;
    bool stampajDatRodj = true;
};

namespace Pacijenti {

// Texts of the checks and of the duplicate refusal.
inline QString kDatumObavezan() { return QCoreApplication::translate("Pacijenti", "Morate uneti datum rođenja!"); }
inline QString kDatumNeispravan() { return QStringLiteral("Datum nije pravilno unet! Molim vas ponovite unos."); }
inline QString kIdentObavezan() { return QStringLiteral("Morate uneti identifikacioni broj!"); }
inline QString kIdentZauzet() { return QCoreApplication::translate("Pacijenti", "Pacijent sa tim identifikacionim brojem već postoji!"); }

// The analyser sends at most 13 characters; a longer number could never meet its results.
constexpr int kIdentNoMaxDuzina = 13;
constexpr int kTekstMaxDuzina = 50;
// The birth date of a patient whose date is not shown: this many days before today.
constexpr int kDanaSkrivenogDatuma = 109500;

QString Muski();
QString Zenski();

// The date as the program shows it everywhere (the regional short format, four-digit year).
QString PrikazDatuma(const QDate& datum);
// A typed birth date: day, month and a four-digit year in the order of the short format,
// blanks around allowed. Empty for text that is not such a date, for an impossible date
// (31.02.2020) and for a date after `danas`.
std::optional<QDate> ProcitajDatumRodjenja(const QString& tekst, const QDate& danas = QDate::currentDate());
// The placeholder birth date of a patient whose date is not shown.
QDate SkriveniDatumRodjenja(const QDate& danas = QDate::currentDate());

// One refusal of the field checks: its text and the field that gets the focus.
struct Zamerka {
    enum class Polje { DatumRodjenja, IdentNo, Jmbg } polje;
    QString tekst;
    bool operator==(const Zamerka&) const = default;
};
// The checks before an add or a change, in the order they are shown; none when the fields
// may be written. An empty birth date gives both date refusals; a personal number that is
// given must pass its check digit.
QList<Zamerka> ProveriPolja(const QString& datumRodjenja, const QString& identNo,
                            const QDate& danas = QDate::currentDate(), const QString& jmbg = {});

// ADODSPacijenti: all patients in key order.
QList<TPacijent> Svi();

enum class Upis { Upisan, IdentZauzet };
// ADOQPacFiltPoIdentNoThread and ADOQAppendPAC in one transaction: a number held by
// another patient (compared without letter case, blanks significant) writes nothing.
// The new key goes into `p.kljuc`. Each change writes its audit row, signed `ko`, in its
// own transaction.
Upis Dodaj(TPacijent& p, const QString& ko);
// ADOQFilPoIdentNoBezPac and ADOQUpdatePAC in one transaction; PAC_VldDatum stays. The
// audit row holds the changed fields only; a save that changes nothing writes none.
Upis Izmeni(const TPacijent& p, const QString& ko);
// ADOQBrisanjePacijenta: the patient row only; results under the number stay. A patient
// already gone changes nothing.
void Obrisi(qint64 kljuc, const QString& ko);

} // namespace Pacijenti

// The patient grid of the entry window (tvPacijenti): "Ime", "Prezime", "Ident. br.",
// "Odelenje", "Datum rođenja", "Pol", "Komentar" (its first line); read-only.
class TPacijentiTabela : public TTabela<TPacijent>
{
public:
    explicit TPacijentiTabela(QObject* parent = nullptr);
};
