/*
 * Runs the data export both on the user's demand and as the day-close hook. Both paths build an
 * Izvoz::Zahtev and go through izveziPitajZaZamenu, which exports once and, only when the target
 * file exists and the user agrees, exports again with prepisi set. The day-close path first loads
 * the export settings, does nothing when export at close is off, and turns a refused replacement
 * or a failed export into a Db::Error. The on-demand path shows the outcome in a dialog instead.
 * Every failure is also written to GreskaIzvoz.txt.
 */
#include "export/UIzvozPodataka.h"

#include "ErrorLog.h"
#include "ProgramFolder.h"
#include "YUDlg.h"

#include <QCoreApplication>
#include <QDir>

namespace {
// Runs the export; when the file exists, asks and runs it again replacing the file.
// *odbijeno: the user kept the existing file.
Izvoz::Ishod izveziPitajZaZamenu(Izvoz::Zahtev zahtev, bool* odbijeno)
{
    *odbijeno = false;
    Izvoz::Ishod ishod = Izvoz::IzveziDan(zahtev);
    // Any status other than Postoji goes back unchanged; only an existing file leads to the
    // question.
    if (ishod.status != Izvoz::Ishod::Postoji)
        return ishod;
    // mbNo is the default button, and any answer other than Yes counts as keeping the file, with
    // the first Postoji outcome returned.
    if (YUMessageDlg(QCoreApplication::translate("TIzvozPodataka", "Datoteka %1 već postoji.\rDa li želite da je zamenite?")
                         .arg(QDir::toNativeSeparators(ishod.putanja)),
                     mtConfirmation, mbYes | mbNo, 0, mbNo) != mrYes) {
        *odbijeno = true;
        return ishod;
    }
    // The second run differs from the first only in prepisi.
    zahtev.prepisi = true;
    return Izvoz::IzveziDan(zahtev);
}

void zapisiGresku(const QString& procedura, const QString& razlog)
{
    ErrorLog::write(QStringLiteral("GreskaIzvoz.txt"), {procedura, razlog});
}

QString neizdatoPoruka(int neizdatih)
{
    return QCoreApplication::translate("TIzvozPodataka", "Nalaza koji još nisu izdati, pa nisu izvezeni: %1.").arg(neizdatih);
}
} // namespace

std::optional<Db::Error> TIzvozPodataka::IzvozPriZatvaranjuDana(const GraniceDana& granice)
{
    const QString korak = QStringLiteral("TIzvozPodataka.IzvozPriZatvaranjuDana");
    QString neprocitano;
    const Izvoz::PodesavanjaIzvoza podesavanja =
        Izvoz::PodesavanjaIzvoza::Ucitaj(ProgramFolder::path(), &neprocitano);
    if (!neprocitano.isEmpty()) {
        // Whether the day was to be exported is not known: said, never passed over.
        zapisiGresku(korak, neprocitano);
        return Db::Error(korak, neprocitano);
    }
    // With export at close off the close goes on and nothing is exported.
    if (!podesavanja.izvozPriZatvaranjuDana)
        return std::nullopt;
    Izvoz::Zahtev zahtev;
    zahtev.format = podesavanja.format;
    zahtev.programFolder = ProgramFolder::path();
    zahtev.nacin = Izvoz::Nacin::ZatvaranjeDana;
    // The request carries the same row bounds the close archives, so the export holds exactly
    // those rows.
    zahtev.granice = {granice.pacijenti, granice.zaglavlja, granice.stavke};
    bool odbijeno = false;
    const Izvoz::Ishod ishod = izveziPitajZaZamenu(zahtev, &odbijeno);
    QString razlog;
    // A refused replacement is a failure of the close, just like an export error.
    if (odbijeno)
        razlog = QCoreApplication::translate("TIzvozPodataka", "datoteka %1 već postoji i nije zamenjena").arg(QDir::toNativeSeparators(ishod.putanja));
    else if (ishod.status == Izvoz::Ishod::Greska)
        razlog = ishod.greska;
    // Zapisano and Prazno leave razlog empty; unreleased results are then only logged and do not
    // stop the close.
    if (razlog.isEmpty()) {
        // The day is archived all the same: the results not released stay in the archive.
        if (ishod.neizdatih > 0)
            zapisiGresku(korak, neizdatoPoruka(ishod.neizdatih));
        return std::nullopt;
    }
    zapisiGresku(korak, razlog);
    return Db::Error(korak, razlog);
}

void TIzvozPodataka::Izvezi(Izvoz::Format format)
{
    Izvoz::Zahtev zahtev;
    zahtev.format = format;
    zahtev.programFolder = ProgramFolder::path();
    bool odbijeno = false;
    const Izvoz::Ishod ishod = izveziPitajZaZamenu(zahtev, &odbijeno);
    if (odbijeno)
        return;
    // The "\r" puts the unreleased count on its own line in whichever dialog shows it.
    const QString neizdato = ishod.neizdatih > 0 ? QStringLiteral("\r") + neizdatoPoruka(ishod.neizdatih) : QString();
    switch (ishod.status) {
    case Izvoz::Ishod::Zapisano:
        YUMessageDlg(QCoreApplication::translate("TIzvozPodataka", "Izvezeno je poruka: %1, rezultata: %2.\rDatoteka: %3")
                             .arg(ishod.poruka)
                             .arg(ishod.stavki)
                             .arg(QDir::toNativeSeparators(ishod.putanja)) +
                         neizdato,
                     mtInformation, mbOK, 0);
        // A written file with a greska text means the export log entry failed; the user already
        // saw success, so it is only logged.
        if (!ishod.greska.isEmpty())
            zapisiGresku(QStringLiteral("TIzvozPodataka.Izvezi: dnevnik izvoza"), ishod.greska);
        return;
    case Izvoz::Ishod::Prazno:
        YUMessageDlg(QCoreApplication::translate("TIzvozPodataka", "Nema rezultata pacijenata za izvoz.") + neizdato,
                     mtInformation, mbOK, 0);
        return;
    // Postoji and Greska both fall through to the warning below, which shows ishod.greska.
    case Izvoz::Ishod::Postoji:
    case Izvoz::Ishod::Greska:
        break;
    }
    YUMessageDlg(QCoreApplication::translate("TIzvozPodataka", "Izvoz podataka nije uspeo:\r%1").arg(ishod.greska), mtWarning, mbOK, 0);
    zapisiGresku(QStringLiteral("TIzvozPodataka.Izvezi"), ishod.greska);
}
