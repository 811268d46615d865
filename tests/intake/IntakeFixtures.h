#pragma once
// Small builders for the intake tests: Hitachi 902 result messages and a working
// database with channels, reference ranges and patients.
#include "Cp1250.h"
#include "DbConnection.h"
#include "DbQuery.h"
#include "ErrorLog.h"
#include "KvarBaze.h"
#include "TestSupport.h"

#include <QByteArray>
#include <QDate>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

#include <cmath>
#include <QtTest>

namespace intake {

// `value` left-aligned in `width` characters (cut when longer).
inline QByteArray polje(const QByteArray& value, int width)
{
    QByteArray f = value.left(width);
    return f + QByteArray(width - f.size(), ' ');
}

// The 43-character header: frame, function characters, sample, position, ident, 15 unused,
// result count.
inline QByteArray zaglavlje(const QByteArray& fn, const QByteArray& sample, const QByteArray& pos,
                            const QByteArray& ident, const QByteArray& count, char frame = ':')
{
    return QByteArray(1, frame) + polje(fn, 2) + polje(sample, 6) + polje(pos, 3) +
           polje(ident, 13) + QByteArray(15, ' ') + polje(count, 3);
}

// One 10-character item: channel (3), result (6, right-aligned as the analyser sends it),
// alarm (1).
inline QByteArray stavka(const QByteArray& kanal, const QByteArray& rezultat, const QByteArray& alarm = " ")
{
    return polje(kanal, 3) + QByteArray(6 - qMin<int>(6, rezultat.size()), ' ') + rezultat.left(6) +
           polje(alarm, 1);
}

// STX, payload, ETX (the default end code).
inline QByteArray poruka(const QByteArray& payload)
{
    return QByteArray(1, '\x02') + payload + QByteArray(1, '\x03');
}

// A complete message with a count that matches its items.
inline QByteArray rezultati(const QByteArray& fn, const QByteArray& ident,
                            const QList<QByteArray>& stavke, const QByteArray& pos = "  1")
{
    QByteArray p = zaglavlje(fn, "   123", pos, ident, QByteArray::number(stavke.size()).rightJustified(3, ' '));
    for (const QByteArray& s : stavke)
        p += s;
    return poruka(p);
}

inline QSqlDatabase baza()
{
    return Db::connection(QStringLiteral("Zirevor902.mdb"));
}

inline void izvrsi(const QString& sql, const QVariantList& vrednosti = {})
{
    QSqlQuery q(baza());
    // PostgreSQL prepares no BEGIN, nor any statement without values to bind.
    if (vrednosti.isEmpty()) {
        QVERIFY2(q.exec(Db::sqlFor(baza(), sql)), qPrintable(q.lastError().text() + " " + sql));
        return;
    }
    QVERIFY2(q.prepare(Db::sqlFor(baza(), sql)), qPrintable(q.lastError().text() + " " + sql));
    for (int i = 0; i < vrednosti.size(); ++i)
        q.bindValue(i, vrednosti[i]);
    QVERIFY2(q.exec(), qPrintable(q.lastError().text() + " " + sql));
}

inline QVariant jedna(const QString& sql, const QVariantList& vrednosti = {})
{
    QSqlQuery q(baza());
    if (!q.prepare(Db::sqlFor(baza(), sql)))
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    for (int i = 0; i < vrednosti.size(); ++i)
        q.bindValue(i, vrednosti[i]);
    if (!q.exec())
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    return q.next() ? q.value(0) : QVariant();
}

// The columns of the first row as text, the same from either engine: NULL as "", a floating
// value as SQLite prints it ("4.0", "3.5"), so that a number stored as text still shows.
inline QStringList red(const QString& sql, const QVariantList& vrednosti = {})
{
    QSqlQuery q(baza());
    if (!q.prepare(Db::sqlFor(baza(), sql)))
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    for (int i = 0; i < vrednosti.size(); ++i)
        q.bindValue(i, vrednosti[i]);
    if (!q.exec() || !q.next())
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    QStringList out;
    for (int i = 0; i < q.record().count(); ++i) {
        const QVariant v = q.value(i);
        if (v.isNull())
            out << QString();
        else if (v.typeId() == QMetaType::Double)
            out << QString::number(v.toDouble(), 'g', 15) + (v.toDouble() == std::floor(v.toDouble()) ? ".0" : "");
        else
            out << v.toString();
    }
    return out;
}

inline int broj(const QString& sql, const QVariantList& vrednosti = {})
{
    return jedna(sql, vrednosti).toInt();
}

inline int kanal(int disketa, const QString& kanal)
{
    izvrsi(QStringLiteral("INSERT INTO tblSifrarnikKanala (SFK_OpiDisketa, SFK_CosKanal, SFK_DssNaziv) "
                          "VALUES (?, ?, ?)"),
           {disketa, kanal, QStringLiteral("Test ") + kanal});
    return broj(QStringLiteral("SELECT max(SFK_CdiSifrarnikKanala) FROM tblSifrarnikKanala"));
}

// One range row: age from `od` `jedOd` to `do_` `jedDo`; limits for women and men
// (a null QVariant for a limit left empty).
inline void opseg(int sfk, double od, const QString& jedOd, double do_, const QString& jedDo,
                  const QVariant& zOd, const QVariant& zDo, const QVariant& mOd, const QVariant& mDo)
{
    izvrsi(QStringLiteral("INSERT INTO tblMaxMinVrednosti (MAX_CdiSifrarnikKanala, MAX_NusStarostOd, "
                          "MAX_VldVremeStarostOd, MAX_NusStarostDo, MAX_VldVremeStarostDo, MAX_NusZeneOd, "
                          "MAX_NusZeneDo, MAX_NusMuskarciOd, MAX_NusMuskarciDo) "
                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
           {sfk, od, jedOd, do_, jedDo, zOd, zDo, mOd, mDo});
}

inline void pacijent(const QString& ident, const QString& pol, const QDate& rodjen)
{
    izvrsi(QStringLiteral("INSERT INTO tblPacijenti (PAC_CosIdentNo, PAC_DssIme, PAC_DssPrezime, PAC_DssPol, "
                          "PAC_VldDatumRodjenja) VALUES (?, 'Ime', 'Prezime', ?, ?)"),
           {ident, pol, rodjen.toString(Qt::ISODate)});
}

// A trigger `kada` (e.g. "BEFORE INSERT ON t") that runs `telo` for rows where `uslov`
// holds, written as the engine of the test run takes it.
inline void okidac(const QString& kada, const QString& uslov, const QString& telo)
{
    KvarBaze::okidac(baza(), QStringLiteral("trKvar"), kada, uslov, telo);
}

// The statements `kada` (e.g. "BEFORE UPDATE OF c ON t") fail with `poruka` where `uslov` holds.
inline void kvarPri(const QString& kada, const QString& uslov, const QString& poruka = QStringLiteral("kvar"))
{
    KvarBaze::postavi(baza(), QStringLiteral("trKvar"), kada, uslov, poruka);
}

// Inserts into `tabela` fail where `uslov` holds.
inline void kvar(const QString& tabela, const QString& uslov, const QString& poruka = QStringLiteral("kvar"))
{
    kvarPri(QStringLiteral("BEFORE INSERT ON ") + tabela, uslov, poruka);
}

inline void bezKvara(const QString& tabela)
{
    KvarBaze::ukloni(baza(), QStringLiteral("trKvar"), tabela);
}

// Replaces qryDani by a view whose age columns raise an error for `kanal` (and cover every
// age for the other channels), so that the range lookup of that channel fails.
inline void kvarOpsegaZaKanal(const QString& kanal)
{
    // PostgreSQL keeps the views built on it: the view is replaced in place, column types and all.
    const bool server = TestFolder::onServer();
    if (!server)
        izvrsi(QStringLiteral("DROP VIEW qryDani"));
    izvrsi(QStringLiteral("CREATE %3 VIEW qryDani AS SELECT s.SFK_OpiDisketa, s.SFK_CdiSifrarnikKanala, m.MAX_CdiMaxMin, "
                          "m.MAX_NusZeneOd, m.MAX_NusZeneDo, m.MAX_NusMuskarciOd, m.MAX_NusMuskarciDo, "
                          "CASE WHEN s.SFK_CosKanal = '%1' THEN %2 ELSE 0 END AS DanaOd, %4 AS DanaDo "
                          "FROM tblSifrarnikKanala s INNER JOIN tblMaxMinVrednosti m "
                          "ON s.SFK_CdiSifrarnikKanala = m.MAX_CdiSifrarnikKanala")
               .arg(kanal, server ? QStringLiteral("CAST(s.SFK_CosKanal AS DOUBLE PRECISION)") : QStringLiteral("json('kvar')"),
                    server ? QStringLiteral("OR REPLACE") : QString(),
                    server ? QStringLiteral("CAST(1e9 AS DOUBLE PRECISION)") : QStringLiteral("1e9")));
}

inline qint64 watermark()
{
    return jedna(QStringLiteral("SELECT PRB_CdiBufferZadnji FROM tblPrijemBuffer WHERE PRB_Cdi = 1")).toLongLong();
}

// The file's bytes as the error log writes them: code page 1250, CR LF after each line.
inline QByteArray logBajtovi(const QStringList& lines)
{
    QByteArray b;
    for (const QString& l : lines)
        b += Cp1250::fromUnicode(l) + "\r\n";
    return b;
}

inline QByteArray sadrzaj(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return f.readAll();
}

} // namespace intake
