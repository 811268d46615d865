/*
 * Checks and writes the communication settings of one analyser. Proveri tests the port name, the
 * port texts, the end code and the delay, in that order, and returns the first refusal. Upisi does
 * nothing when Proveri refuses. Otherwise it builds the new port file from the previous one,
 * records the before and after field values of the three files for the audit trail, and writes the
 * files inside the callback given to Revizija::SaDatotekom.
 */
#include "settings/USnimanjePodesavanja.h"

#include "Analizatori.h"
#include "AtomicFile.h"
#include "DbConnection.h"
#include "DbQuery.h"
#include "RegularFile.h"
#include "RevizijaOpis.h"
#include "Schema.h"

#include <QCoreApplication>

namespace SnimanjePodesavanja {

const QByteArrayList& EndOfDataCodes()
{
    static const QByteArrayList codes{"[ETX][BCC]", "[CR][LF][ETX]", "[ETX]", "[ETX][CR][LF]",
                                      "[ETX][CKSH][CKSL][CR]"};
    return codes;
}

QString DatotekaPorta(int analizator)
{
    return Analizatori::Fajl(QStringLiteral("ComPodesavanja.Ini"), analizator);
}

QString DatotekaEndCode(int analizator)
{
    return Analizatori::Fajl(QStringLiteral("EndOfDataCode.txt"), analizator);
}

QString DatotekaVremena(int analizator)
{
    return Analizatori::Fajl(QStringLiteral("VremeOdziva.txt"), analizator);
}

std::optional<int> VremeOdziva(const QString& tekst)
{
    const QString t = tekst.trimmed();
    // Any non-digit refuses the text before toLongLong sees it. " 250 " gives 250, while "+3",
    // "-5" and "2.5" give nothing. An empty text passes this loop but fails the conversion.
    for (const QChar c : t) {
        if (c < u'0' || c > u'9')
            return std::nullopt; // signs, separators and letters alike
    }
    bool ok = false;
    const qlonglong ms = t.toLongLong(&ok);
    // Digit strings too long for qlonglong make ok false and are refused as well.
    if (!ok || ms > ZelvanSettings::kMaxDelayMs)
        return std::nullopt;
    return int(ms);
}

QString Proveri(const Izbor& izbor)
{
    if (!ZelvanSettings::validPortName(izbor.port))
        return QCoreApplication::translate("SnimanjePodesavanja", "Port \"%1\" nije ispravan naziv uređaja.").arg(izbor.port);
    ZelvanSettings::Port port;
    QByteArray kljuc;
    // The texts are applied to a scratch Port only to check them; kljuc receives the name of the
    // key that failed.
    if (!ZelvanSettings::applyTexts(izbor.tekstovi, port, &kljuc))
        return QCoreApplication::translate("SnimanjePodesavanja", "Nepoznata vrednost za %1; parametri nisu snimljeni.").arg(QString::fromLatin1(kljuc));
    if (!EndOfDataCodes().contains(izbor.endCode))
        return QCoreApplication::translate("SnimanjePodesavanja", "Nepoznat kod kraja podataka; parametri nisu snimljeni.");
    if (!VremeOdziva(izbor.vremeOdziva))
        return QCoreApplication::translate("SnimanjePodesavanja", "Vreme odziva mora biti ceo broj milisekundi od 0 do %1.").arg(ZelvanSettings::kMaxDelayMs);
    return {};
}

Upis Upisi(const Izbor& izbor, const QByteArray& dosadasnjiIni, const QString& ko)
{
    Upis u;
    if (!Proveri(izbor).isEmpty())
        return u;
    ZelvanSettings::Port port;
    // The result is not checked here, because Proveri has just accepted these texts.
    ZelvanSettings::applyTexts(izbor.tekstovi, port);
    port.name = izbor.port;
    u.ini = ZelvanSettings::withPort(dosadasnjiIni, port);
    // The protocol key is rewritten only when it differs from the one already in the file;
    // otherwise withPort's output is kept as it is.
    if (izbor.protokol != ZelvanSettings::protocolOf(dosadasnjiIni))
        u.ini = ZelvanSettings::withProtocol(u.ini, izbor.protokol);

    // Records a file as written, or as refused with its reason, and returns whether it succeeded.
    // endCodeUpisan takes this result for the end code file.
    const auto upisi = [&u](const QString& path, const QByteArray& sadrzaj) {
        QString razlog;
        if (AtomicFile::write(path, sadrzaj, &razlog)) {
            u.upisane << path;
            return true;
        }
        u.neupisane << path + QStringLiteral(" (") + razlog + QLatin1Char(')');
        return false;
    };
    // The port file last: it is what makes a new analyser configured, so its receiver
    // never starts before its delay and end code are there.
    const QList<QPair<QString, QByteArray>> datoteke{
        {DatotekaVremena(izbor.analizator),
         ZelvanSettings::oneLine(QByteArray::number(*VremeOdziva(izbor.vremeOdziva)))},
        {DatotekaEndCode(izbor.analizator), ZelvanSettings::oneLine(izbor.endCode)},
        {DatotekaPorta(izbor.analizator), u.ini}};
    // The trail holds what changed in the files, as they are on disk now.
    Revizija::Polja bilo, postaje;
    for (const auto& [path, sadrzaj] : datoteke) {
        // Only the name after the last '/' is used as the label, so ".../ComPodesavanja.Ini"
        // becomes "ComPodesavanja.Ini".
        const QString ime = path.section(QLatin1Char('/'), -1);
        // What is no regular file counts as none: its writer refuses it anyway.
        bilo += Revizija::PoljaDatoteke(ime, RegularFile::read(path, RegularFile::kSettingsMax).bytes);
        postaje += Revizija::PoljaDatoteke(ime, sadrzaj);
    }
    // The difference is computed before any file is written, from the files on disk and the
    // intended contents.
    const auto zapis = Revizija::Razlika(ko, QStringLiteral("podešavanja"),
                                         QStringLiteral("komunikacija, analizator %1").arg(izbor.analizator), bilo,
                                         postaje);
    try {
        Revizija::SaDatotekom(Db::connection(Schema::fileName(Schema::File::Zirevor902)), zapis, [&] {
            // All three writes are attempted even when an earlier one fails; each outcome lands in
            // upisane or neupisane.
            upisi(datoteke[0].first, datoteke[0].second);
            u.endCodeUpisan = upisi(datoteke[1].first, datoteke[1].second);
            upisi(datoteke[2].first, datoteke[2].second);
            // The row stands for what reached the files; those that did not are named.
            return !u.upisane.isEmpty();
        });
    } catch (const Db::Error& e) {
        // Without its row nothing is written.
        for (const auto& [path, sadrzaj] : datoteke)
            u.neupisane << path + QStringLiteral(" (") + e.message() + QLatin1Char(')');
    }
    return u;
}

} // namespace SnimanjePodesavanja
