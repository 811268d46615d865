#pragma once
// A patient's results over the days: per channel in a table, the chosen channel's trend as a
// small chart with the days as labels (the shape of the quality control chart), and the
// cumulative report (F9). Velmar shows it for a sample of the day, Arhiva for a found header.
#include "UKumulativniIzvestaj.h"
#include "URanijiRezultati.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TfrmIstorijaRezultata;
}
class QChart;
class QChartView;

class TfrmIstorijaRezultata : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmIstorijaRezultata(QWidget* parent = nullptr);
    ~TfrmIstorijaRezultata() override;

    // Shows `nalaz` of `pacijent` (whose sample is `identNo`) and raises the window; the
    // report heads the sample's own results with `naslovTekuceg` ("Danas" when empty).
    void Prikazi(const Identitet::Pacijent& pacijent, const QString& identNo, const Prethodni::Nalaz& nalaz,
                 const QString& naslovTekuceg = {});
    // The history shown, for the chart and for tests.
    const Prethodni::Nalaz& Nalaz() const { return nalaz; }
    QChartView* Grafikon() const { return grafikon; }
    // The chart of one channel's results (oldest left); `naslov` above it.
    static QChart* NapraviGrafikon(const QList<Prethodni::Rezultat>& rezultati, const QString& naslov);
    // The cumulative report of the patient shown, through the template in the program folder.
    KumulativniIzvestaj::Priprema PripremiIzvestaj() const;
    // The same in the engine's preview (F9); why it cannot be is told in a message.
    void btnStampajClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void PopuniTabelu();
    void PrikaziKanal();

    std::unique_ptr<Ui::TfrmIstorijaRezultata> ui;
    QChartView* grafikon = nullptr;
    Prethodni::Nalaz nalaz;
    QString pacijent; // as the report names him
    QString naslovTekuceg;
};
