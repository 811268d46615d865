/*
 * Runs one export. IzveziDan loads the settings and reads the day from the working database, then
 * picks the target path. Sadrzaj renders the chosen format, ZapisiAtomski puts the file in place,
 * and a line is appended to the export log. A failing step returns an Ishod whose status stays
 * Greska. An existing file is the exception: it comes back as Postoji, so the caller can ask and
 * repeat the call with prepisi. A day with no messages writes nothing.
 */
#include "export/IzvozPodataka.h"

#include "DbConnection.h"
#include "RegularFile.h"
#include "Schema.h"
#include "export/FormatiIzvoza.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <unistd.h>

namespace Izvoz {

// These texts fill the third column of the export log line.
QString imeNacina(Nacin nacin)
{
    switch (nacin) {
    case Nacin::NaZahtev: return QStringLiteral("na zahtev");
    case Nacin::ZatvaranjeDana: return QStringLiteral("zatvaranje dana");
    case Nacin::KomandnaLinija: return QStringLiteral("komandna linija");
    }
    return {};
}

QString ImeDokumenta(const PodesavanjaIzvoza& podesavanja, Format format, const QDate& dan)
{
    QString ime;
    // Backslashes become slashes first, so QFileInfo strips a Windows-style folder part on any
    // platform: C:\lab\rez.txt leaves rez.txt. A result of . or .. falls back to the dated name.
    if (!podesavanja.imePoDatumu) {
        QString fiksno = podesavanja.fiksnoIme.trimmed();
        fiksno.replace(QLatin1Char('\\'), QLatin1Char('/'));
        ime = QFileInfo(fiksno).fileName();
        if (ime == QLatin1String(".") || ime == QLatin1String(".."))
            ime.clear();
    }
    if (ime.isEmpty())
        return QStringLiteral("Rezultati_") + dan.toString(Qt::ISODate) + ekstenzija(format);
    // The name rez gets .hl7 or .csv. A name that already has a suffix, such as rez.txt, keeps it
    // even when the format differs.
    return QFileInfo(ime).suffix().isEmpty() ? ime + ekstenzija(format) : ime;
}

bool ZapisiAtomski(const QString& putanja, const QByteArray& sadrzaj, bool prepisi, bool* postoji,
                   QString* greska)
{
    auto neuspeh = [greska](const QString& tekst) {
        if (greska)
            *greska = tekst;
        return false;
    };
    // Reset first, so a caller never sees a stale true after a failure of another kind.
    if (postoji)
        *postoji = false;
    const QFileInfo cilj(putanja);
    if (!QDir().mkpath(cilj.absolutePath()))
        return neuspeh(QStringLiteral("ne mogu da napravim folder %1").arg(cilj.absolutePath()));
    // Checked before anything is written. This returns false with greska untouched, and the caller
    // tells the case apart by *postoji.
    if (!prepisi && cilj.exists()) {
        if (postoji)
            *postoji = true;
        return false;
    }
    // The user knows the export by its name, not by the temporary file that stands in for it.
    const QString ime = QDir::toNativeSeparators(cilj.absoluteFilePath());
    auto nijeZapisana = [&](int greskaSistema, const QString& razlog) {
        if (greskaSistema == ENOSPC || greskaSistema == EDQUOT)
            return neuspeh(QStringLiteral("disk je pun, datoteka %1 nije zapisana").arg(ime));
        return neuspeh(QStringLiteral("datoteka %1 nije zapisana: %2").arg(ime, razlog));
    };
    // The temporary file sits in the target folder, hidden by the leading dot, so the final rename
    // stays within one file system. The XXXXXX part becomes a unique suffix. On every failure
    // return below, the QTemporaryFile destructor removes the partial file.
    QTemporaryFile privremena(cilj.absolutePath() + QStringLiteral("/.") + cilj.fileName() +
                              QStringLiteral(".XXXXXX"));
    // errno is cleared before each call, so a value left over from an earlier call is not reported
    // as the cause of this failure.
    errno = 0;
    if (!privremena.open())
        return nijeZapisana(errno, privremena.errorString());
    errno = 0;
    if (privremena.write(sadrzaj) != sadrzaj.size() || !privremena.flush()) {
        // Qt reports a full disk as ResourceError, whatever errno holds afterwards.
        const int e = privremena.error() == QFileDevice::ResourceError ? ENOSPC : errno;
        return nijeZapisana(e, privremena.errorString());
    }
    errno = 0;
    // The data are flushed to the disk before the file gets the export's name.
    if (::fsync(privremena.handle()) != 0)
        return nijeZapisana(errno, QString::fromLocal8Bit(std::strerror(errno)));
    // Another program imports it: readable like any document, not only by its owner as
    // the temporary file is made.
    privremena.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                              QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    privremena.close();
    // Only the complete file ever carries the export's name.
    if (prepisi) {
        // std::rename replaces an existing target in one step, which QTemporaryFile::rename would
        // refuse.
        if (std::rename(QFile::encodeName(privremena.fileName()).constData(),
                        QFile::encodeName(cilj.absoluteFilePath()).constData()) != 0)
            return neuspeh(QStringLiteral("ne mogu da zamenim %1").arg(cilj.absoluteFilePath()));
        // After a successful rename, auto-removal is turned off so the destructor leaves the
        // exported file alone.
        privremena.setAutoRemove(false);
        return true;
    }
    // The rename refuses a name that appeared meanwhile.
    if (!privremena.rename(cilj.absoluteFilePath())) {
        if (QFileInfo::exists(cilj.absoluteFilePath())) {
            if (postoji)
                *postoji = true;
            return false;
        }
        return neuspeh(QStringLiteral("%1: %2").arg(cilj.absoluteFilePath(), privremena.errorString()));
    }
    // QTemporaryFile now carries the final name, so without this its destructor would delete the
    // export.
    privremena.setAutoRemove(false);
    return true;
}

QByteArray Sadrzaj(const DanZaIzvoz& dan, Format format, const PodesavanjaIzvoza& podesavanja,
                   const QDateTime& sada)
{
    // CSV needs neither the sender nor the time; HL7 takes the sender from the settings.
    if (format == Format::CSV)
        return NapisiCsv(dan);
    return NapisiHl7(dan, {podesavanja.aplikacijaPosiljaoca, podesavanja.ustanovaPosiljaoca}, sada);
}

Ishod IzveziDan(const Zahtev& zahtev)
{
    Ishod ishod;
    QString odbijeno;
    // A non-empty refusal text from the settings stops the export with status Greska.
    const PodesavanjaIzvoza podesavanja = PodesavanjaIzvoza::Ucitaj(zahtev.programFolder, &odbijeno);
    if (!odbijeno.isEmpty()) {
        ishod.greska = odbijeno;
        return ishod;
    }
    // Taken once, so the HL7 message time, the control ids and the log line all carry the same
    // moment.
    const QDateTime sada = zahtev.sada.isValid() ? zahtev.sada : QDateTime::currentDateTime();

    const QString baza = zahtev.baza.isEmpty() ? Schema::fileName(Schema::File::Zirevor902) : zahtev.baza;
    QSqlDatabase db = Db::connection(baza);
    if (!db.isOpen()) {
        ishod.greska = QStringLiteral("ne mogu da otvorim bazu %1").arg(baza);
        return ishod;
    }
    QString greska;
    // Held in an optional because it is filled inside the try block and used after it.
    std::optional<DanZaIzvoz> dan;
    try {
        dan = ProcitajDan(db, zahtev.granice);
    } catch (const Db::Error& e) {
        ishod.greska = e.description();
        return ishod;
    }
    // The counts are filled before the empty check, so even a Prazno outcome reports how many
    // headers were held back as not released.
    ishod.poruka = int(dan->poruke.size());
    ishod.stavki = dan->brojStavki();
    ishod.neizdatih = dan->neizdatih;
    if (dan->poruke.isEmpty()) {
        ishod.status = Ishod::Prazno;
        return ishod;
    }

    // An explicit --out path wins and is made absolute against the current folder. Otherwise the
    // path comes from the settings' folder and document name, dated by the day's oldest header.
    ishod.putanja = !zahtev.izlaz.isEmpty()
                        ? QFileInfo(zahtev.izlaz).absoluteFilePath()
                        : QDir(podesavanja.folderIzvoza(zahtev.programFolder))
                              .filePath(ImeDokumenta(podesavanja, zahtev.format, dan->dan()));
    bool postoji = false;
    if (!ZapisiAtomski(ishod.putanja, Sadrzaj(*dan, zahtev.format, podesavanja, sada), zahtev.prepisi, &postoji,
                       &greska)) {
        // For any other failure, greska keeps the text ZapisiAtomski gave; with postoji it stays
        // empty.
        ishod.status = postoji ? Ishod::Postoji : Ishod::Greska;
        ishod.greska = greska;
        return ishod;
    }
    ishod.status = Ishod::Zapisano;

    // Tab-separated columns in the order shown at kDnevnik, ended by CR LF.
    const QString linija = QStringList{sada.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                                       imeFormata(zahtev.format), imeNacina(zahtev.nacin),
                                       QStringLiteral("poruka: %1").arg(ishod.poruka),
                                       QStringLiteral("stavki: %1").arg(ishod.stavki), ishod.putanja}
                               .join(QLatin1Char('\t')) +
                           QStringLiteral("\r\n");
    // A failed append leaves the status at Zapisano and only fills greska, which callers show as a
    // warning.
    RegularFile::append(QDir(zahtev.programFolder).filePath(QString::fromLatin1(kDnevnik)), linija.toUtf8(),
                        &ishod.greska);
    return ishod;
}

} // namespace Izvoz
