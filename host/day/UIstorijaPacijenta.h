#pragma once
// A patient's results over the days: today's sample and every earlier result found by his
// identity, per channel in a table, and the chosen channel's trend as a small chart with the
// days as labels (the shape of the quality control chart).
#include "day/UPrethodniRezultati.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TfrmIstorijaPacijenta;
}
class QChart;
class QChartView;

class TfrmIstorijaPacijenta : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmIstorijaPacijenta(QWidget* parent = nullptr);
    ~TfrmIstorijaPacijenta() override;

    // Reads the history of the patient of sample `identNo` and shows the window; a failure
    // is told in a message and the window stays closed.
    void Prikazi(const QString& identNo);
    // The history shown, for the chart and for tests.
    const Prethodni::Nalaz& Nalaz() const { return nalaz; }
    QChartView* Grafikon() const { return grafikon; }
    // The chart of one channel's results (oldest left); `naslov` above it.
    static QChart* NapraviGrafikon(const QList<Prethodni::Rezultat>& rezultati, const QString& naslov);
    // The cumulative report of the patient shown, in the engine's preview (F9).
    void btnStampajClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void PopuniTabelu();
    void PrikaziKanal();

    std::unique_ptr<Ui::TfrmIstorijaPacijenta> ui;
    QChartView* grafikon = nullptr;
    Prethodni::Nalaz nalaz;
    QString pacijent; // as the report names him
};
