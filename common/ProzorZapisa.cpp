/*
 * Implements the shared record-window behaviour: command buttons bound to window-wide key
 * shortcuts, a count of running jobs for the window and for each button that drives ZauzetProzor's
 * busy state, a close query guarded against re-entry, and focus helpers for grids. Pokreni calls
 * Pocni and Zavrsi as a pair around each job, and MozeDaSeZatvori reads the same window-wide
 * count.
 */
#include "ProzorZapisa.h"

#include "YUDlg.h"
#include "ZauzetProzor.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QScopedValueRollback>
#include <QShortcut>
#include <QTableView>
#include <QWidget>

TProzorZapisa::TProzorZapisa(QWidget* p) : prozor(p) {}

void TProzorZapisa::PoveziKomandu(QAbstractButton* dugme, const QKeySequence& taster, std::function<void()> obrada)
{
    // Using prozor as the connection's context ties the connection's lifetime to the window.
    QObject::connect(dugme, &QAbstractButton::clicked, prozor, [obrada = std::move(obrada)] { obrada(); });
    PoveziTaster(dugme, taster);
}

void TProzorZapisa::PoveziTaster(QAbstractButton* dugme, const QKeySequence& taster)
{
    komande.append({dugme, taster});
    // A shortcut, not an action: a window parented to the main window does not lend its
    // keys to the main window's list of actions.
    auto* s = new QShortcut(taster, prozor);
    // With WindowShortcut the key works anywhere inside the window that holds prozor.
    s->setContext(Qt::WindowShortcut);
    QObject::connect(s, &QShortcut::activated, dugme, [dugme] {
        // The key stays inert while the button or its whole window is disabled.
        if (dugme->isEnabled() && dugme->window()->isEnabled())
            dugme->click();
    });
}

bool TProzorZapisa::MozeDaSeZatvori()
{
    // A close asked for while a dialog of this query is still open is refused instead of asking
    // twice.
    if (uUpitu)
        return false;
    // uUpitu is reset on every return path.
    QScopedValueRollback u(uUpitu, true);
    if (Zauzet()) {
        ZatvaranjeOdbijeno();
        return false;
    }
    return FormCloseQuery();
}

void TProzorZapisa::PorukaZauzet()
{
    YUMessageDlg(QCoreApplication::translate("TfrmSifrarnikKanala", "Prozor ne može da se zatvori trenutno, molim vas sačekajte!"),
                 mtInformation, mbOK, 0);
}

void TProzorZapisa::Pocni(QAbstractButton* komanda)
{
    ++poslova;
    if (komanda)
        ++zauzete[komanda];
    ZauzetProzor::pocni(prozor, komanda);
}

void TProzorZapisa::Zavrsi(const QAbstractButton* kljuc, QAbstractButton* komanda)
{
    --poslova;
    // The command comes back when the last of its jobs has ended.
    if (kljuc && --zauzete[kljuc] > 0)
        komanda = nullptr;
    else
        zauzete.remove(kljuc);
    ZauzetProzor::zavrsi(prozor, komanda);
}

void TProzorZapisa::PomeriFokus(QTableView* grid, int pomak)
{
    QAbstractItemModel* model = grid->model();
    if (!model)
        return;
    const QModelIndex tekuci = grid->currentIndex();
    // Without a current index the target is row 0; an invalid index has column -1, hence the qMax
    // below.
    const int red = tekuci.isValid() ? tekuci.row() + pomak : 0;
    // A target before row 0 or past the last row, or an empty model, leaves the focus where it
    // was.
    if (red >= 0 && red < model->rowCount())
        grid->setCurrentIndex(model->index(red, qMax(0, tekuci.column())));
}

int TProzorZapisa::FokusiraniRed(const QTableView* grid)
{
    const QModelIndex i = grid->currentIndex();
    return i.isValid() ? i.row() : -1;
}
