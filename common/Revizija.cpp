#include "Revizija.h"

#include "DbConnection.h"
#include "DbQuery.h"
#include "DbTransaction.h"

#include <QCryptographicHash>
#include <QSqlError>

#include <algorithm>

namespace Revizija {

namespace {
// The last row's hash and the key the next row gets, in one read.
const Db::Statement kKraj{"Revizija.kraj",
    "SELECT (SELECT REV_DssHes FROM tblRevizija ORDER BY REV_CdiRevizija DESC LIMIT 1),"
    " COALESCE((SELECT seq FROM sqlite_sequence WHERE name = 'tblRevizija'), 0) + 1"};
// PostgreSQL has no AUTOINCREMENT counter that follows an explicit key: the next key is the
// highest one plus one, read under a lock that makes writers of the trail take turns, so
// that two workstations never chain onto the same row. A removed last row is then not
// seen by its missing key, only refused by the trigger.
const Db::Statement kKrajPostgres{"Revizija.krajPostgres",
    "SELECT (SELECT REV_DssHes FROM tblRevizija ORDER BY REV_CdiRevizija DESC LIMIT 1),"
    " COALESCE((SELECT max(REV_CdiRevizija) FROM tblRevizija), 0) + 1"};
const Db::Statement kUpis{"Revizija.upis",
    "INSERT INTO tblRevizija (REV_CdiRevizija, REV_VltVreme, REV_DssKorisnik, REV_DssVrsta, REV_DssPredmet,"
    " REV_DssStaro, REV_DssNovo, REV_DssHes) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"};
const Db::Statement kSvi{"Revizija.svi",
    "SELECT REV_CdiRevizija, REV_VltVreme, REV_DssKorisnik, REV_DssVrsta, REV_DssPredmet, REV_DssStaro,"
    " REV_DssNovo, REV_DssHes FROM tblRevizija ORDER BY REV_CdiRevizija"};

void dodaj(QCryptographicHash& h, const QVariant& v)
{
    if (v.isNull()) {
        h.addData("-;");
        return;
    }
    const QByteArray b = v.toString().toUtf8();
    h.addData("+" + QByteArray::number(b.size()) + ":");
    h.addData(b);
    h.addData(";");
}

QVariant tekstIliNull(const QVariant& v)
{
    return v.isNull() ? QVariant() : QVariant(v.toString());
}

QString vremeTekst(const QDateTime& t)
{
    return t.toUTC().toString(Qt::ISODateWithMs);
}

const Db::Statement& krajTraga(const QSqlDatabase& db)
{
    return Db::isPostgres(db) ? kKrajPostgres : kKraj;
}

void upisi(const QSqlDatabase& db, const Zapis& z, const QDateTime& vreme)
{
    const QString korak = QStringLiteral("Revizija");
    Db::lockForWriting(db, QStringLiteral("tblRevizija"), korak);
    QSqlQuery& kraj = Db::run(db, korak, krajTraga(db));
    kraj.next();
    const QByteArray prethodni = kraj.value(0).toString().toLatin1();
    // The key goes into the hash, so it is chosen here, as AUTOINCREMENT would.
    const qint64 kljuc = kraj.value(1).toLongLong();
    kraj.finish();
    const QString kad = vremeTekst(vreme);
    Db::run(db, korak, kUpis,
            {kljuc, kad, z.korisnik, z.vrsta, z.predmet, tekstIliNull(z.staro), tekstIliNull(z.novo),
             QString::fromLatin1(Hes(prethodni, kljuc, kad, z))})
        .finish();
}
} // namespace

QByteArray Hes(const QByteArray& prethodni, qint64 kljuc, const QString& vreme, const Zapis& z)
{
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData("velmar-revizija-1;");
    dodaj(h, QString::fromLatin1(prethodni));
    dodaj(h, QString::number(kljuc));
    dodaj(h, vreme);
    dodaj(h, z.korisnik);
    dodaj(h, z.vrsta);
    dodaj(h, z.predmet);
    dodaj(h, tekstIliNull(z.staro));
    dodaj(h, tekstIliNull(z.novo));
    return h.result().toHex();
}

void Upisi(const QSqlDatabase& db, const Zapis& z, const QDateTime& vreme)
{
    if (Db::inTransaction(db)) {
        upisi(db, z, vreme);
        return;
    }
    Db::WriteTransaction tx(db, QStringLiteral("Revizija"));
    upisi(db, z, vreme);
    tx.commit();
}

Provera Proveri(const QSqlDatabase& db)
{
    Provera p;
    QSqlQuery& q = Db::run(db, QStringLiteral("Revizija"), kSvi);
    QByteArray prethodni;
    qint64 ocekivaniKljuc = 0;
    while (q.next()) {
        ++p.redova;
        const qint64 kljuc = q.value(0).toLongLong();
        const Zapis z{q.value(2).toString(), q.value(3).toString(), q.value(4).toString(), q.value(5), q.value(6)};
        const QByteArray sacuvan = q.value(7).toString().toLatin1();
        if (ocekivaniKljuc && kljuc != ocekivaniKljuc) {
            p.prviLos = kljuc;
            p.razlog = QStringLiteral("row %1 is missing before row %2").arg(ocekivaniKljuc).arg(kljuc);
            break;
        }
        if (Hes(prethodni, kljuc, q.value(1).toString(), z) != sacuvan) {
            p.prviLos = kljuc;
            p.razlog = QStringLiteral("row %1 does not match its hash").arg(kljuc);
            break;
        }
        prethodni = sacuvan;
        ocekivaniKljuc = kljuc + 1;
    }
    q.finish();
    // The last rows removed leave no broken hash behind: the key counter still knows them.
    if (!p.prviLos) {
        QSqlQuery& k = Db::run(db, QStringLiteral("Revizija"), krajTraga(db));
        k.next();
        const qint64 sledeci = k.value(1).toLongLong();
        k.finish();
        if (sledeci > std::max<qint64>(ocekivaniKljuc, 1)) {
            p.prviLos = std::max<qint64>(ocekivaniKljuc, 1);
            p.razlog = QStringLiteral("rows %1 to %2 are missing at the end").arg(*p.prviLos).arg(sledeci - 1);
        }
    }
    return p;
}

} // namespace Revizija
