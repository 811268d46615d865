#pragma once
// Every window of Velmar besides the main one, and how the main window's commands reach
// them. The program and the tests build it the same way, so a command left unconnected
// shows in the tests.
#include "archiving/UArhiviranjeProgress.h"
#include "archiving/UPorukaPriZatvaranju.h"
#include "evaluation/UProgressProveraPatVred.h"
#include "export/UIzvozPodataka.h"
#include "intake/UPauzaPrijema.h"
#include "patients/UDupliraniIdentNo.h"
#include "patients/UPrazanId.h"
#include "patients/UUnosPodataka.h"
#include "printing/ULogin.h"
#include "printing/UPodesavanjeStampe.h"
#include "printing/UPregledStampe.h"
#include "printing/UStampanje.h"
#include "qc/UKontrolaKvaliteta.h"
#include "qc/UKontrolniMaterijali.h"
#include "reference/UAnalize.h"
#include "reference/USifrarnikKanala.h"
#include "search/UPretraga.h"
#include "settings/UDialogSnimanje.h"
#include "settings/UPodesavanjaKomunikacije.h"
#include "users/UKorisnici.h"
#include "users/URadnoMesto.h"
#include "users/URevizija.h"

class TfrmMain;
class TfrmKriticniRezultati;

class TProgramVelmar
{
public:
    // `glavni` is created first (its single-instance check decides whether the rest is built).
    explicit TProgramVelmar(TfrmMain& glavni);

    TfrmMain& glavni;
    TfrmProgressArhiviranje progressArhiviranje;
    TfrmPorukaPriZatvaranju porukaPriZatvaranju;
    TfrmPodesavanjeStampe podesavanjeStampe;
    TfrmPregledStampe pregledStampe;
    TfrmLogin login;
    TStampanje stampanje;
    TfrmProgressProveraPatVred progressProveraPatVred;
    TfrmSifrarnikKanala sifrarnikKanala;
    TfrmUnosPodataka unosPodataka;
    TfrmDupliraniIdentNo dupliraniIdentNo;
    TfrmPrazanId prazanId;
    TfrmDialogSnimanje dialogSnimanje;
    TfrmPodesavanjaKomunikacije podesavanjaKomunikacije;
    TfrmPretraga pretraga;
    TfrmAnalize analize;
    TfrmKontrolaKvaliteta kontrolaKvaliteta;
    TfrmKontrolniMaterijali kontrolniMaterijali;
    TIzvozPodataka izvozPodataka;
    // Who works: the login after start, the user switch, the idle lock.
    TRadnoMesto radnoMesto;
    TfrmKorisnici korisnici;
    TfrmRevizija revizija;
    // Owned by the main window.
    TfrmKriticniRezultati* kriticni = nullptr;

private:
    // The intake is held while the day is judged again.
    TPauzaPrijema pauzaProvere;
    // F8: the windows of the held sets that wait; a message when none does.
    void PrikaziZadrzane();
};
