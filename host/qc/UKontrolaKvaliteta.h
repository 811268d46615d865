#pragma once
// The quality-control window: a material and channel over a period as a Levey-Jennings
// chart (values against time; mean and 1, 2, 3 SD lines of the target; points that broke a
// rule in colour, named), the rows below, the period's statistics, the proposal of a
// target, and the chart with its rows as a PDF.
#include "qc/UDMKontrola.h"

#include <QWidget>

#include <memory>

namespace Ui {
class TfrmKontrolaKvaliteta;
}
class QChart;
class QChartView;

class TfrmKontrolaKvaliteta : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmKontrolaKvaliteta(QWidget* parent = nullptr);
    ~TfrmKontrolaKvaliteta() override;

    // Re-reads the materials and shows the window.
    void Prikazi();
    // Re-reads the materials list, keeping the selection where it can.
    void OsveziMaterijale();
    // Chooses a series and a period and draws it (what the combos and dates do).
    bool IzaberiSeriju(const KontrolnaSerija& serija, const QDate& od, const QDate& do_);
    void btnPrikaziClick();
    void btnPredloziClick();
    // Writes the chart and its rows to `path`; false (and a message) when it cannot.
    bool SacuvajPdf(const QString& path);

    // What is drawn now.
    const QList<KontrolnaTacka>& Tacke() const { return tacke; }
    QChartView* Grafikon() const { return grafikon; }

    // Series names of the chart: the values joined in time order, the points in control.
    static QString ImeVrednosti() { return QStringLiteral("Vrednosti"); }
    static QString ImeUKontroli() { return QStringLiteral("U kontroli"); }
    // The Levey-Jennings chart of `tacke`; the caller owns it.
    static QChart* NapraviGrafikon(const QList<KontrolnaTacka>& tacke, const QString& naslov);

signals:
    void PrikaziKontrolneMaterijale();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void PopuniKanale();
    KontrolnaSerija TekucaSerija() const;
    QString Naslov() const;
    QStringList RedTabele(const KontrolnaTacka& t) const;
    QString TekstStatistike() const;
    void btnSacuvajPdfClick();

    std::unique_ptr<Ui::TfrmKontrolaKvaliteta> ui;
    QChartView* grafikon = nullptr;
    QList<KontrolnaTacka> tacke;
    QList<KontrolnaSerija> serije;
    std::optional<KontrolniCilj> cilj; // in force at the end of the period
};
