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
    // A machine without regional settings (the C locale) gets the laboratory's own form.
    if (QLocale::system().language() == QLocale::C)
        return QStringLiteral("dd.MM.yyyy");
    QString format = QLocale::system().dateFormat(QLocale::ShortFormat);
    format.replace(years, QStringLiteral("yyyy"));
    return format;
}

inline QString kratakDatum(QDate date)
{
    return QLocale::system().toString(date, kratkiFormatDatuma());
}
