#pragma once
// What the record windows have in common: a command bar whose keys press its buttons, one
// busy state while a job of the window runs on a form worker, and a close query that
// answers whether the window may close now. A window derives from its Qt class and from
// this; its handlers stay its own.
#include "FormWorker.h"

#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QPointer>

#include <functional>
#include <utility>

class QAbstractButton;
class QTableView;
class QWidget;

class TProzorZapisa
{
public:
    struct Komanda {
        QAbstractButton* dugme;
        QKeySequence taster;
    };

    virtual ~TProzorZapisa() = default;
    TProzorZapisa(const TProzorZapisa&) = delete;
    TProzorZapisa& operator=(const TProzorZapisa&) = delete;

    // The command bar in the order it was bound.
    const QList<Komanda>& Komande() const { return komande; }
    // A job of the window is running.
    bool Zauzet() const { return poslova > 0; }
    // The job of this command is running; its button is disabled meanwhile.
    bool Zauzeta(const QAbstractButton* komanda) const { return zauzete.value(komanda) > 0; }

    // The close query: false while a job runs (ZatvaranjeOdbijeno says so, or nothing) or
    // when the window's own closing step refuses; true when the window may close now. A
    // close asked for while the query runs is refused.
    bool MozeDaSeZatvori();

    // Runs `posao` on a form worker while the window is busy (ZauzetProzor): the busy
    // cursor, `komanda` (none for a job without a button) disabled, closing refused. Both end before `kraj`
    // runs with the outcome, whether the job went through or failed.
    template <typename R>
    void Pokreni(QAbstractButton* komanda, std::function<R()> posao, std::function<void(FormWorker::Outcome<R>)> kraj)
    {
        Pocni(komanda);
        FormWorker::start<R>(prozor, std::move(posao),
                             [this, kljuc = static_cast<const QAbstractButton*>(komanda),
                              komanda = QPointer<QAbstractButton>(komanda),
                              kraj = std::move(kraj)](FormWorker::Outcome<R> ishod) {
                                 Zavrsi(kljuc, komanda);
                                 kraj(std::move(ishod));
                             });
    }

protected:
    explicit TProzorZapisa(QWidget* prozor);

    // Binds a command: the button's click runs `obrada`, and `taster` presses the button, so
    // a disabled command does not run by its key either.
    void PoveziKomandu(QAbstractButton* dugme, const QKeySequence& taster, std::function<void()> obrada);
    // The key of a command without its own handler (the button's click is wired elsewhere).
    void PoveziTaster(QAbstractButton* dugme, const QKeySequence& taster);

    // Closing refused while busy; the default says nothing.
    virtual void ZatvaranjeOdbijeno() {}
    // The window's own step before it closes; false keeps it open.
    virtual bool FormCloseQuery() { return true; }
    // "Prozor ne može da se zatvori trenutno, molim vas sačekajte!"
    static void PorukaZauzet();

    // F5 and F6: the focus one row up or down, in the focused column; the first row when
    // none is focused; nothing past either end.
    static void PomeriFokus(QTableView* grid, int pomak);
    // The focused row of the grid, -1 when none.
    static int FokusiraniRed(const QTableView* grid);

private:
    void Pocni(QAbstractButton* komanda);
    void Zavrsi(const QAbstractButton* kljuc, QAbstractButton* komanda);

    QWidget* prozor;
    QList<Komanda> komande;
    int poslova = 0;
    QHash<const QAbstractButton*, int> zauzete;
    bool uUpitu = false;
};
