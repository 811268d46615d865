#pragma once
// The question of the validation (F12): all of the patient's results or the ones selected,
// an optional comment, and whether they are released at once. It only asks; the main
// window hands the answer to Izdavanje::Proveri and shows the outcome.
#include <QDialog>

#include <memory>

namespace Ui {
class TfrmProveraRezultata;
}

class TfrmProveraRezultata : public QDialog
{
    Q_OBJECT
public:
    // `pacijent` as the list shows him; `svih` results of his number, `izabranih` of them
    // selected in the results list (the choice is offered when that is some, not all).
    TfrmProveraRezultata(const QString& pacijent, int svih, int izabranih, QWidget* parent = nullptr);
    ~TfrmProveraRezultata() override;

    bool SamoIzabrani() const;
    QString Komentar() const;
    bool Izdaj() const;

private:
    std::unique_ptr<Ui::TfrmProveraRezultata> ui;
};
