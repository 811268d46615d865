/*
 * Gives the held-set windows their common behaviour. The grid of held headers is filled through
 * the read function that the subclass passes in, and an optional second grid shows the results of
 * the selected set. The window is shown on top without taking the keyboard from a window in use,
 * and a move runs on a worker. Closing is refused while the read still returns held sets.
 * PoveziGrid must be called before TekuciKljuc or OsveziListu, because grid starts as null.
 */
#include "patients/UProzorDrzanih.h"

#include "ZauzetProzor.h"

#include "ErrorLog.h"
#include "CentrirajNaEkranu.h"

#include <QApplication>
#include <QCloseEvent>
#include <QTableView>

TProzorDrzanih::TProzorDrzanih(QWidget* parent, Qt::WindowFlags flags, Citanje citanje)
    : QWidget(parent, flags | Qt::WindowStaysOnTopHint), citanje(std::move(citanje))
{
    tabela = new TDrzanaZaglavljaTabela(this);
}

void TProzorDrzanih::PoveziGrid(QTableView* g)
{
    grid = g;
    grid->setModel(tabela);
}

void TProzorDrzanih::PoveziStavke(QTableView* g, bool ponovljene, CitanjeStavki citanje)
{
    gridStavki = g;
    citanjeStavki = std::move(citanje);
    stavke = new TDrzaneStavkeTabela(ponovljene, this);
    gridStavki->setModel(stavke);
}

void TProzorDrzanih::PrikaziStavke(qint64 kljuc)
{
    // Without PoveziStavke there is no results grid, and nothing is done.
    if (!stavke)
        return;
    QList<TDrzanaStavka> lista;
    // A failed read leaves lista empty, so the grid is cleared instead of keeping another set's
    // results.
    try {
        if (kljuc != 0)
            lista = citanjeStavki(kljuc);
    } catch (const Db::Error& e) {
        // The decision does not need them, but the user should know why they are missing.
        qWarning().noquote() << "held results:" << e.description();
        ErrorLog::write(QStringLiteral("StavkeDrzanogSkupa.txt"), {e.description()});
    }
    stavke->Postavi(std::move(lista));
    gridStavki->resizeColumnsToContents();
}

qint64 TProzorDrzanih::TekuciKljuc() const
{
    const QModelIndex i = grid->currentIndex();
    // A current index outside the model's rows gives 0, the same as no selection.
    return i.isValid() && i.row() < tabela->rowCount() ? tabela->Zapis(i.row()).kljuc : 0;
}

bool TProzorDrzanih::OsveziListu(bool naIstomRedu)
{
    // Row, column and key are taken before the reset, which clears the view's current index.
    const QModelIndex tekuci = grid->currentIndex();
    const qint64 kljuc = TekuciKljuc();
    QList<TDrzanoZaglavlje> lista;
    try {
        lista = citanje();
    } catch (const Db::Error&) {
        return false;
    }
    grid->setUpdatesEnabled(false);
    tabela->Postavi(std::move(lista));
    int red = tabela->Red(kljuc);
    // Example: row 4 held key 17; after the read key 17 is gone and 3 rows remain. With
    // naIstomRedu the row becomes qBound(0, 4, 2) = 2; without it no row is set.
    if (red < 0 && naIstomRedu && tabela->rowCount() > 0)
        red = qBound(0, tekuci.row(), tabela->rowCount() - 1);
    if (red >= 0)
        grid->setCurrentIndex(tabela->index(red, qMax(0, tekuci.column())));
    grid->setUpdatesEnabled(true);
    return true;
}

bool TProzorDrzanih::DrugiProzorUUpotrebi() const
{
    // An open modal dialog or popup counts as use even when another window is the active one.
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return true;
    const QWidget* aktivan = QApplication::activeWindow();
    // No active window, or the main window being active, counts as not in use, so the held set
    // takes the keyboard.
    return aktivan && aktivan != this && aktivan != glavniProzor;
}

bool TProzorDrzanih::PrikaziNaVrhu()
{
    const bool uzmiTastaturu = !DrugiProzorUUpotrebi();
    // Kept only when another window is in use, to give it back the keyboard and focus after the
    // show.
    const QPointer<QWidget> uUpotrebi = uzmiTastaturu ? nullptr : QApplication::activeWindow();
    const QPointer<QWidget> fokus = uzmiTastaturu ? nullptr : QApplication::focusWidget();
    // Set on every call, so the attribute follows the current answer and not that of an earlier
    // show.
    setAttribute(Qt::WA_ShowWithoutActivating, !uzmiTastaturu);
    if (!isVisible()) {
        CentrirajNaEkranu(this);
        show();
    }
    raise();
    if (uzmiTastaturu) {
        activateWindow();
    } else if (uUpotrebi && uUpotrebi != this) {
        // Some platforms activate every window they show: the keyboard goes back at once.
        uUpotrebi->activateWindow();
        if (fokus)
            fokus->setFocus(Qt::ActiveWindowFocusReason);
    }
    return uzmiTastaturu;
}

void TProzorDrzanih::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // While a dialog holds the program this window takes no input: activated anyway (by
    // the platform, or a click), it hands the keyboard back to the dialog.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        QWidget* dijalog = QApplication::activeModalWidget();
        // A dialog owned by this window is left alone, so the window's own dialogs still get
        // input.
        if (dijalog && dijalog != this && !isAncestorOf(dijalog))
            dijalog->activateWindow();
    }
}

void TProzorDrzanih::Premesti(QWidget* dugme, std::function<DrzaniSkupovi::Ishod()> premestanje,
                              std::function<void(const DrzaniSkupovi::Ishod&)> kraj)
{
    ZauzetProzor::pokreni<DrzaniSkupovi::Ishod>(
        this, dugme, std::move(premestanje),
        [this, kraj = std::move(kraj)](const FormWorker::Outcome<DrzaniSkupovi::Ishod>& o) {
            if (o.ok()) {
                kraj(*o.value);
            } else {
                // A job that failed outright is reported as a failed Pocetak step, so kraj always
                // gets an Ishod.
                DrzaniSkupovi::Ishod neuspeh;
                neuspeh.neuspeliKorak = DrzaniSkupovi::Korak::Pocetak;
                neuspeh.greska = o.error;
                kraj(neuspeh);
            }
            // Emitted after kraj, so listeners see the state the handler left.
            emit PremestanjeZavrseno();
        });
}

void TProzorDrzanih::closeEvent(QCloseEvent* event)
{
    bool canClose = false;
    // A move still running decides what remains.
    if (!ZauzetProzor::radi(this))
        FormCloseQuery(canClose);
    if (canClose)
        event->accept();
    else
        event->ignore();
}

void TProzorDrzanih::FormCloseQuery(bool& canClose)
{
    // Refused by default; only an empty list that was read without error allows the close.
    canClose = false;
    QList<TDrzanoZaglavlje> lista;
    try {
        lista = citanje();
    } catch (const Db::Error&) {
        // Unknown whether sets remain: the window stays rather than hide one.
        ErrorLog::write(QStringLiteral("FormCloseQuery.txt"));
        return;
    }
    if (!lista.isEmpty())
        return;
    // Emitted only on the path that closes, when nothing held remains.
    emit GlavnaListaPromenjena();
    canClose = true;
}
