/*
 * Derives each analyser's file name by putting its number before the last extension, resolves
 * those names in the program folder, and keeps the analyser this process serves in an atomic
 * shared by all threads. Configured analysers are found by which numbered ComPodesavanja.Ini files
 * exist.
 */
#include "Analizatori.h"

#include "ProgramFolder.h"

#include <QDir>
#include <QFileInfo>

#include <atomic>

namespace {
// PostaviTekuci stores kPrvi in place of any number outside 1 to kNajvise.
std::atomic<int> tekuci{Analizatori::kPrvi};
} // namespace

QString Analizatori::Ime(const QString& ime, int analizator)
{
    if (analizator <= kPrvi)
        return ime;
    const qsizetype tacka = ime.lastIndexOf(QLatin1Char('.'));
    const QString broj = QString::number(analizator);
    // The last dot is used, so "a.b.txt" with 3 becomes "a.b3.txt". A name with no dot gets the
    // number at its end.
    return tacka < 0 ? ime + broj : ime.left(tacka) + broj + ime.mid(tacka);
}

QString Analizatori::Fajl(const QString& ime)
{
    return Fajl(ime, Tekuci());
}

QString Analizatori::Fajl(const QString& ime, int analizator)
{
    return ProgramFolder::file(Ime(ime, analizator));
}

int Analizatori::Tekuci()
{
    return tekuci.load();
}

void Analizatori::PostaviTekuci(int analizator)
{
    tekuci.store(analizator >= kPrvi && analizator <= kNajvise ? analizator : kPrvi);
}

QList<int> Analizatori::Konfigurisani(const QString& folder)
{
    QList<int> lista{kPrvi};
    const QDir dir(folder);
    for (int n = kPrvi + 1; n <= kNajvise; ++n) {
        if (QFileInfo(dir.filePath(Ime(QStringLiteral("ComPodesavanja.Ini"), n))).isFile())
            lista << n;
    }
    return lista;
}

QList<int> Analizatori::Konfigurisani()
{
    return Konfigurisani(ProgramFolder::path());
}

int Analizatori::IzTeksta(const QString& tekst)
{
    bool ok = false;
    const int n = tekst.trimmed().toInt(&ok);
    // Both text that is not a number and a number outside the range, such as "9", give 0.
    return ok && n >= kPrvi && n <= kNajvise ? n : 0;
}
