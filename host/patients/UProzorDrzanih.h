#pragma once
// What the two held-set windows share: the grid of held headers read again with the
// current row kept, the switches of the intake, and the closing that is refused while a
// held set remains.
#include "patients/UDrzaniSkupovi.h"
#include "intake/UPauzaPrijema.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QTableView;

class TProzorDrzanih : public QWidget
{
    Q_OBJECT
public:
    // Both throw Db::Error when the read fails.
    using Citanje = std::function<QList<TDrzanoZaglavlje>()>;
    using CitanjeStavki = std::function<QList<TDrzanaStavka>(qint64 kljuc)>;

    // The intake the window holds while a set moves; without it the window works on its own.
    void PostaviPrijem(TDrzanjePrijema* prijem) { this->prijem = prijem; }
    // The main window: while it is the active one nobody is typing, and a held set that
    // arrives takes the keyboard. Any other active window is in use and keeps it.
    void PoveziGlavniProzor(QWidget* prozor) { glavniProzor = prozor; }
    TDrzanaZaglavljaTabela* Tabela() const { return tabela; }
    // The results of the held set the window names.
    TDrzaneStavkeTabela* Stavke() const { return stavke; }
    // The held set of the grid's current row; 0 when none.
    qint64 TekuciKljuc() const;

signals:
    // The day tables changed: the main window's list is to be read again.
    void GlavnaListaPromenjena();
    // A move started by Premesti has ended (gone through or reported).
    void PremestanjeZavrseno();

protected:
    TProzorDrzanih(QWidget* parent, Qt::WindowFlags flags, Citanje citanje);
    // The grid of the window's form, given once its form is set up.
    void PoveziGrid(QTableView* grid);
    // The grid of the named set's results: a rerun's new and earlier results side by side.
    void PoveziStavke(QTableView* grid, bool ponovljene, CitanjeStavki citanje);
    // Shows the results of held set `kljuc`; 0 empties the grid.
    void PrikaziStavke(qint64 kljuc);
    // Reads the held sets; the grid stays on the row of the same held set, or, with
    // `naIstomRedu`, on the same row number when that set is gone. False when the list
    // could not be read (it then stays as it was).
    bool OsveziListu(bool naIstomRedu);
    // Shows the window on top (centred the first time). It takes the keyboard only when no
    // other window is in use; true when it did.
    bool PrikaziNaVrhu();
    // Another window of the program (a dialog, patient or hand entry, the other held-set
    // window) has the keyboard: what is typed there must not land here.
    bool DrugiProzorUUpotrebi() const;

    // Moves a held set on a worker of its own: the move may wait for the intake's lock
    // while the window paints and takes keys, busy, with `dugme` disabled and closing
    // refused. `kraj` gets the outcome on the window's thread; a job that failed outright
    // comes as a failed start of the move.
    void Premesti(QWidget* dugme, std::function<DrzaniSkupovi::Ishod()> premestanje,
                  std::function<void(const DrzaniSkupovi::Ishod&)> kraj);

    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void FormCloseQuery(bool& canClose);

    QPointer<TDrzanjePrijema> prijem;
    // Held from the start of a move until it has ended.
    TPauzaPrijema pauza;

private:
    Citanje citanje;
    TDrzanaZaglavljaTabela* tabela = nullptr;
    QTableView* grid = nullptr;
    CitanjeStavki citanjeStavki;
    TDrzaneStavkeTabela* stavke = nullptr;
    QTableView* gridStavki = nullptr;
    QPointer<QWidget> glavniProzor;
};
