#pragma once
// What the two data windows of the reference data share: Enter moves to the next field
// (PredjiNaDrugoPolje), the number fields are checked when they lose the focus and keep
// the window's validity flag, and the eight fields of a range row.
#include "FormWorker.h"
#include "ZauzetProzor.h"
#include "reference/UDMSifrarnik.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QObject>
#include <QString>

class QAbstractButton;
class QComboBox;
class QStandardItemModel;
class QLineEdit;
class QTableView;
class QWidget;

class TUnosPolja : public QObject
{
    Q_OBJECT
public:
    enum class Provera { CeoBroj, RealanBroj };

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

    static TPoljaOpsega Nadji(QWidget* prozor);
    QList<QLineEdit*> Brojevi() const;
    DMSifrarnik::Opseg Procitaj() const;
    void Prikazi(const DMSifrarnik::Opseg& o) const;
    // Both ages "0" with unit "dana"; the four limits "0".
    void Ocisti() const;
};

// A combo box of a fixed list shows `tekst`: its item, or nothing when the list has none.
void IzaberiStavku(QComboBox* lista, const QString& tekst);

// Keys of the command bar: each presses its button, which does nothing while disabled.
void PoveziTastere(QWidget* prozor, const QList<QPair<int, QAbstractButton*>>& tasteri);
// Push buttons that Enter never presses: Enter moves between the fields.
void BezPodrazumevanogDugmeta(QWidget* prozor);
// The grid's rows (display texts, the row's key in Qt::UserRole of its first cell),
// focus on the row with `kljuc`, or on the first row; no focus handler runs meanwhile.
void PopuniGrid(QTableView* grid, QStandardItemModel* model, const QList<QStringList>& redovi,
                const QList<qint64>& kljucevi, qint64 kljuc = 0);
// F5 and F6: the focus one row up or down.
void PomeriFokus(QTableView* grid, int pomak);
// The focused row of the grid, -1 when none.
int FokusiraniRed(const QTableView* grid);

// A job's database error: the message, and the error file of the window.
void PrijaviGreskuPosla(const QString& datoteka, const QString& posao, const QString& greska);

// A job of a form worker on the statements above: their error ends the job as failed,
// with the statement's name.
template <typename R>
void PokreniPosao(QObject* prozor, std::function<R()> posao, std::function<void(FormWorker::Outcome<R>)> kraj)
{
    FormWorker::start<R>(prozor, std::move(posao), std::move(kraj));
}

// The same for a command that may wait on a locked database: the window shows meanwhile
// that it is busy and the command is disabled (ZauzetProzor).
template <typename R>
void PokreniZauzeto(QWidget* prozor, QWidget* komanda, std::function<R()> posao,
                    std::function<void(FormWorker::Outcome<R>)> kraj)
{
    ZauzetProzor::pokreni<R>(prozor, komanda, std::move(posao), std::move(kraj));
}
