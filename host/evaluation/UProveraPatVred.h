#pragma once
// Pathological value evaluation: "H" above, "L" below the reference range of a channel
// for the patient's sex and age in days.
//
// Main-thread operations and their Thread twins behave alike; they differ in the error
// file they write and are meant for the thread that calls them: each runs on the calling
// thread's own connection to Zirevor902.mdb.
//
// A channel without a range row that covers the age (or missing from the code list of
// the disk set), and a side of a range whose limit is empty, flag nothing: a limit that is
// not there is not read as 0.
//
// Lookups that cannot run throw Db::Error; they are not the evaluation's to hide.
#include "DbQuery.h"
#include "evaluation/UReferentniOpseg.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <optional>
#include <stdexcept>
#include <string_view>

// The evaluation's number format: the point as decimal separator, an optional sign and
// exponent, blanks around; no thousands separator. "5,1" and "<5" are not numbers.
bool ProcitajBroj(const QString& tekst, double& vrednost);
// The same on UTF-8 bytes as the database hands them over, without a QString; no answer
// when the text holds anything beyond ASCII (ask the QString form then).
std::optional<bool> ProcitajBroj(std::string_view tekst, double& vrednost);

// The evaluation with its lookups prepared once on one connection, for callers that
// evaluate many results (the decoding worker, the re-evaluation run).
class TProveraPatVred
{
public:
    enum class Operacija { ZaZeneLiH, ZaMuskarceLiH, ZaZeneLiHThread, ZaMuskarceLiHThread };

    explicit TProveraPatVred(QSqlDatabase db);

    // The age-and-sex evaluation. The flag is written only when the result is out of range.
    void Proveri(Operacija op, int starostDana, int disketa, const QString& kanal,
                 const QString& rezultat, QString& patVred);
    // The sex-only evaluation against the channel's age-independent range; always clears
    // the flag first.
    void ProveriOpste(bool zene, int sfkCdi, QString& patVred, double rezultat);

    // The ranges of a disk set's channel; nullopt when the channel has none or is not in
    // that disk set's code list.
    std::optional<RefOpseg::Kanal> KanalZa(int disketa, const QString& kanal, const QString& korak);
    // The flag of a patient's result by the one rule (RefOpseg::ZaPacijenta): "HH", "H", "L", "LL" or "".
    QString OceniZaPacijenta(const RefOpseg::Pacijent& p, int disketa, const QString& kanal,
                             const QString& rezultat, const QString& korak);

    static QString ImeOperacije(Operacija op);
    static QString DatotekaGreske(Operacija op);
    static QString PorukaGreske(Operacija op);

private:
    std::optional<RefOpseg::Kanal> kanal(const Db::Statement& upit, const QVariantList& vrednosti,
                                         const QString& korak);

    QSqlDatabase db;
};

void ProveraPatVredZaZeneLiH(int starostDana, int disketa, const QString& kanal,
                             const QString& rezultat, QString& patVred);
void ProveraPatVredZaMuskarceLiH(int starostDana, int disketa, const QString& kanal,
                                 const QString& rezultat, QString& patVred);
void ProveraPatVredZaZeneLiHThread(int starostDana, int disketa, const QString& kanal,
                                   const QString& rezultat, QString& patVred);
void ProveraPatVredZaMuskarceLiHThread(int starostDana, int disketa, const QString& kanal,
                                       const QString& rezultat, QString& patVred);
void ProveraPatVredOpsteZaMuskarce(int sfkCdi, QString& patVred, double rezultat);
void ProveraPatVredOpsteZaZene(int sfkCdi, QString& patVred, double rezultat);
