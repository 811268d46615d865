#pragma once
// Dates as the laboratory's Windows settings show them: the system's short date format,
// always with a four-digit year (a two-digit year makes the archive and the logs
// ambiguous across centuries).
#include <QDate>
#include <QLocale>
#include <QRegularExpression>
#include <QString>

inline QString kratkiFormatDatuma()
{
    static const QRegularExpression years(QStringLiteral("y+"));
    QString format = QLocale::system().dateFormat(QLocale::ShortFormat);
    format.replace(years, QStringLiteral("yyyy"));
    return format;
}

inline QString kratakDatum(QDate date)
{
    return QLocale::system().toString(date, kratkiFormatDatuma());
}
