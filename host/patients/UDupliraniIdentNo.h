#pragma once
// The held duplicate sets: results that came for an identification number which already
// had results. For each the user decides: join them to the patient of that number (a
// rerun: the earlier result of each test loses its print mark), or give them another
// number. The window stays on top and does not close while any held set remains.
#include "patients/UProzorDrzanih.h"

#include <QPointer>

#include <memory>

namespace Ui {
class TfrmDupliraniIdentNo;
}

class TfrmDupliraniIdentNo : public TProzorDrzanih
{
    Q_OBJECT
public:
    explicit TfrmDupliraniIdentNo(QWidget* parent = nullptr);
    ~TfrmDupliraniIdentNo() override;

    // The window of the held sets without number: while it shows, this one waits for it.
    void PoveziProzorPraznih(QWidget* prozor) { prozorPraznih = prozor; }

    // The selected held set (0: none) and its number.
    qint64 IzabraniKljuc() const { return izabraniKljuc; }
    QString IzabraniBroj() const { return izabraniBroj; }

    // Texts and error files of the failed steps.
    struct Greska {
        QString poruka;   // plain message box
        QString datoteka; // error file in the program folder
        QStringList linije;
        bool porukaPosleDatoteke = false;
    };
    static Greska GreskaKoraka(DrzaniSkupovi::Korak korak);

public slots:
    // A held set arrived (or the main window asks): the list is read again, the selection
    // kept, and the window shown on top.
    void Prikazi();

    void cxGrid1DBTableView1CellClick(const QModelIndex& index);
    void rbPridruziClick();
    void rbPromeniClick();
    void btnOkClick();

private:
    void OsveziListu();
    void Pridruzi();
    void Promeni();
    void PremestiIzabrani(std::function<DrzaniSkupovi::Ishod()> premestanje);
    bool Zavrsi(const DrzaniSkupovi::Ishod& ishod);
    void OcistiIzbor();

    std::unique_ptr<Ui::TfrmDupliraniIdentNo> ui;
    QPointer<QWidget> prozorPraznih;
    qint64 izabraniKljuc = 0;
    QString izabraniBroj;
};
