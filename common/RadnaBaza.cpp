/*
 * Chooses and checks the database a program works on. Postavi reads Baza.ini and, for PostgreSQL,
 * the password, then hands the settings to Db; Proveri sends a trivial query to the server in use,
 * and Opis describes that server. Every failure goes through neuspeh, which appends a timestamped
 * line to the folder's error file and returns the message meant for the user.
 */
#include "RadnaBaza.h"

#include "DbConnection.h"
#include "DbPostgres.h"
#include "DbQuery.h"
#include "ErrorLog.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>

namespace
{
// The log line gets only the technical reason with its time; the returned Ishod carries ok false
// and the user's message.
RadnaBaza::Ishod neuspeh(const QString& folder, const QString& poruka, const QString& razlog)
{
    ErrorLog::appendFile(
        QDir(folder).filePath(RadnaBaza::greskaFile()),
        {QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
         QLatin1Char(' ') + razlog});
    return {false, poruka};
}
} // namespace

RadnaBaza::Ishod RadnaBaza::Postavi(const QString& folder)
{
    // Until the file says otherwise, nothing names a server.
    Db::useServer(std::nullopt);
    const Baza::Procitano p = Baza::Procitaj(QDir(folder).filePath(QLatin1String(Baza::kDatoteka)));
    QString poruka;
    QString razlog;
    if (!p.podesavanja) {
        poruka = QCoreApplication::translate(
            "RadnaBaza", "Podešavanje baze Baza.ini ne može da se upotrebi:\r%1\r"
                         "Program se zatvara.");
        razlog = p.greska;
    } else if (p.podesavanja->motor == Baza::Motor::PostgreSQL) {
        // Only a PostgreSQL setting needs the password; any other engine leaves no server set and
        // razlog empty, so the result is ok.
        if (const Baza::Lozinka lozinka = Baza::ProcitajLozinku(*p.podesavanja); !lozinka.lozinka) {
            poruka = QCoreApplication::translate(
                "RadnaBaza", "Lozinka za server baze ne može da se pročita:\r%1\r"
                             "Program se zatvara.");
            razlog = lozinka.greska;
        } else {
            Db::useServer(p.podesavanja);
        }
    }
    // An empty razlog means success; otherwise the reason is put into the message's %1.
    return razlog.isEmpty() ? Ishod{} : neuspeh(folder, poruka.arg(razlog), razlog);
}

RadnaBaza::Ishod RadnaBaza::Proveri(const QString& folder)
{
    const std::optional<Baza::Podesavanja> server = Db::server();
    if (!server) return {};
    try {
        // The check runs on the connection named "public", which is closed on both paths so that
        // no connection stays open afterwards.
        Db::run(Db::postgres(*server, QStringLiteral("public")), QStringLiteral("server check"),
                QStringLiteral("SELECT 1"));
        Db::closePostgres(QStringLiteral("public"));
        return {};
    } catch (const Db::Error& e) {
        Db::closePostgres(QStringLiteral("public"));
        // The user sees the description and the database's own text, while the error file gets
        // e.message().
        return neuspeh(folder,
                       QCoreApplication::translate("RadnaBaza", "Server baze %1 ne odgovara:\r%2")
                           .arg(Opis(), e.databaseText()),
                       e.message());
    }
}

QString RadnaBaza::Opis()
{
    const std::optional<Baza::Podesavanja> server = Db::server();
    if (!server) return {};
    return QCoreApplication::translate("RadnaBaza", "PostgreSQL: baza %1 na serveru %2")
        .arg(server->baza, server->host);
}
