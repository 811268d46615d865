/*
 * Builds the text of audit-trail rows: subject strings for samples and results, field lists
 * rendered as "name: value; ...", and a Zapis holding only the fields that differ between two
 * lists. SaDatotekom writes such a row and a file change in one write transaction, so the row is
 * committed only when the file write succeeds.
 */
#include "RevizijaOpis.h"

#include "DbTransaction.h"

#include <QStringList>

namespace Revizija {

QString PredmetUzorka(const QString& identNo, const QDate& dan)
{
    // An invalid date leaves only "uzorak" and the trimmed number.
    QString s = QStringLiteral("uzorak ") + identNo.trimmed();
    if (dan.isValid())
        s += QLatin1Char(' ') + dan.toString(Qt::ISODate);
    return s;
}

QString PredmetUzorka(const QString& identNo, const QString& danIso)
{
    // The first ten characters hold the date of an ISO text that carries a time; text that cannot
    // be parsed gives an invalid date, so no date is added.
    return PredmetUzorka(identNo, QDate::fromString(danIso.left(10), Qt::ISODate));
}

QPair<QString, QString> Rezultat(const QString& kanal, int disketa, const QString& rezultat, const QString& patVred)
{
    QString vrednost = rezultat.trimmed();
    // With rezultat "5.2" and patVred "H" the value reads "5.2 H".
    if (!patVred.trimmed().isEmpty())
        vrednost += QLatin1Char(' ') + patVred.trimmed();
    return {QStringLiteral("kanal %1/%2").arg(kanal.trimmed()).arg(disketa), vrednost};
}

QString Opis(const Polja& polja)
{
    QStringList delovi;
    for (const auto& [ime, vrednost] : polja)
        delovi << ime + QStringLiteral(": ") + vrednost;
    return delovi.join(QStringLiteral("; "));
}

// Fields are matched by name. With staro {a:1, b:2} and novo {a:1, c:3}, a is skipped, c is only
// added to postalo, and b is emptied, so the row holds "b: 2" before and "c: 3; b: " after.
std::optional<Zapis> Razlika(const QString& korisnik, const QString& vrsta, const QString& predmet,
                             const Polja& staro, const Polja& novo)
{
    const auto vrednost = [](const Polja& polja, const QString& ime) -> std::optional<QString> {
        for (const auto& [i, v] : polja)
            if (i == ime)
                return v;
        return std::nullopt;
    };
    Polja bilo, postalo;
    for (const auto& [ime, v] : novo) {
        const std::optional<QString> pre = vrednost(staro, ime);
        if (pre && *pre == v)
            continue;
        if (pre)
            bilo.append({ime, *pre});
        postalo.append({ime, v});
    }
    // A field that is no more reads as emptied.
    for (const auto& [ime, v] : staro) {
        if (!vrednost(novo, ime)) {
            bilo.append({ime, v});
            postalo.append({ime, QString()});
        }
    }
    // Lists that do not differ give no row.
    if (postalo.isEmpty())
        return std::nullopt;
    // When nothing was there before, the old value is null.
    return Zapis{korisnik, vrsta, predmet, bilo.isEmpty() ? QVariant() : QVariant(Opis(bilo)), Opis(postalo)};
}

Polja PoljaDatoteke(const QString& ime, const QByteArray& sadrzaj)
{
    Polja p;
    for (QByteArray red : sadrzaj.split('\n')) {
        red = red.trimmed();
        if (red.isEmpty())
            continue;
        const qsizetype jednako = red.indexOf('=');
        // A line "k=v" becomes the field "ime k"; a line without '=', or one that starts with it,
        // is kept whole under ime.
        if (jednako > 0)
            p.append({ime + QLatin1Char(' ') + QString::fromLatin1(red.left(jednako).trimmed()),
                      QString::fromLatin1(red.mid(jednako + 1).trimmed())});
        else
            p.append({ime, QString::fromLatin1(red)});
    }
    return p;
}

bool SaDatotekom(const QSqlDatabase& db, const std::optional<Zapis>& z, const std::function<bool()>& upisi)
{
    // Without a row or an open database, only the file write runs.
    if (!z || !db.isOpen())
        return upisi();
    Db::WriteTransaction tx(db, QStringLiteral("Revizija"));
    Upisi(db, *z);
    // A failed write returns before the commit, so the audit row is never committed.
    if (!upisi())
        return false;
    tx.commit();
    return true;
}

} // namespace Revizija
