/*
 * Dialog with a patient's earlier results. Prikazi stores the Nalaz and fills a table grouped by
 * channel and a combo of channel names. The combo's current channel drives a chart that is rebuilt
 * on each change. The view always holds exactly one chart: PrikaziKanal swaps in a new one and
 * deletes the old. Printing, by button or F9, prepares the cumulative report from the template in
 * the program folder and previews it, or says in a message why it cannot.
 */
#include "UIstorijaRezultata.h"

#include "ui_UIstorijaRezultata.h"

#include "OsaDana.h"
#include "RegionalFormat.h"
#include "YUDlg.h"
#include "ProgramFolder.h"
#include "ReportPreview.h"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineSeries>
#include <QScatterSeries>
#include <QShortcut>
#include <QValueAxis>

#include <algorithm>
#include <limits>

namespace {
// The channel a result belongs to, the same in the day and in the archive.
QString analiza(const Prethodni::Rezultat& r)
{
    // Falls back to the channel when there is no abbreviation, so such rows still group, fill the
    // combo and chart together.
    return r.skracenica.isEmpty() ? r.kanal : r.skracenica;
}
} // namespace

TfrmIstorijaRezultata::TfrmIstorijaRezultata(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmIstorijaRezultata>())
{
    ui->setupUi(this);
    // Built with its chart: a view made without one makes a chart of its own.
    grafikon = new QChartView(NapraviGrafikon({}, QString()), ui->pnlGrafikon);
    grafikon->setObjectName(QStringLiteral("chvIstorija"));
    grafikon->setRenderHint(QPainter::Antialiasing);
    grafikon->setMinimumHeight(220);
    ui->layGrafikon->addWidget(grafikon);
    ui->tblIstorija->setColumnCount(6);
    ui->tblIstorija->setHorizontalHeaderLabels(
        {tr("Analiza"), tr("Naziv"), tr("Datum"), tr("Rezultat"), tr("Jedinice"), tr("Izvor")});
    ui->tblIstorija->horizontalHeader()->setStretchLastSection(true);
    connect(ui->cbxKanal, &QComboBox::currentIndexChanged, this, &TfrmIstorijaRezultata::PrikaziKanal);
    connect(ui->btnZatvori, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->btnStampaj, &QPushButton::clicked, this, &TfrmIstorijaRezultata::btnStampajClick);
}

TfrmIstorijaRezultata::~TfrmIstorijaRezultata() = default;

void TfrmIstorijaRezultata::Prikazi(const Identitet::Pacijent& pacijent, const QString& identNo,
                                     const Prethodni::Nalaz& nalaz, const QString& naslovTekuceg)
{
    // This stored copy is what the table, the chart and the report all read later.
    this->nalaz = nalaz;
    this->naslovTekuceg = naslovTekuceg;
    this->pacijent = KumulativniIzvestaj::OpisPacijenta(pacijent, identNo);
    ui->lblPacijent->setText(this->pacijent);
    ui->lblPodudaranje->setText(tr("Prepoznavanje pacijenta: %1.").arg(Identitet::Opis(nalaz.nacin)));
    PopuniTabelu();
    show();
    raise();
    activateWindow();
}

KumulativniIzvestaj::Priprema TfrmIstorijaRezultata::PripremiIzvestaj() const
{
    QHash<QString, QString> promenljive;
    if (!naslovTekuceg.isEmpty())
        promenljive.insert(QStringLiteral("Tekuci"), naslovTekuceg);
    return KumulativniIzvestaj::Pripremi(ProgramFolder::file(KumulativniIzvestaj::Sablon()), pacijent, nalaz,
                                         promenljive);
}

void TfrmIstorijaRezultata::btnStampajClick()
{
    const KumulativniIzvestaj::Priprema p = PripremiIzvestaj();
    // A template that fails to load or prepare shows the engine's error text; a report with no
    // rows is never previewed.
    if (!p.ok) {
        YUMessageDlg(tr("Kumulativni izveštaj se ne može štampati: ") + p.greska, mtError, mbOK, 0);
        return;
    }
    if (p.prazno) {
        YUMessageDlg(tr("Pacijent nema rezultata za kumulativni izveštaj."), mtInformation, mbOK, 0);
        return;
    }
    Report::PreviewDialog pregled(p.izvestaj, this);
    pregled.exec();
}

