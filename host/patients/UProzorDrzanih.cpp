#include "patients/UProzorDrzanih.h"

#include "ErrorLog.h"
#include "archiving/UPorukaPriZatvaranju.h"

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

qint64 TProzorDrzanih::TekuciKljuc() const
{
    const QModelIndex i = grid->currentIndex();
    return i.isValid() && i.row() < tabela->rowCount() ? tabela->Zapis(i.row()).kljuc : 0;
}

bool TProzorDrzanih::OsveziListu(bool naIstomRedu)
{
    const QModelIndex tekuci = grid->currentIndex();
    const qint64 kljuc = TekuciKljuc();
    QString greska;
    QList<TDrzanoZaglavlje> lista = citanje(&greska);
    if (!greska.isEmpty())
        return false;
    grid->setUpdatesEnabled(false);
    tabela->Postavi(std::move(lista));
    int red = tabela->Red(kljuc);
    if (red < 0 && naIstomRedu && tabela->rowCount() > 0)
        red = qBound(0, tekuci.row(), tabela->rowCount() - 1);
    if (red >= 0)
        grid->setCurrentIndex(tabela->index(red, qMax(0, tekuci.column())));
    grid->setUpdatesEnabled(true);
    return true;
}

void TProzorDrzanih::PrikaziNaVrhu()
{
    if (!isVisible()) {
        CentrirajNaEkranu(this);
        show();
    }
    raise();
    activateWindow();
}

void TProzorDrzanih::closeEvent(QCloseEvent* event)
{
    bool canClose = false;
    FormCloseQuery(canClose);
    if (canClose)
        event->accept();
    else
        event->ignore();
}

void TProzorDrzanih::FormCloseQuery(bool& canClose)
{
    canClose = false;
    QString greska;
    const QList<TDrzanoZaglavlje> lista = citanje(&greska);
    if (!greska.isEmpty()) {
        // Unknown whether sets remain: the window stays rather than hide one.
        ErrorLog::write(QStringLiteral("FormCloseQuery.txt"));
        return;
    }
    if (!lista.isEmpty())
        return;
    emit GlavnaListaPromenjena();
    canClose = true;
}
