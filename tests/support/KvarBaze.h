#pragma once
// Faults a test puts into the database, written as the engine of the run takes them: a
// trigger that makes chosen statements fail.
#include "DbConnection.h"
#include "TestSupport.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QtTest>

namespace KvarBaze {

// Runs a definition (PostgreSQL prepares none); a failure fails the test.
inline void definicija(QSqlDatabase db, const QString& sql)
{
    QSqlQuery q(db);
    QVERIFY2(q.exec(sql), qPrintable(Db::describeFailure(q)));
}

// The trigger `ime`, `kada` (e.g. "BEFORE UPDATE OF c ON t"), running `telo` (the engine's own
// statements) for the rows where `uslov` holds.
inline void okidac(QSqlDatabase db, const QString& ime, const QString& kada, const QString& uslov, const QString& telo)
{
    if (TestFolder::onServer()) {
        definicija(db, QStringLiteral("CREATE OR REPLACE FUNCTION fnKvar() RETURNS trigger LANGUAGE plpgsql AS "
                                      "$$ BEGIN %1 RETURN NEW; END $$").arg(telo));
        definicija(db, QStringLiteral("CREATE TRIGGER %1 %2 FOR EACH ROW WHEN (%3) EXECUTE FUNCTION fnKvar()").arg(ime, kada, uslov));
    } else {
        definicija(db, QStringLiteral("CREATE TRIGGER %1 %2 WHEN %3 BEGIN %4 END").arg(ime, kada, uslov, telo));
    }
}

// The statements `kada` fail with `poruka` where `uslov` holds, until ukloni().
inline void postavi(QSqlDatabase db, const QString& ime, const QString& kada, const QString& uslov = QStringLiteral("1 = 1"),
                    const QString& poruka = QStringLiteral("kvar"))
{
    okidac(db, ime, kada, uslov,
           (TestFolder::onServer() ? QStringLiteral("RAISE EXCEPTION '%1';") : QStringLiteral("SELECT RAISE(ABORT, '%1');"))
               .arg(poruka));
}

// Takes the trigger `ime` off `tabela`.
inline void ukloni(QSqlDatabase db, const QString& ime, const QString& tabela)
{
    definicija(db, TestFolder::onServer() ? QStringLiteral("DROP TRIGGER IF EXISTS %1 ON %2").arg(ime, tabela)
                                          : QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(ime));
}

} // namespace KvarBaze
