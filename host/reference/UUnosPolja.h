#pragma once
// What the two data windows of the reference data share: Enter moves to the next field
// (PredjiNaDrugoPolje), the number fields are checked when they lose the focus and keep
// the window's validity flag, and the eight fields of a range row.
#include "FormWorker.h"
#include "UTabela.h"
#include "reference/UDMSifrarnik.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSignalBlocker>
#include <QString>
#include <QTableView>

class QComboBox;
class QLineEdit;
class QWidget;

class TUnosPolja : public QObject
{
    Q_OBJECT
public:
    enum class Provera { CeoBroj, RealanBroj, RealanBrojIliPrazno };

    // `polja` in tab order; Enter in the last one moves to `grid`.
    TUnosPolja(QWidget* prozor, QList<QWidget*> polja, QTableView* grid);

    void Proveravaj(QLineEdit* polje, Provera provera);
    // The validity flag: true at start, true at the start of each check, false when the
    // text fails. Add and change run only while it is true.
    bool Validno() const { return validno; }
    // The check of the field that has the focus, as leaving it would run it; then the
    // focus goes to the grid without a second check.
    bool ProveriIPredjiNaGrid();
    // Runs the check of `polje`: the message, the focus back and the flag on failure.
    bool ProveriPolje(QLineEdit* polje);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PredjiNaDrugoPolje(QWidget* polje);

    QWidget* prozor;
    QList<QWidget*> polja;
    QTableView* grid;
    QHash<QLineEdit*, Provera> provere;
    bool validno = true;
    bool uProveri = false;
    int brojProvera = 0;
};

// The range fields of a window, found by their names.
struct TPoljaOpsega {
    QLineEdit* edtStarostOd = nullptr;
    QComboBox* cbxVremeStarostOd = nullptr;
    QLineEdit* edtStarostDo = nullptr;
    QComboBox* cbxVremeStarostDo = nullptr;
    QLineEdit* edtZeneOd = nullptr;
    QLineEdit* edtZeneDo = nullptr;
    QLineEdit* edtMuskarciOd = nullptr;
    QLineEdit* edtMuskarciDo = nullptr;
    // The critical limits, in the ranges window only; empty is none.
    QLineEdit* edtKriticnoZeneOd = nullptr;
    QLineEdit* edtKriticnoZeneDo = nullptr;
    QLineEdit* edtKriticnoMuskarciOd = nullptr;
    QLineEdit* edtKriticnoMuskarciDo = nullptr;

    static TPoljaOpsega Nadji(QWidget* prozor);
    QList<QLineEdit*> Brojevi() const;
    // The critical limit fields the window has.
    QList<QLineEdit*> Kriticne() const;
    DMSifrarnik::Opseg Procitaj() const;
    void Prikazi(const DMSifrarnik::Opseg& o) const;
    // Both ages "0" with unit "dana"; the four limits "0"; no critical limits.
    void Ocisti() const;
};

// A combo box of a fixed list shows `tekst`: its item, or nothing when the list has none.
void IzaberiStavku(QComboBox* lista, const QString& tekst);

// Push buttons that Enter never presses: Enter moves between the fields.
void BezPodrazumevanogDugmeta(QWidget* prozor);

// New contents of the grid, focus on the row of the record with `kljuc`, or on the first
// row; no focus handler runs meanwhile.
template <typename T>
void PopuniGrid(QTableView* grid, TTabela<T>* tabela, QList<T> lista, qint64 kljuc = 0)
{
    // The focused-row handler follows the selection model's signals: none while refilling.
    const QSignalBlocker blokada(grid->selectionModel());
    tabela->Postavi(std::move(lista));
    const int red = kljuc != 0 ? tabela->Red(kljuc) : -1;
    if (tabela->rowCount() > 0)
        grid->setCurrentIndex(tabela->index(qMax(0, red), 0));
    grid->viewport()->update();
}

// A job's database error: the message, and the error file of the window.
void PrijaviGreskuPosla(const QString& datoteka, const QString& posao, const QString& greska);
