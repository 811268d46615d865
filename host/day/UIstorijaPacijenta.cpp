#include "day/UIstorijaPacijenta.h"

#include "ui_UIstorijaPacijenta.h"

#include "DbConnection.h"
#include "DbQuery.h"
#include "RegionalFormat.h"
#include "YUDlg.h"
#include "ProgramFolder.h"
#include "ReportPreview.h"
#include "printing/UKumulativniIzvestaj.h"
#include "qc/UKontrolaKvaliteta.h"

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
    return r.skracenica.isEmpty() ? r.kanal : r.skracenica;
}
} // namespace

TfrmIstorijaPacijenta::TfrmIstorijaPacijenta(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmIstorijaPacijenta>())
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
    connect(ui->cbxKanal, &QComboBox::currentIndexChanged, this, &TfrmIstorijaPacijenta::PrikaziKanal);
    connect(ui->btnZatvori, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->btnStampaj, &QPushButton::clicked, this, &TfrmIstorijaPacijenta::btnStampajClick);
}

TfrmIstorijaPacijenta::~TfrmIstorijaPacijenta() = default;

void TfrmIstorijaPacijenta::Prikazi(const QString& identNo)
{
    if (identNo.trimmed().isEmpty()) {
        YUMessageDlg(tr("Izaberite pacijenta čiju istoriju želite da vidite."), mtInformation, mbOK, 0);
        return;
    }
    Identitet::Pacijent pacijent;
    try {
        QSqlDatabase dan = Db::connection(QStringLiteral("Zirevor902.mdb"));
        pacijent = Prethodni::PacijentDana(dan, identNo);
        nalaz = Prethodni::Istorija(dan, Db::readOnlyConnection(QStringLiteral("Arhiva.mdb")), identNo,
                                    QDate::currentDate());
    } catch (const Db::Error& e) {
        YUMessageDlg(tr("Ne mogu da pročitam ranije rezultate pacijenta.\r") + e.message(), mtWarning, mbOK, 0);
        return;
    }
    const QString ime = QStringLiteral("%1 %2").arg(pacijent.prezime, pacijent.ime).trimmed();
    this->pacijent = tr("Pacijent: %1, Id %2%3")
                         .arg(ime.isEmpty() ? tr("bez podataka") : ime, identNo,
                              pacijent.jmbg.isEmpty() ? QString() : tr(", JMBG %1").arg(pacijent.jmbg));
    ui->lblPacijent->setText(this->pacijent);
    ui->lblPodudaranje->setText(tr("Prepoznavanje pacijenta: %1.").arg(Identitet::Opis(nalaz.nacin)));
    PopuniTabelu();
    show();
    raise();
    activateWindow();
}

void TfrmIstorijaPacijenta::btnStampajClick()
{
    const Stampa::Priprema p =
        KumulativniIzvestaj::Pripremi(ProgramFolder::file(KumulativniIzvestaj::Sablon()), pacijent, nalaz);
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

void TfrmIstorijaPacijenta::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F9) {
        btnStampajClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmIstorijaPacijenta::PopuniTabelu()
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
    const QSignalBlocker tiho(ui->cbxKanal);
    ui->cbxKanal->clear();
    ui->cbxKanal->addItems(kanali);
    PrikaziKanal();
}

void TfrmIstorijaPacijenta::PrikaziKanal()
{
    const QString kanal = ui->cbxKanal->currentText();
    QList<Prethodni::Rezultat> niz;
    for (const Prethodni::Rezultat& r : nalaz.rezultati) {
        if (analiza(r) == kanal && r.broj)
            niz.prepend(r);
    }
    QChart* stari = grafikon->chart();
    grafikon->setChart(NapraviGrafikon(niz, kanal));
    delete stari;
}

QChart* TfrmIstorijaPacijenta::NapraviGrafikon(const QList<Prethodni::Rezultat>& rezultati, const QString& naslov)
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
    for (const auto& [x, tekst] : TfrmKontrolaKvaliteta::OznakeOseX(dani))
        osaX->append(tekst, x);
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
        const double y = *rezultati[i].broj;
        linija->append(TfrmKontrolaKvaliteta::XTacke(i), y);
        tacke->append(TfrmKontrolaKvaliteta::XTacke(i), y);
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
        const double rub = std::max(0.5, (max - min) * 0.1);
        osaY->setRange(min - rub, max + rub);
    }
    return chart;
}
