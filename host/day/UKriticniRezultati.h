#pragma once
// Critical results ("HH", "LL") wait until someone records to whom they were reported, by
// whom, when, and that the receiver read the value back. Until then they are announced
// again at an interval, without ever stopping the intake.
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QString>

#include <functional>

namespace Kriticni {

struct Rezultat {
    qint64 stavka = 0; // SRT_CdiStavkeRezulataTestova
    QString identNo;
    QString pacijent; // surname and first name, empty without a patient
    QString naziv;    // the channel's name
    QString rezultat;
    QString jedinice;
    QString zastava;  // "HH" or "LL"
    QString vreme;    // SRT_VltVreme
};

struct Potvrda {
    QString javljeno;    // to whom it was reported
    QString javio;       // who reported it
    bool procitanoNazad = false;
    QDateTime vreme;
};

enum class Ishod { Upisano, BezKome, BezKoJavio, NijeProcitano, NePostoji };

// What an acknowledgement lacks, Upisano when it is complete.
Ishod Proveri(const Potvrda& p);

// The day's critical results that wait, oldest first. Throws Db::Error.
QList<Rezultat> Nepotvrdjeni(QSqlDatabase db);
// Records `p` on item `stavka` when it is complete and the item is still a critical result
// that waits (NePostoji otherwise: someone else was quicker, or the flag changed). Throws
// Db::Error. A recorded acknowledgement writes its audit row ("kriticni"), signed `ko`.
Ishod Potvrdi(QSqlDatabase db, qint64 stavka, const Potvrda& p, const QString& ko);

// Decides when the waiting list is announced: at once when a result joins it, then again
// each `razmak` while any waits. The clock is given, so the rule is tested without waiting.
class Najava : public QObject
{
    Q_OBJECT
public:
    Najava(std::function<QDateTime()> sat, qint64 razmakMs, QObject* parent = nullptr);
    // The list as it is now (its item keys); emits Najavi when it is time.
    void Proveri(const QList<qint64>& cekaju);

signals:
    void Najavi(int broj);

private:
    std::function<QDateTime()> sat;
    qint64 razmakMs;
    QList<qint64> poznati;
    QDateTime poslednja;
};

} // namespace Kriticni
