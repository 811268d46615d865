/*
 * Joins the side windows to the main window: each of the three entry windows is given the main
 * window's intake controller, they learn of one another and of the main window, and each of their
 * list-changed signals ends in the controller's ListaPromenjena.
 */
#include "app/UPovezivanjeProzora.h"

#include "app/UVelmar.h"
#include "patients/UDupliraniIdentNo.h"
#include "patients/UPrazanId.h"
#include "patients/UUnosPodataka.h"
#include "reference/UAnalize.h"

void PoveziUnosIDrzaneSkupove(TfrmMain& glavni, TfrmUnosPodataka& unosPodataka, TfrmDupliraniIdentNo& dupliraniIdentNo,
                              TfrmPrazanId& prazanId)
{
    // The controller is handed over before any Prikazi connection exists, so no window is shown
    // without it.
    TKontrolerPrijema* kontroler = glavni.Kontroler();
    unosPodataka.PostaviPrijem(kontroler);
    dupliraniIdentNo.PostaviPrijem(kontroler);
    prazanId.PostaviPrijem(kontroler);
    // The duplicates window knows the empty-id window and the main window; the empty-id window
    // knows the main window; the main window knows the duplicates window.
    dupliraniIdentNo.PoveziProzorPraznih(&prazanId);
    dupliraniIdentNo.PoveziGlavniProzor(&glavni);
    prazanId.PoveziGlavniProzor(&glavni);
    glavni.PoveziProzorDuplikata(&dupliraniIdentNo);
    QObject::connect(&glavni, &TfrmMain::PrikaziUnosPodataka, &unosPodataka, &TfrmUnosPodataka::Prikazi);
    QObject::connect(&glavni, &TfrmMain::PrikaziDupliraniIdentNo, &dupliraniIdentNo, &TfrmDupliraniIdentNo::Prikazi);
    QObject::connect(&glavni, &TfrmMain::PrikaziPrazanId, &prazanId, &TfrmPrazanId::Prikazi);
    QObject::connect(&unosPodataka, &TfrmUnosPodataka::GlavnaListaPromenjena, kontroler,
                     &TKontrolerPrijema::ListaPromenjena);
    QObject::connect(&dupliraniIdentNo, &TfrmDupliraniIdentNo::GlavnaListaPromenjena, kontroler,
                     &TKontrolerPrijema::ListaPromenjena);
    QObject::connect(&prazanId, &TfrmPrazanId::GlavnaListaPromenjena, kontroler, &TKontrolerPrijema::ListaPromenjena);
}

void PoveziAnalize(TfrmMain& glavni, TfrmAnalize& analize)
{
    // Connected straight to exec, so the dialog opens modal and the emitting slot returns only
    // when it closes.
    QObject::connect(&glavni, &TfrmMain::PrikaziAnalize, &analize, &QDialog::exec);
    // The list of patients with results, and the results of the row in focus, which may
    // have been changed by hand.
    QObject::connect(&analize, &TfrmAnalize::WM_RESULT_STORED, glavni.Kontroler(), &TKontrolerPrijema::ListaPromenjena);
    // Both run on the same signal in connection order: the controller's list update first, then
    // the main window's result refresh.
    QObject::connect(&analize, &TfrmAnalize::WM_RESULT_STORED, &glavni, &TfrmMain::OsveziRezultate);
}
