#pragma once
// What the two held-set windows share: the grid of held headers read again with the
// current row kept, the switches of the intake, and the closing that is refused while a
// held set remains.
#include "patients/UDrzaniSkupovi.h"
#include "patients/UUpravljanjePrijemom.h"

#include <QWidget>

#include <functional>

class QTableView;

class TProzorDrzanih : public QWidget
{
    Q_OBJECT
public:
    using Citanje = std::function<QList<TDrzanoZaglavlje>(QString* greska)>;

    void PostaviPrijem(TUpravljanjePrijemom prijem) { this->prijem = std::move(prijem); }
    TDrzanaZaglavljaTabela* Tabela() const { return tabela; }
    // The held set of the grid's current row; 0 when none.
    qint64 TekuciKljuc() const;

signals:
    // The day tables changed: the main window's list is to be read again.
    void GlavnaListaPromenjena();

protected:
    TProzorDrzanih(QWidget* parent, Qt::WindowFlags flags, Citanje citanje);
    // The grid of the window's form, given once its form is set up.
    void PoveziGrid(QTableView* grid);
    // Reads the held sets; the grid stays on the row of the same held set, or, with
    // `naIstomRedu`, on the same row number when that set is gone. False when the list
    // could not be read (it then stays as it was).
    bool OsveziListu(bool naIstomRedu);
    // Shows the window on top (centred the first time) with its list read again.
    void PrikaziNaVrhu();

    void closeEvent(QCloseEvent* event) override;
    void FormCloseQuery(bool& canClose);

    TUpravljanjePrijemom prijem;

private:
    Citanje citanje;
    TDrzanaZaglavljaTabela* tabela = nullptr;
    QTableView* grid = nullptr;
};
