#pragma once
// What the intake benchmarks share: a statement that must not fail, the channel codes and
// a result message as the analyser sends it, for a sample of `ident` with `stavki` items.
#include "DbConnection.h"

#include <QByteArray>
#include <QSqlQuery>
#include <QString>

namespace benchporuka {

inline void izvrsi(QSqlQuery& q)
{
    if (!q.exec())
        qFatal("%s", qPrintable(Db::describeFailure(q)));
}

inline QString kanal(int i)
{
    return QString::number(100 + i);
}

inline QByteArray poruka(const QByteArray& ident, int stavki)
{
    QByteArray p = ":N    123  1" + ident.leftJustified(13, ' ') + QByteArray(15, ' ') +
                   QByteArray::number(stavki).rightJustified(3, ' ');
    for (int i = 0; i < stavki; ++i)
        p += kanal(i).toLatin1() + QByteArray::number(2.5 + i * 0.7, 'f', 1).rightJustified(6, ' ') + ' ';
    return '\x02' + p + '\x03';
}

} // namespace benchporuka
