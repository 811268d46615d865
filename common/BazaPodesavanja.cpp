/*
 * Reads Baza.ini into engine settings and loads the PostgreSQL password from a separate file.
 * Procitaj returns either usable settings or a reason why the file cannot be used. ProcitajLozinku
 * takes those settings and refuses a password file that anyone but its owner could read.
 */
#include "BazaPodesavanja.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

Baza::Procitano Baza::Procitaj(const QString& putanja)
{
    if (!QFileInfo::exists(putanja))
        return {Podesavanja{}, {}};
    QSettings s(putanja, QSettings::IniFormat);
    if (s.status() != QSettings::NoError)
        return {std::nullopt, QStringLiteral("%1 cannot be read").arg(putanja)};
    s.beginGroup(QStringLiteral("Baza"));
    Podesavanja p;
    const QString motor = s.value(QStringLiteral("Motor"), QStringLiteral("SQLite")).toString().trimmed();
    // With SQLite every other key is ignored and the defaults are returned.
    if (motor.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0)
        return {p, {}};
    if (motor.compare(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) != 0)
        return {std::nullopt, QStringLiteral("%1: Motor=%2 is neither SQLite nor PostgreSQL").arg(putanja, motor)};
    p.motor = Motor::PostgreSQL;
    p.host = s.value(QStringLiteral("Host")).toString().trimmed();
    p.baza = s.value(QStringLiteral("Baza")).toString().trimmed();
    p.korisnik = s.value(QStringLiteral("Korisnik")).toString().trimmed();
    p.lozinkaFajl = s.value(QStringLiteral("LozinkaFajl")).toString().trimmed();
    bool ok = true;
    // Port defaults to 5432 when absent; a non-number, or a value outside 1 to 65535, refuses the
    // file.
    p.port = s.value(QStringLiteral("Port"), 5432).toInt(&ok);
    if (!ok || p.port < 1 || p.port > 65535)
        return {std::nullopt, QStringLiteral("%1: Port=%2 is not a port number")
                                  .arg(putanja, s.value(QStringLiteral("Port")).toString())};
    p.radnoMesto = s.value(QStringLiteral("RadnoMesto"), 1).toInt(&ok);
    if (!ok || p.radnoMesto < 1)
        return {std::nullopt, QStringLiteral("%1: RadnoMesto=%2 is not a workstation number (1, 2, ...)")
                                  .arg(putanja, s.value(QStringLiteral("RadnoMesto")).toString())};
    // Any Lozinka key refuses the file, even an empty one. This check comes after Port and
    // RadnoMesto, so their errors are reported first.
    if (s.contains(QStringLiteral("Lozinka")))
        return {std::nullopt, QStringLiteral("%1: a password does not belong in this file; "
                                             "name a file that holds it (LozinkaFajl) or use ~/.pgpass")
                                  .arg(putanja)};
    // Host, Baza and Korisnik are checked in that order, and only the first empty one is named.
    for (const auto& [kljuc, vrednost] : {std::pair{"Host", p.host}, {"Baza", p.baza}, {"Korisnik", p.korisnik}}) {
        if (vrednost.isEmpty())
            return {std::nullopt, QStringLiteral("%1: %2 is missing").arg(putanja, QLatin1String(kljuc))};
    }
    return {p, {}};
}

Baza::Lozinka Baza::ProcitajLozinku(const Podesavanja& p)
{
    if (p.lozinkaFajl.isEmpty())
        return {QString(), {}};
#ifdef Q_OS_UNIX
    struct stat st {};
    // lstat does not follow a link, so a symbolic link to the password file is refused as not a
    // regular file.
    if (::lstat(QFile::encodeName(p.lozinkaFajl).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return {std::nullopt, QStringLiteral("the password file %1 is missing or not a file").arg(p.lozinkaFajl)};
    // The owner must be the effective user and no group or other permission bit may be set: 0600
    // and 0400 pass, 0640 fails.
    if (st.st_uid != ::geteuid() || (st.st_mode & 077) != 0)
        return {std::nullopt, QStringLiteral("the password file %1 may be read by others: it must belong to "
                                             "this user and have mode 0600")
                                  .arg(p.lozinkaFajl)};
#endif
    QFile f(p.lozinkaFajl);
    if (!f.open(QIODevice::ReadOnly))
        return {std::nullopt, QStringLiteral("the password file %1 cannot be read: %2").arg(p.lozinkaFajl, f.errorString())};
    // Only the first line is read, capped by the limit passed to readLine. CR and LF are removed
    // anywhere in it, and an empty file gives an empty password.
    const QByteArray red = f.readLine(4096);
    return {QString::fromUtf8(red).remove(QLatin1Char('\n')).remove(QLatin1Char('\r')), {}};
}
