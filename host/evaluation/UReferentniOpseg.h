#pragma once
// Which reference limits apply to a patient for a result item, and the flag they give.
// The intake, the re-evaluation, the held-set moves, hand entry, the printed report and
// the export all ask here, so a flag and the range shown beside it never disagree.
#include <QDate>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

namespace RefOpseg {

enum class Pol { Zenski, Muski, Nepoznat };
// Exactly "ženski" or "muški"; anything else (empty, a typo) is an unknown sex.
Pol PolIz(const QString& pacDssPol);

// A side without a limit (empty, not a number) limits nothing. The critical limits lie
// beyond the reference limits; a result past them must reach a physician at once.
struct Granice {
    std::optional<double> donja;
    std::optional<double> gornja;
    std::optional<double> kriticnaDonja;
    std::optional<double> kriticnaGornja;
    bool operator==(const Granice&) const = default;
};

// A limit or an age bound as stored: none when NULL, not a number or not finite.
std::optional<double> Granica(const QVariant& v);

// One row of tblMaxMinVrednosti with its age interval in days (qryDani).
struct Band {
    std::optional<double> danaOd;
    std::optional<double> danaDo;
    Granice zene;
    Granice muskarci;
};

// A band from ten columns of a row starting at `od`: DanaOd, DanaDo, the women's lower and
// upper limit, the men's, then the critical ones in the same order.
Band BandIz(const QSqlQuery& q, int od);

// The ranges of one channel, the first entered first.
struct Kanal {
    QList<Band> bandovi;
};

struct Pacijent {
    QString pol;            // PAC_DssPol
    QVariant datumRodjenja; // PAC_VldDatumRodjenja
    bool stampajDatRodj = false; // PAC_StampajDatRodj
};

// The patient's age in whole days, when his birth date may be used: "PAC_StampajDatRodj"
// on and a readable date that is not after `danas`.
std::optional<int> Starost(const Pacijent& p, const QDate& danas);

// The limits of `pol` for a patient of age `starostDana`: those of the first band whose
// interval holds the age (ends included), none when no band holds it. Without an age:
// the channel's age-independent range, the lowest lower and the highest upper limit over
// all its bands. An unknown sex is judged against the range that holds for both sexes:
// the smaller of the two lower limits and the larger of the two upper ones (a side that
// one sex leaves open stays open).
std::optional<Granice> GraniceZa(const Kanal& k, Pol pol, std::optional<int> starostDana);

// The rule: the limits a patient's result is judged by, and shown with.
std::optional<Granice> ZaPacijenta(const Kanal& k, const Pacijent& p, const QDate& danas);

// The range printed in the women's or the men's column for this patient: that sex's
// limits in the band his flag is taken from; for a patient of unknown sex both columns
// show the range he was judged by.
std::optional<Granice> ZaKolonu(const Kanal& k, const Pacijent& p, Pol kolona, const QDate& danas);

// "LL" below the critical lower limit, "HH" above the critical upper one (HL7 table 0078),
// else "L" below, "H" above, "" within, without limits, or for a result that is not a
// number: "no flag" is always the empty text. A value equal to a limit is within it.
QString Zastava(const QString& rezultat, const std::optional<Granice>& g);
// The comparison alone, for a value already read.
QString Zastava(double vrednost, const std::optional<Granice>& g);
// "HH" and "LL": the flags that must be acknowledged.
bool JeKriticna(const QString& zastava);

// The code list's channels with their ranges, read once.
class Opsezi
{
public:
    // Throws Db::Error naming `korak` when the ranges cannot be read.
    static Opsezi Ucitaj(QSqlDatabase db, const QString& korak);
    // The channel of a disk set and channel number (with no band when it has no range);
    // null when it is not in that disk set's code list.
    const Kanal* PoKanalu(int disketa, const QString& kanal) const;
    const Kanal* PoKljucu(qint64 sfk) const;
    // The channel key PoKanalu finds, 0 for none.
    qint64 Kljuc(int disketa, const QString& kanal) const;

private:
    QHash<qint64, Kanal> kanali;
    QHash<QString, qint64> kljucevi; // "disk set|channel" -> its key, one with ranges first
};

// The range as the report prints it: "lower - upper", each as SQLite writes a number
// (45.0, 3.5), an open side empty; empty without a range.
QString Tekst(const std::optional<Granice>& g);

// Makes the SQL functions that give the range of a patient known on `db`, over the ranges
// read now:
//   RefOpsegKolone(sfk, pol, rodjen, stampajDatRodj, 'Z' | 'M')  the column text (ZaKolonu)
//   RefOpsegGranica(sfk, pol, rodjen, stampajDatRodj, 0 | 1)     lower / upper (ZaPacijenta)
// Call again before each statement that uses them; the previous ranges are replaced.
// Throws Db::Error naming `korak`.
void PoznajFunkcije(QSqlDatabase db, const QString& korak);

} // namespace RefOpseg
