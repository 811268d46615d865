#pragma once
// The quality-control window: a material and channel over a period as a Levey-Jennings
// chart (values against the run sequence, dates as labels; mean and 1, 2, 3 SD lines of the target; points that broke a
// rule in colour, named), the rows below, the period's statistics, the proposal of a
// target, and the print of the chart with its rows through the report engine's preview.
#include "qc/UDMKontrola.h"
#include "qc/UStampaKontrole.h"

#include <QWidget>

#include <memory>
#include <utility>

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
    // False when the materials could not be read (the error is shown).
    bool OsveziMaterijale();
    // Chooses a series and a period and draws it (what the combos and dates do).
    bool IzaberiSeriju(const KontrolnaSerija& serija, const QDate& od, const QDate& do_);
    void btnPrikaziClick();
    void btnPredloziClick();
    // "Štampaj": the chart with its rows and statistics in the preview, from which they are
    // printed or saved as PDF. A template that cannot be read or an empty period is said in
    // a message instead.
    void btnStampajClick();
    // The pages of that print, from the program folder's template.
    Stampa::Priprema PripremiStampu() const;

    // What is drawn now.
    const QList<KontrolnaTacka>& Tacke() const { return tacke; }
    QChartView* Grafikon() const { return grafikon; }

    // Series names of the chart: the values joined in time order, the points in control.
    static QString ImeVrednosti() { return tr("Vrednosti"); }
    static QString ImeUKontroli() { return tr("U kontroli"); }
    // The x axis: a QCategoryAxis from 0.5 to n + 0.5 with the labels of OznakeOseX; the
    // result at index i of the series stands at OsaDana::XTacke(i), its run's place in the sequence.
    static QString ImeOseX() { return QStringLiteral("osaRun"); }
    // The x axis' labels: the short date at the first run of each day, kept apart.
    static QList<std::pair<double, QString>> OznakeOseX(const QList<KontrolnaTacka>& tacke);
    // The Levey-Jennings chart of `tacke`; the caller owns it.
    static QChart* NapraviGrafikon(const QList<KontrolnaTacka>& tacke, const QString& naslov);
    // The chart laid out at `velicina` (report units) and drawn for paper.
    static QImage SlikaGrafikona(const QList<KontrolnaTacka>& tacke, const QSizeF& velicina);

signals:
    void PrikaziKontrolneMaterijale();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool PopuniKanale();
    KontrolnaSerija TekucaSerija() const;
    QString Naslov() const;
    QStringList RedTabele(const KontrolnaTacka& t) const;
    QString TekstStatistike() const;
    StampaKontrole::Podaci PodaciStampe() const;

    std::unique_ptr<Ui::TfrmKontrolaKvaliteta> ui;
    QChartView* grafikon = nullptr;
    QList<KontrolnaTacka> tacke;
    QList<KontrolnaSerija> serije;
    std::optional<KontrolniCilj> cilj; // in force at the end of the period
};
