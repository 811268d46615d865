#pragma once
// The archive's dictionary of numbers and names as stored, and as counted here from the
// headers themselves: after any change to the headers the two must be equal.
#include "DbConnection.h"

#include <QMap>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

// The dictionary of numbers and names as stored, "column|value" to its number of headers.
inline QMap<QString, int> recnik(const QString& path)
{
    QMap<QString, int> out;
    QSqlQuery q(Db::connection(path));
    if (!q.exec("SELECT ARE_CosKolona, ARE_DssVrednost, ARE_NuiBroj FROM ArhivaRecnik"))
        qFatal("%s", qPrintable(Db::describeFailure(q)));
    while (q.next())
        out.insert(q.value(0).toString() + '|' + q.value(1).toString(), q.value(2).toInt());
    return out;
}

// The same, counted here from the headers: every non-empty value, exactly as written.
inline QMap<QString, int> izZaglavlja(const QString& path)
{
    QMap<QString, int> out;
    QSqlQuery q(Db::connection(path));
    if (!q.exec("SELECT ZRT_CosIdentNo, PAC_DssIme, PAC_DssPrezime FROM ArhivaZRT"))
        qFatal("%s", qPrintable(Db::describeFailure(q)));
    while (q.next()) {
        int i = 0;
        for (const char* kolona : {"ZRT_CosIdentNo", "PAC_DssIme", "PAC_DssPrezime"}) {
            const QString v = q.value(i++).toString();
            if (!v.isEmpty())
                ++out[QString::fromLatin1(kolona) + '|' + v];
        }
    }
    return out;
}
