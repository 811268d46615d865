/*
 * Reads the idle-lock minutes from the settings file in `folder`, taking the first uncommented
 * `ZakljucavanjePosleMinuta` line and falling back to `kPodrazumevanoMinuta` when the file cannot
 * be read or the value is not a non-negative whole number.
 */
#include "users/UPodesavanjaPrijave.h"

#include "RegularFile.h"

#include <QDir>

namespace PodesavanjaPrijave {

int MinutaDoZakljucavanja(const QString& folder, QString* greska)
{
    const QString ime = QDir(folder).filePath(QString::fromLatin1(kDatoteka));
    const RegularFile::Contents f = RegularFile::read(ime, RegularFile::kSettingsMax);
    if (greska)
        *greska = f.error;
    // On a failed read, `greska` already holds the read's error and the default is returned.
    if (!f.read())
        return kPodrazumevanoMinuta;
    const QStringList linije = QString::fromUtf8(f.bytes).split(QLatin1Char('\n'));
    for (const QString& linija : linije) {
        const qsizetype jednako = linija.indexOf(QLatin1Char('='));
        // The key is matched without regard to case or the spaces around it, and lines without `=`
        // are skipped.
        if (linija.trimmed().startsWith(QLatin1Char('#')) || jednako < 0
            || linija.left(jednako).trimmed().compare(QLatin1String("ZakljucavanjePosleMinuta"), Qt::CaseInsensitive) != 0)
            continue;
        bool broj = false;
        // Only the first matching line decides. For example, ` zakljucavanjeposleminuta = 15 `
        // gives 15, while `=-3` or `=pet` gives 10 and sets `greska`; no later line is tried.
        const int minuta = linija.mid(jednako + 1).trimmed().toInt(&broj);
        if (broj && minuta >= 0)
            return minuta;
        if (greska)
            *greska = QStringLiteral("%1: ZakljucavanjePosleMinuta is not a number of minutes").arg(ime);
        return kPodrazumevanoMinuta;
    }
    // No such key: the default, and `greska` keeps whatever the read left in it.
    return kPodrazumevanoMinuta;
}

} // namespace PodesavanjaPrijave