void TfrmIstorijaRezultata::keyPressEvent(QKeyEvent* event)
{
    // F9 prints; every other key, Escape included, goes on to QDialog.
    if (event->key() == Qt::Key_F9) {
        btnStampajClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmIstorijaRezultata::PopuniTabelu()
{
    QList<Prethodni::Rezultat> redovi = nalaz.rezultati;
    // Per channel, the newest first within it.
    std::stable_sort(redovi.begin(), redovi.end(),
                     [](const Prethodni::Rezultat& a, const Prethodni::Rezultat& b) { return analiza(a) < analiza(b); });
    QTableWidget* t = ui->tblIstorija;
    t->setRowCount(int(redovi.size()));
    QStringList kanali;
    for (int r = 0; r < redovi.size(); ++r) {
        const Prethodni::Rezultat& x = redovi[r];
        const QStringList polja = {analiza(x), x.naziv, kratakDatum(x.datum), x.tekst, x.jedinice,
                                   x.izArhive ? tr("arhiva") : tr("danas")};
        for (int c = 0; c < polja.size(); ++c)
            t->setItem(r, c, new QTableWidgetItem(polja[c]));
        if (!kanali.contains(analiza(x)))
            kanali << analiza(x);
    }
    t->resizeColumnsToContents();
    // Blocked so clearing and refilling the combo does not call PrikaziKanal for each step; it is
    // called once below, for the combo's current item after the refill.
    const QSignalBlocker tiho(ui->cbxKanal);
    ui->cbxKanal->clear();
    ui->cbxKanal->addItems(kanali);
    PrikaziKanal();
}

void TfrmIstorijaRezultata::PrikaziKanal()
{
    const QString kanal = ui->cbxKanal->currentText();
    QList<Prethodni::Rezultat> niz;
    for (const Prethodni::Rezultat& r : nalaz.rezultati) {
        // Only results with a numeric value are charted. Prepending reverses the incoming order,
        // so the oldest lands at the left.
        if (analiza(r) == kanal && r.broj)
            niz.prepend(r);
    }
    QChart* stari = grafikon->chart();
    grafikon->setChart(NapraviGrafikon(niz, kanal));
    // setChart releases the previous chart without deleting it, so it is deleted here once the
    // view holds the new one.
    delete stari;
}

QChart* TfrmIstorijaRezultata::NapraviGrafikon(const QList<Prethodni::Rezultat>& rezultati, const QString& naslov)
{
    auto* chart = new QChart;
    chart->setTitle(naslov);
    chart->legend()->hide();
    // One result a place, the days as labels, as the control chart draws its runs.
    auto* osaX = new QCategoryAxis;
    osaX->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    QList<QDate> dani;
    for (const Prethodni::Rezultat& r : rezultati)
        dani << r.datum;
    for (const auto& [x, tekst] : OsaDana::Oznake(dani))
        osaX->append(tekst, x);
    // Half a place of margin at each end: 0.5 to 3.5 for three results, and 0.5 to 1.5 when there
    // are none.
    osaX->setRange(0.5, std::max<double>(1, double(rezultati.size())) + 0.5);
    auto* osaY = new QValueAxis;
    chart->addAxis(osaX, Qt::AlignBottom);
    chart->addAxis(osaY, Qt::AlignLeft);
    auto* linija = new QLineSeries;
    linija->setPen(QPen(Qt::darkBlue, 1));
    auto* tacke = new QScatterSeries;
    tacke->setColor(Qt::darkBlue);
    tacke->setMarkerSize(7);
    double min = std::numeric_limits<double>::max();
    double max = std::numeric_limits<double>::lowest();
    for (qsizetype i = 0; i < rezultati.size(); ++i) {
        // No check here; the caller must pass only results whose broj is set, as PrikaziKanal
        // does.
        const double y = *rezultati[i].broj;
        linija->append(OsaDana::XTacke(i), y);
        tacke->append(OsaDana::XTacke(i), y);
        min = std::min(min, y);
        max = std::max(max, y);
    }
    for (QXYSeries* s : {static_cast<QXYSeries*>(linija), static_cast<QXYSeries*>(tacke)}) {
        chart->addSeries(s);
        s->attachAxis(osaX);
        s->attachAxis(osaY);
    }
    if (rezultati.isEmpty()) {
        osaY->setRange(0, 1);
    } else {
        // Padding is a tenth of the spread, but at least 0.5. Values 4.0 and 6.0 give 3.5 to 6.5;
        // a single 5.0 gives 4.5 to 5.5.
        const double rub = std::max(0.5, (max - min) * 0.1);
        osaY->setRange(min - rub, max + rub);
    }
    return chart;
}
