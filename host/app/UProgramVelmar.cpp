#include "app/UProgramVelmar.h"

#include "app/UPovezivanjeProzora.h"
#include "app/UVelmar.h"
#include "day/UKriticniRezultatiProzor.h"
#include "day/UIstorijaPacijenta.h"
#include "day/UPrethodniRezultati.h"
#include "archiving/UDMPrebacivanjeUArhivu.h"
#include "qc/UUpozorenjeKontrole.h"
#include "YUDlg.h"

#include <QCoreApplication>

TProgramVelmar::TProgramVelmar(TfrmMain& glavni)
    : glavni(glavni)
    , stampanje(&pregledStampe)
    , sifrarnikKanala(&glavni)
    , podesavanjaKomunikacije(glavni.Kontroler(), &dialogSnimanje)
    , radnoMesto(glavni)
{
    podesavanjeStampe.Stampanje = &stampanje;
    QObject::connect(&glavni, &TfrmMain::StampanjeRezultata, &stampanje, &TStampanje::lstStampanjeExecute);
    QObject::connect(&stampanje, &TStampanje::OznakeObelezene, &glavni, &TfrmMain::PrikaziOznake);
    QObject::connect(&stampanje, &TStampanje::OznakeSkinute, &glavni, &TfrmMain::OsveziListu);
    QObject::connect(&glavni, &TfrmMain::StampanjeProtokola, &stampanje, &TStampanje::tampanjeprotokola1Click);
    // Not modal: the main window goes on working beside it.
    QObject::connect(&glavni, &TfrmMain::PrikaziPodesavanjeStampe, &podesavanjeStampe, [this] {
        podesavanjeStampe.show();
        podesavanjeStampe.raise();
        podesavanjeStampe.activateWindow();
    });
    QObject::connect(&glavni, &TfrmMain::PrikaziSifrarnikKanala, &sifrarnikKanala, &TfrmSifrarnikKanala::Prikazi);
    QObject::connect(&sifrarnikKanala, &TfrmSifrarnikKanala::StampajSifrarnik, &stampanje,
                     &TStampanje::StampajSifrarnik);
    // Closing the code list judges the day again, with polling off meanwhile.
    QObject::connect(&sifrarnikKanala, &TfrmSifrarnikKanala::Zatvoren, &progressProveraPatVred,
                     &TfrmProgressProveraPatVred::Pokreni);
    TKontrolerPrijema* kontroler = glavni.Kontroler();
    QObject::connect(&progressProveraPatVred, &TfrmProgressProveraPatVred::Pocinje, kontroler, [this, kontroler] {
        pauzaProvere = TPauzaPrijema(kontroler, TPauzaPrijema::Obim::Tajmeri);
    });
    QObject::connect(&progressProveraPatVred, &TfrmProgressProveraPatVred::Zavrsena, &glavni, [this] {
        pauzaProvere.Pusti();
        // Limits or patients may have changed: every delta mark is judged again.
        Prethodni::ProveriRadniDan(true);
        this->glavni.OsveziRezultate();
    });
    // Delta checks look into the archive, so they run after the results are stored and
    // the list has been told, never in the intake's transaction.
    const auto proveriDeltu = [this] {
        if (Prethodni::ProveriRadniDan(false).stavki > 0)
            this->glavni.OsveziRezultate();
    };
    QObject::connect(kontroler, &TKontrolerPrijema::NovaZaglavlja, &glavni, proveriDeltu);
    QObject::connect(kontroler, &TKontrolerPrijema::ListaZastarela, &glavni, proveriDeltu);
    QObject::connect(kontroler, &TKontrolerPrijema::DanProcitan, &glavni, proveriDeltu);

    // Patient entry and the held sets: they switch the intake off and on around their work.
    PoveziUnosIDrzaneSkupove(glavni, unosPodataka, dupliraniIdentNo, prazanId);
    QObject::connect(&glavni, &TfrmMain::PrikaziZadrzaneRezultate, &glavni, [this] { PrikaziZadrzane(); });
    // Closing patient entry judges the day again (directly: the timers are off meanwhile).
    QObject::connect(&unosPodataka, &TfrmUnosPodataka::PonovnaProveraPotrebna, &progressProveraPatVred,
                     &TfrmProgressProveraPatVred::Pokreni);
    QObject::connect(&glavni, &TfrmMain::PrikaziPodesavanjaKomunikacije, &podesavanjaKomunikacije, &QDialog::exec);
    QObject::connect(&glavni, &TfrmMain::PrikaziPretragu, &pretraga, &QDialog::exec);
    PoveziAnalize(glavni, analize);
    // The warning of rejected control runs sits in the main window's free band beside the
    // disk-set buttons.
    auto* upozorenjeKontrole = new TfrmUpozorenjeKontrole(&glavni);
    upozorenjeKontrole->setGeometry(2, 70, 410, 36);
    auto* istorija = new TfrmIstorijaPacijenta(&glavni);
    istorija->setObjectName(QStringLiteral("frmIstorijaPacijenta"));
    QObject::connect(&glavni, &TfrmMain::PrikaziIstorijuPacijenta, istorija, &TfrmIstorijaPacijenta::Prikazi);
    // Critical results wait over the main window until each is acknowledged.
    kriticni = new TfrmKriticniRezultati(&glavni);
    QObject::connect(&glavni, &TfrmMain::PrikaziKontroluKvaliteta, &kontrolaKvaliteta, &TfrmKontrolaKvaliteta::Prikazi);
    QObject::connect(&glavni, &TfrmMain::PrikaziKontrolneMaterijale, &kontrolniMaterijali,
                     &TfrmKontrolniMaterijali::Prikazi);
    QObject::connect(&kontrolaKvaliteta, &TfrmKontrolaKvaliteta::PrikaziKontrolneMaterijale, &kontrolniMaterijali,
                     &TfrmKontrolniMaterijali::Prikazi);
    QObject::connect(&kontrolniMaterijali, &TfrmKontrolniMaterijali::Promenjeno, &kontrolaKvaliteta,
                     &TfrmKontrolaKvaliteta::OsveziMaterijale);
    QObject::connect(&glavni, &TfrmMain::IzvozPodataka, &izvozPodataka, &TIzvozPodataka::Izvezi);
    DMPrebacivanjeUArhivu->izvozDana = &TIzvozPodataka::IzvozPriZatvaranjuDana;
    QObject::connect(&radnoMesto, &TRadnoMesto::PrikaziKorisnike, &korisnici, &TfrmKorisnici::Prikazi);
    QObject::connect(&radnoMesto, &TRadnoMesto::PrikaziReviziju, &revizija, &TfrmRevizija::Prikazi);
}

void TProgramVelmar::PrikaziZadrzane()
{
    QString greska;
    bool duplirani = false;
    bool prazni = false;
    try {
        duplirani = !DrzaniSkupovi::Duplirani().isEmpty();
    } catch (const Db::Error& e) {
        greska = e.description();
    }
    try {
        prazni = !DrzaniSkupovi::Prazni().isEmpty();
    } catch (const Db::Error& e) {
        greska = e.description();
    }
    if (duplirani)
        dupliraniIdentNo.Prikazi();
    if (prazni)
        prazanId.Prikazi();
    if (!greska.isEmpty())
        YUMessageDlg(QCoreApplication::translate("TProgramVelmar", "Ne mogu da pročitam zadržane rezultate.\r") + greska, mtWarning, mbOK, 0);
    else if (!duplirani && !prazni)
        YUMessageDlg(QCoreApplication::translate("TProgramVelmar", "Nema zadržanih rezultata."), mtInformation, mbOK, 0);
}
