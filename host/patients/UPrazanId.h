#pragma once
// The held sets without identification number: the user gives the selected set its
// number and it moves into the day, under the header of that number or a new one. The
// window stays on top and does not close while any held set remains.
#include "patients/UProzorDrzanih.h"

#include <memory>

namespace Ui {
class TfrmPrazanId;
}

class TfrmPrazanId : public TProzorDrzanih
{
    Q_OBJECT
public:
    explicit TfrmPrazanId(QWidget* parent = nullptr);
    ~TfrmPrazanId() override;

    // The held set of the grid's current row; 0 when none.
    qint64 IzabraniKljuc() const { return TekuciKljuc(); }

    // Error files: a failed copy of the items, and any other failed step.
    static QString DatotekaKopiranja() { return QStringLiteral("Pridruzi.txt"); }
    static QString DatotekaOk() { return QStringLiteral("btnOkClick.txt"); }
    // The OK button waits this long before it takes another press.
    static constexpr int kPauzaMs = 350;

public slots:
    // A held set arrived: the list is read again, the current row kept, the window on top.
    void Prikazi();
    void btnOkClick();

private:
    void Dodeljen(const DrzaniSkupovi::Ishod& ishod);
    void PauzaDugmeta();

    std::unique_ptr<Ui::TfrmPrazanId> ui;
};
