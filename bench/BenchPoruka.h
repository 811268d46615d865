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

// The same results as an ASTM E1394 message, as Zelvan stores it from the frames.
inline QByteArray astm(const QByteArray& ident, int stavki)
{
    QByteArray p = "H|\\^&|||Analizator^1|||||||P|1\rP|1|" + ident + "\rO|1|123|^123^1|^^^ALL|R\r";
    for (int i = 0; i < stavki; ++i)
        p += "R|" + QByteArray::number(i + 1) + "|^^^" + kanal(i).toLatin1() + '|' +
             QByteArray::number(2.5 + i * 0.7, 'f', 1) + "|mmol/L|0.0 to 100.0|N||F\r";
    return p + "L|1|N\r";
}

} // namespace benchporuka
