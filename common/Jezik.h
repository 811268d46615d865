#pragma once
// The language of the windows and messages. The sources speak Serbian Latin; English comes
// from a translation built into the programs. Stored data and the report templates never
// change with it.
#include <QLocale>
#include <QString>
#include <QStringList>

namespace Jezik {
// The setting: the first line of this file in the program folder ("sr" or "en").
inline constexpr char kDatoteka[] = "Jezik.txt";

// "sr", "en".
QStringList Podrzani();

// "en", "EN", "en_US", "sr_Latn", "sr-Latn-RS" ... as one of Podrzani(); empty for any other.
QString Normalizuj(const QString& jezik);

// The option of the command line, else the setting, else the system's language (English
// only where the system speaks English; Serbian, the sources' own, otherwise).
QString Izaberi(const QString& opcija, const QString& podesavanje, const QLocale& sistem);

// The setting of the program folder; empty when there is none or it names no known language.
QString IzPodesavanja();

// Installs on the running application the translations of `jezik`: the programs' texts, and
// for Serbian the texts of Qt's own dialogs. False, with the reason, when one cannot be loaded;
// the texts then stay Serbian.
bool Postavi(const QString& jezik, QString* problem = nullptr);

// The language installed last by Postavi ("sr" before any).
QString Tekuci();
} // namespace Jezik
