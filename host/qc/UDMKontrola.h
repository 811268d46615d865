#pragma once
// The data of quality control in Zirevor902.mdb: the materials register with its targets,
// the control results the intake records, the Westgard rules they broke, and the
// acknowledgements of rejections. Every function works on the connection it is given.
#include "DbQuery.h"
#include "qc/UWestgard.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <optional>

struct DekodiranaPoruka;

struct KontrolniMaterijal {
    qint64 id = 0;
    QString naziv;
    int nivo = 1;
    QString lot;
    QDate istice;
    QString pozicija; // the position number it is run under (empty: not by position)
    QString sampleNo; // or its sample number
    bool aktivan = true;
};

struct KontrolniCilj {
    qint64 id = 0;
    qint64 materijal = 0;
    int disketa = 1;
    QString kanal;
    double srednja = 0;
    double sd = 0;
    QDate od;
};

// One control series: a material (0: the unassigned results) on a channel of a disk set.
struct KontrolnaSerija {
    qint64 materijal = 0;
    int disketa = 1;
    QString kanal;
};

// One stored control result with the target that applied and the rules it broke.
struct KontrolnaTacka {
    qint64 id = 0;
    QDateTime vreme;
    QString identNo;
    QString rezultat;
    std::optional<double> vrednost;
    std::optional<double> srednja;
    std::optional<double> sd;
    QList<Westgard::Pravilo> pravila;
    // A rejection waits for its acknowledgement until `potvrdjeno` is set: then when it
    // was given and the text typed.
    QDateTime potvrdjeno;
    QString potvrda;
    bool odbacivanje() const;
    bool cekaPotvrdu() const { return odbacivanje() && !potvrdjeno.isValid(); }
    QString pravilaTekst() const;
    std::optional<double> z() const;
};

// An open rejection, for the main window's warning.
struct OtvorenoOdbacivanje {
    qint64 krsenje = 0;
    qint64 kontrolniRezultat = 0;
    QDateTime vreme;
    QString materijal; // name, or empty for an unassigned result
    int disketa = 1;
    QString kanal;
    QString pravilo;
    QString rezultat;
};

namespace DMKontrola {

// ---- Intake ----
// Records the items of a control message stored under header `headerId` and evaluates the
// rules on each, inside the caller's transaction. Never throws and never fails the
// message: a failure undoes only what this call wrote (a savepoint) and writes
// KontrolaKvaliteta.txt. Returns the number of rejections recorded.
int ZabeleziKontrolu(QSqlDatabase db, const DekodiranaPoruka& poruka, const QString& identNo,
                     int disketa, qint64 headerId);
// Error file of a control result that could not be recorded.
inline QString DatotekaGreske() { return QStringLiteral("KontrolaKvaliteta.txt"); }

// Position and sample numbers compare trimmed and without leading zeros ("007" is "7").
QString NormalizujBroj(const QString& broj);
// The active material that the analyser's sample or position number identifies; the
// newest one when several do (a register kept by SacuvajMaterijal never has several).
std::optional<KontrolniMaterijal> MaterijalZa(QSqlDatabase db, const QString& sampleNo,
                                              const QString& positionNo);

// A read that fails throws Db::Error: the window writes it to the error file
// (ZapisiGresku) and shows the database's own words, never an empty list in its place.
void ZapisiGresku(const QString& gde, const Db::Error& e);

// ---- Register ----
// A change that is refused or fails throws Db::Error; its databaseText() is what the user
// reads: a sentence of the register's, or the database's own words (never the statement).
QList<KontrolniMaterijal> Materijali(QSqlDatabase db);
// An active material is refused when another active one has its position or sample number.
// Each change of the register writes its audit row ("kontrola", signed `ko`) in its transaction.
qint64 SacuvajMaterijal(QSqlDatabase db, const KontrolniMaterijal& m, const QString& ko);
// A material with recorded results is kept (its chart would lose its name): false, and
// `imaRezultate` set.
bool ObrisiMaterijal(QSqlDatabase db, qint64 id, const QString& ko, bool* imaRezultate = nullptr);
QList<KontrolniCilj> Ciljevi(QSqlDatabase db, qint64 materijal);
// A target's mean and SD lie within what the analyser can send (six characters); a SD of
// 1e308 or a mean of nan would silence or trip every rule.
constexpr double kNajvecaVrednost = 999999;
// Why a mean, or a SD, cannot be a target's; empty when it can.
std::optional<QString> NeispravnaSrednja(double srednja);
std::optional<QString> NeispravanSD(double sd);
// Refused (with one of those sentences) when the mean or SD cannot be a target's.
qint64 SacuvajCilj(QSqlDatabase db, const KontrolniCilj& c, const QString& ko);
void ObrisiCilj(QSqlDatabase db, qint64 id, const QString& ko);
// The target in force for a series on `dan`: the one with the latest start date not after it.
std::optional<KontrolniCilj> CiljNaDan(QSqlDatabase db, const KontrolnaSerija& s, const QDate& dan);

// ---- Charts and statistics ----
// The disk sets and channels a material has results or targets for (only results: with
// `samoSRezultatima`).
QList<KontrolnaSerija> Serije(QSqlDatabase db, qint64 materijal, bool samoSRezultatima = false);
// The materials that have results (0: unassigned results).
QSet<qint64> MaterijaliSRezultatima(QSqlDatabase db);
// The series' results from `od` to `do_` (whole days), oldest first.
QList<KontrolnaTacka> Tacke(QSqlDatabase db, const KontrolnaSerija& s, const QDate& od, const QDate& do_);
// The numeric values of the series that broke no rejecting rule, oldest first, up to `dan`.
QList<double> VrednostiUKontroli(QSqlDatabase db, const KontrolnaSerija& s, const QDate& dan);

// ---- Rejections ----
QList<OtvorenoOdbacivanje> OtvorenaOdbacivanja(QSqlDatabase db);
// Records an acknowledgement with `tekst` for the one rejected control result that rule
// violation `krsenje` belongs to: its open rules are closed, no other result's. Returns how
// many it closed (0: none was open, and nothing is recorded).
int Potvrdi(QSqlDatabase db, const QString& tekst, qint64 krsenje, const QString& ko);

} // namespace DMKontrola
