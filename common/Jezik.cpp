/*
 * Chooses and installs the program's language, Serbian or English. Any choice is reduced to its
 * base code; a command option wins over the settings file, which wins over the system locale.
 * Postavi then swaps in the matching translation. The current language reads "sr" until a Postavi
 * succeeds.
 */
#include "Jezik.h"

#include "ProgramFolder.h"
#include "RegularFile.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTranslator>

namespace {
QString tekuci = QStringLiteral("sr");

// The translators live as long as the program; a second Postavi replaces them.
QList<QTranslator*>& postavljeni()
{
    static QList<QTranslator*> lista;
    return lista;
}

bool ucitaj(const QString& resurs, QString* problem)
{
    // Parenting to the application frees the translator with it, and postavljeni keeps it so that
    // a later Postavi can remove it.
    auto* t = new QTranslator(QCoreApplication::instance());
    if (!t->load(resurs)) {
        delete t;
        if (problem)
            *problem = QStringLiteral("Prevod %1 nije učitan.").arg(resurs);
        return false;
    }
    QCoreApplication::installTranslator(t);
    postavljeni() << t;
    return true;
}
} // namespace

QStringList Jezik::Podrzani()
{
    return {QStringLiteral("sr"), QStringLiteral("en")};
}

QString Jezik::Normalizuj(const QString& jezik)
{
    // Example: " en_US.UTF-8" becomes "en_us.utf-8", whose part before the first of - _ . @ is
    // "en", a supported code. "de" gives the empty string.
    const QString osnova = jezik.trimmed().toLower().section(QRegularExpression(QStringLiteral("[-_.@]")), 0, 0);
    return Podrzani().contains(osnova) ? osnova : QString();
}

QString Jezik::Izaberi(const QString& opcija, const QString& podesavanje, const QLocale& sistem)
{
    if (!Normalizuj(opcija).isEmpty())
        return Normalizuj(opcija);
    if (!Normalizuj(podesavanje).isEmpty())
        return Normalizuj(podesavanje);
    // A system locale in any language but English falls back to Serbian.
    return sistem.language() == QLocale::English ? QStringLiteral("en") : QStringLiteral("sr");
}

QString Jezik::IzPodesavanja()
{
    const RegularFile::Contents f = RegularFile::read(ProgramFolder::file(QLatin1String(kDatoteka)),
                                                      RegularFile::kSettingsMax);
    // Any read error gives no setting.
    if (!f.error.isEmpty())
        return {};
    // Only the first line counts, read as Latin-1 after the surrounding whitespace is trimmed.
    return Normalizuj(QString::fromLatin1(f.bytes.trimmed().split('\n').value(0)));
}

bool Jezik::Postavi(const QString& jezik, QString* problem)
{
    for (QTranslator* t : postavljeni()) {
        QCoreApplication::removeTranslator(t);
        delete t;
    }
    postavljeni().clear();
    // The old translators go and the language resets before the new one is checked, so an unknown
    // or unloadable language leaves "sr" with no translator installed.
    tekuci = QStringLiteral("sr");
    const QString izabran = Normalizuj(jezik);
    if (izabran.isEmpty()) {
        if (problem)
            *problem = QStringLiteral("Nepoznat jezik: \"%1\".").arg(jezik);
        return false;
    }
    // Debian's Qt has no Serbian texts for its own dialogs; the project brings them.
    const bool ok = izabran == QLatin1String("sr") ? ucitaj(QStringLiteral(":/i18n/qtbase_sr.qm"), problem)
                                                   : ucitaj(QStringLiteral(":/i18n/labhost_en.qm"), problem);
    // Serbian loads Qt's own dialog texts in Serbian; English loads the program's English
    // translation.
    if (ok)
        tekuci = izabran;
    return ok;
}

QString Jezik::Tekuci()
{
    return tekuci;
}
