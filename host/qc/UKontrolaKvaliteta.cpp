/*
 * A quality-control chart window: the user picks a material, one of its disk-set and channel
 * series and a period, and the window draws the results against the mean and ±1, 2 and 3 SD lines
 * of the targets they were judged by. It also fills a table with one row per result and shows
 * summary statistics. Prikazi calls OsveziMaterijale, which fills the materials, then
 * PopuniKanale, which fills the series, then btnPrikaziClick, which reads the points and target
 * and rebuilds chart, table and statistics. The fields `serije` (indexed like the channel combo),
 * `tacke` and `cilj` are shared by drawing, statistics, printing and the target proposal. Every
 * read goes through procitano, and a false result stops the caller.
 */
#include "qc/UKontrolaKvaliteta.h"

#include "DbConnection.h"
#include "ProgramFolder.h"
#include "RegionalFormat.h"
#include "ReportPreview.h"
#include "Schema.h"
#include "YUDlg.h"
#include "qc/UStatistikaKontrole.h"

#include "ui_UKontrolaKvaliteta.h"

#include "OsaDana.h"
#include "users/USesija.h"

#include <QChart>
#include <QChartView>
#include <QCategoryAxis>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QKeyEvent>
#include <QLineSeries>
#include <QPainter>
#include <QScatterSeries>
#include <QValueAxis>

#include <cmath>
#include <functional>
#include <limits>

namespace {
// A read of the control data that failed is in the error file and before the user, never an
// empty chart in its place.
bool procitano(const std::function<void()>& citanje)
{
    // Only Db::Error is caught here; any other exception reaches the caller. Whatever the lambda
    // assigned before it threw stays in the caller's variables.
    try {
        citanje();
        return true;
    } catch (const Db::Error& e) {
        DMKontrola::ZapisiGresku(QStringLiteral("TfrmKontrolaKvaliteta"), e);
        YUMessageDlg(QCoreApplication::translate("TfrmKontrolaKvaliteta", "Rezultati kontrole se ne mogu pročitati: ") + e.databaseText(), mtError, mbOK, 0);
        return false;
    }
}
} // namespace

namespace {
// The connection is looked up on each call; the window keeps none of its own.
QSqlDatabase baza()
{
    return Db::connection(Schema::fileName(Schema::File::Zirevor902));
}

// A missing value gives an empty cell; 1.23456 with 2 decimals gives "1.23".
QString broj(std::optional<double> v, int decimale = 3)
{
    return v ? QString::number(*v, 'f', decimale) : QString();
}

// Six significant digits: 123.456789 gives "123.457" and 0.000012345 gives "1.2345e-05".
QString brojG(double v)
{
    return QString::number(v, 'g', 6);
}

// Red marks rejections and the ±3 SD lines, orange marks warnings and the ±2 SD lines, in the
// chart, its point labels and the table alike.
const QColor kOdbacivanje(200, 0, 0);
const QColor kUpozorenje(230, 140, 0);
} // namespace

TfrmKontrolaKvaliteta::TfrmKontrolaKvaliteta(QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::TfrmKontrolaKvaliteta>())
{
    ui->setupUi(this);
    // Built with its chart: a view made without one makes a chart of its own, which
    // setChart would release, not delete.
    grafikon = new QChartView(NapraviGrafikon({}, QString()), ui->pnlGrafikon);
    grafikon->setObjectName(QStringLiteral("chvGrafikon"));
    grafikon->setRenderHint(QPainter::Antialiasing);
    ui->layGrafikon->addWidget(grafikon);
    ui->dtOd->setDisplayFormat(kratkiFormatDatuma());
    ui->dtDo->setDisplayFormat(kratkiFormatDatuma());
    ui->dtDo->setDate(QDate::currentDate());
    // The default period is the last 30 days up to today.
    ui->dtOd->setDate(QDate::currentDate().addDays(-30));
    ui->grdTacke->horizontalHeader()->setStretchLastSection(true);
    // The channels are refilled and the chart redrawn only when the channel read succeeded.
    connect(ui->cmbMaterijal, &QComboBox::currentIndexChanged, this, [this] {
        if (PopuniKanale())
            btnPrikaziClick();
    });
    // activated is emitted only by the user's choice, so setCurrentIndex calls made by this code
    // never redraw through it.
    connect(ui->cmbKanal, &QComboBox::activated, this, &TfrmKontrolaKvaliteta::btnPrikaziClick);
    connect(ui->btnPrikazi, &QPushButton::clicked, this, &TfrmKontrolaKvaliteta::btnPrikaziClick);
    connect(ui->btnPredlozi, &QPushButton::clicked, this, &TfrmKontrolaKvaliteta::btnPredloziClick);
    connect(ui->btnStampaj, &QPushButton::clicked, this, &TfrmKontrolaKvaliteta::btnStampajClick);
    connect(ui->btnMaterijali, &QPushButton::clicked, this, &TfrmKontrolaKvaliteta::PrikaziKontrolneMaterijale);
    connect(ui->btnZatvori, &QPushButton::clicked, this, &QWidget::close);
}

TfrmKontrolaKvaliteta::~TfrmKontrolaKvaliteta() = default;

void TfrmKontrolaKvaliteta::Prikazi()
{
    // If reading the materials or the results fails, no material is switched to, but the window is
    // still shown.
    QSet<qint64> saRezultatima;
    // Opened on a material without results, the window would show an empty chart while
    // another material's controls wait: it opens on the first one that has results.
    if (OsveziMaterijale() && procitano([&] { saRezultatima = DMKontrola::MaterijaliSRezultatima(baza()); }) &&
        !saRezultatima.contains(ui->cmbMaterijal->currentData().toLongLong())) {
        // Combo order decides: the first material with results is chosen. If none has any, the
        // choice OsveziMaterijale made stays.
        for (int i = 0; i < ui->cmbMaterijal->count(); ++i) {
            if (saRezultatima.contains(ui->cmbMaterijal->itemData(i).toLongLong())) {
                ui->cmbMaterijal->setCurrentIndex(i); // fills the channels and draws
                break;
            }
        }
    }
    show();
    raise();
    activateWindow();
}

// Returns false when a read failed; the chart is then not redrawn.
bool TfrmKontrolaKvaliteta::OsveziMaterijale()
{
    QList<KontrolniMaterijal> materijali;
    if (!procitano([&] { materijali = DMKontrola::Materijali(baza()); }))
        return false;
    // On the first call the combo is still empty, so this is 0 and findData picks the unassigned
    // entry. Prikazi then moves away from it if it has no results.
    const qint64 bio = ui->cmbMaterijal->currentData().toLongLong();
    {
        // With signals blocked, the clear and each added item do not fill the channels; that is
        // done once below. The blocker ends at the closing brace.
        QSignalBlocker blok(ui->cmbMaterijal);
        ui->cmbMaterijal->clear();
        for (const KontrolniMaterijal& m : materijali)
            ui->cmbMaterijal->addItem(m.naziv + tr(" (nivo %1").arg(m.nivo) +
                                          (m.lot.isEmpty() ? QString() : tr(", lot %1").arg(m.lot)) +
                                          QLatin1Char(')'),
                                      m.id);
        // The unassigned entry is always present and always last, with id 0.
        ui->cmbMaterijal->addItem(tr("Nedodeljeno"), qint64(0));
        const int i = ui->cmbMaterijal->findData(bio);
        ui->cmbMaterijal->setCurrentIndex(i >= 0 ? i : 0);
    }
    if (!PopuniKanale())
        return false;
    btnPrikaziClick();
    return true;
}

// The current disk set and channel are taken before the combo is cleared, so a change of material
// keeps the same disk set and channel when the new material has them. Otherwise the first series
// with results is chosen, and otherwise the first series.
bool TfrmKontrolaKvaliteta::PopuniKanale()
{
    const KontrolnaSerija bila = TekucaSerija();
    QSignalBlocker blok(ui->cmbKanal);
    ui->cmbKanal->clear();
    const qint64 materijal = ui->cmbMaterijal->currentData().toLongLong();
    QList<KontrolnaSerija> saRezultatima;
    // Cleared before the read. If the read fails, the channel combo stays empty and TekucaSerija
    // gives a series without a channel.
    serije.clear();
    if (!procitano([&] {
            serije = DMKontrola::Serije(baza(), materijal);
            // Without an earlier choice, the first channel that has results.
            saRezultatima = DMKontrola::Serije(baza(), materijal, true);
        }))
        return false;
    const KontrolnaSerija pocetna = saRezultatima.isEmpty() ? KontrolnaSerija{} : saRezultatima.first();
    int izbor = -1;
    int prva = 0;
    for (int i = 0; i < serije.size(); ++i) {
        ui->cmbKanal->addItem(tr("Disketa %1, kanal %2").arg(serije[i].disketa).arg(serije[i].kanal));
        // Only disk set and channel are compared, not the material, so the choice carries across
        // materials.
        if (serije[i].disketa == bila.disketa && serije[i].kanal == bila.kanal)
            izbor = i;
        if (serije[i].disketa == pocetna.disketa && serije[i].kanal == pocetna.kanal)
            prva = i;
    }
    if (izbor < 0)
        izbor = prva;
    // With no series the combo has no selection (-1).
    ui->cmbKanal->setCurrentIndex(serije.isEmpty() ? -1 : izbor);
    return true;
}

// Without a selected channel, this returns the chosen material with disk set 0 and an empty
// channel. btnPrikaziClick draws that as an empty chart, and btnPredloziClick refuses it.
KontrolnaSerija TfrmKontrolaKvaliteta::TekucaSerija() const
{
    const int i = ui->cmbKanal->currentIndex();
    if (i < 0 || i >= serije.size())
        return KontrolnaSerija{ui->cmbMaterijal->currentData().toLongLong(), 0, QString()};
    return serije[i];
}

// Switching the material fills the channels only when the index actually changes; an already
// selected material keeps its `serije`. Returns false when the material or channel is absent; by
// then the material may already have been switched and drawn with the old period.
bool TfrmKontrolaKvaliteta::IzaberiSeriju(const KontrolnaSerija& serija, const QDate& od, const QDate& do_)
{
    const int m = ui->cmbMaterijal->findData(serija.materijal);
    if (m < 0)
        return false;
    ui->cmbMaterijal->setCurrentIndex(m); // fills the channels
    for (int i = 0; i < serije.size(); ++i) {
        if (serije[i].disketa == serija.disketa && serije[i].kanal == serija.kanal) {
            // This does not emit activated, so the dates are set first and then the chart is drawn
            // once.
            ui->cmbKanal->setCurrentIndex(i);
            ui->dtOd->setDate(od);
            ui->dtDo->setDate(do_);
            btnPrikaziClick();
            return true;
        }
    }
    return false;
}

// The material's combo text, then the disk set and channel, then the period as short dates.
QString TfrmKontrolaKvaliteta::Naslov() const
{
    const KontrolnaSerija s = TekucaSerija();
    return ui->cmbMaterijal->currentText() + tr(" - disketa %1, kanal %2").arg(s.disketa).arg(s.kanal) + QStringLiteral(", ") + kratakDatum(ui->dtOd->date()) +
           QStringLiteral(" - ") + kratakDatum(ui->dtDo->date());
}

// The points' dates, in order, are handed to OsaDana::Oznake, which gives the label positions and
// texts.
QList<std::pair<double, QString>> TfrmKontrolaKvaliteta::OznakeOseX(const QList<KontrolnaTacka>& tacke)
{
    QList<QDate> dani;
    dani.reserve(tacke.size());
    for (const KontrolnaTacka& t : tacke)
        dani << t.vreme.date();
    return OsaDana::Oznake(dani);
}

// Returns a new chart that the caller takes over: the window's view or the print's scene.
QChart* TfrmKontrolaKvaliteta::NapraviGrafikon(const QList<KontrolnaTacka>& tacke, const QString& naslov)
{
    auto* chart = new QChart;
    chart->setTitle(naslov);
    // Runs, not clock time: each result of the series is one run, so the points stand evenly
    // spaced whether the runs were minutes or days apart; the dates are the labels.
    auto* osaX = new QCategoryAxis;
    osaX->setObjectName(ImeOseX());
    osaX->setTitleText(tr("Serija"));
    osaX->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    const QList<std::pair<double, QString>> oznake = OznakeOseX(tacke);
    for (const auto& [x, tekst] : oznake)
        osaX->append(tekst, x);
    // The range is half a run wider than the results at each side; 10 results give 0.5 to 10.5,
    // and none still give 0.5 to 1.5.
    osaX->setRange(0.5, std::max<double>(1, double(tacke.size())) + 0.5);
    auto* osaY = new QValueAxis;
    chart->addAxis(osaX, Qt::AlignBottom);
    chart->addAxis(osaY, Qt::AlignLeft);

    const auto dodaj = [&](QXYSeries* s) {
        chart->addSeries(s);
        s->attachAxis(osaX);
        s->attachAxis(osaY);
    };
    // Read after setRange so the target lines can start and end at the chart's edges.
    const double od = osaX->min();
    const double do_ = osaX->max();

    // The target lines follow the target each point was judged against, from one edge of
    // the chart to the other.
    struct Linija {
        double k;
        const char* ime;
        Qt::PenStyle stil;
        QColor boja;
    };
    const Linija linije[] = {{0, QT_TR_NOOP("Srednja"), Qt::SolidLine, Qt::darkGreen},
                             {1, "+1 SD", Qt::DotLine, Qt::gray},      {-1, "-1 SD", Qt::DotLine, Qt::gray},
                             {2, "+2 SD", Qt::DashLine, kUpozorenje},  {-2, "-2 SD", Qt::DashLine, kUpozorenje},
                             {3, "+3 SD", Qt::DashLine, kOdbacivanje}, {-3, "-3 SD", Qt::DashLine, kOdbacivanje}};
    double min = std::numeric_limits<double>::max();
    double max = std::numeric_limits<double>::lowest();
    // Each line's y at a point is that point's mean plus k times its SD; mean 5.0 and SD 0.2 at k
    // = -2 give 4.6. Points without both are skipped, so the line bridges them. Both edges repeat
    // the nearest y. The lines also widen the y range, so ±3 SD stays in view.
    for (const Linija& l : linije) {
        auto* s = new QLineSeries;
        s->setName(tr(l.ime));
        QPen pen(l.boja);
        pen.setStyle(l.stil);
        s->setPen(pen);
        for (qsizetype i = 0; i < tacke.size(); ++i) {
            const KontrolnaTacka& t = tacke[i];
            if (!t.srednja || !t.sd)
                continue;
            const double y = *t.srednja + l.k * *t.sd;
            if (s->count() == 0)
                s->append(od, y);
            s->append(OsaDana::XTacke(i), y);
            min = std::min(min, y);
            max = std::max(max, y);
        }
        if (s->count() > 0)
            s->append(do_, s->points().last().y());
        // A line with no target at any point is deleted, never added, so a series with no targets
        // shows no target lines.
        if (s->count() == 0) {
            delete s;
            continue;
        }
        dodaj(s);
    }

    auto* vrednosti = new QLineSeries;
    vrednosti->setName(ImeVrednosti());
    vrednosti->setPen(QPen(Qt::darkBlue, 1));
    auto* uKontroli = new QScatterSeries;
    uKontroli->setName(ImeUKontroli());
    uKontroli->setColor(Qt::darkBlue);
    uKontroli->setMarkerSize(7);
    QMap<QString, QScatterSeries*> krsenja;
    // Results with no numeric value are left off the chart but stay in the table. Points with no
    // broken rule go to `uKontroli`; the others go to one series per rule text.
    for (qsizetype i = 0; i < tacke.size(); ++i) {
        const KontrolnaTacka& t = tacke[i];
        if (!t.vrednost)
            continue;
        const double x = OsaDana::XTacke(i);
        vrednosti->append(x, *t.vrednost);
        min = std::min(min, *t.vrednost);
        max = std::max(max, *t.vrednost);
        if (t.pravila.isEmpty()) {
            uKontroli->append(x, *t.vrednost);
            continue;
        }
        // One series per set of rules: its name in the legend and on each of its points.
        const QString ime = t.pravilaTekst();
        // The map creates a null entry on first use of a text; it is built below.
        QScatterSeries*& s = krsenja[ime];
        if (!s) {
            s = new QScatterSeries;
            s->setName(ime);
            // Red or orange is taken from the first point with this rule text.
            s->setColor(t.odbacivanje() ? kOdbacivanje : kUpozorenje);
            s->setMarkerSize(11);
            s->setPointLabelsFormat(ime);
            s->setPointLabelsVisible(true);
            s->setPointLabelsColor(t.odbacivanje() ? kOdbacivanje : kUpozorenje);
            s->setPointLabelsClipping(false);
        }
        s->append(x, *t.vrednost);
    }
    dodaj(vrednosti);
    dodaj(uKontroli);
    for (QScatterSeries* s : krsenja)
        dodaj(s);

    // False when nothing was plotted; the y axis then keeps its default range. The margin is 8% of
    // the span, at least 1e-6 so a flat series still has a range. For values 4.6 to 5.4 the margin
    // is 0.064, giving 4.536 to 5.464.
    if (min <= max) {
        const double rub = std::max((max - min) * 0.08, 1e-6);
        osaY->setRange(min - rub, max + rub);
    }
    chart->legend()->setAlignment(Qt::AlignRight);
    return chart;
}

void TfrmKontrolaKvaliteta::btnPrikaziClick()
{
    const KontrolnaSerija s = TekucaSerija();
    // Cleared first, so a failed read or a missing channel shows none of the previous series'
    // points or target.
    tacke.clear();
    cilj.reset();
    if (!s.kanal.isEmpty())
        procitano([&] {
            tacke = DMKontrola::Tacke(baza(), s, ui->dtOd->date(), ui->dtDo->date());
            if (s.materijal > 0)
                cilj = DMKontrola::CiljNaDan(baza(), s, ui->dtDo->date());
        });
    QChart* stari = grafikon->chart();
    grafikon->setChart(NapraviGrafikon(tacke, Naslov()));
    // setChart releases the old chart without deleting it, so it is deleted here after the swap.
    delete stari;

    // Shrinking the row count drops rows from a longer earlier list; setItem replaces each cell's
    // item.
    ui->grdTacke->setRowCount(int(tacke.size()));
    for (int i = 0; i < tacke.size(); ++i) {
        const QStringList red = RedTabele(tacke[i]);
        for (int c = 0; c < red.size(); ++c) {
            auto* item = new QTableWidgetItem(red[c]);
            if (!tacke[i].pravila.isEmpty())
                item->setForeground(tacke[i].odbacivanje() ? kOdbacivanje : kUpozorenje);
            ui->grdTacke->setItem(i, c, item);
        }
    }
    ui->lblStatistika->setText(TekstStatistike());
}

// The column order must match the table's headers. Mean and SD are empty when no target applied.
QStringList TfrmKontrolaKvaliteta::RedTabele(const KontrolnaTacka& t) const
{
    return {StampaKontrole::Vreme(t),
            t.identNo,
            t.rezultat,
            t.srednja ? brojG(*t.srednja) : QString(),
            t.sd ? brojG(*t.sd) : QString(),
            broj(t.z(), 2),
            t.pravilaTekst(),
            StampaKontrole::Potvrda(t)};
}

QString TfrmKontrolaKvaliteta::TekstStatistike() const
{
    // Computed from the same data the print gets, so the screen and the printed statistics agree.
    // Each part is shown only when it was computed.
    const auto s = StampaKontrole::Izracunaj(PodaciStampe());
    QString tekst = QStringLiteral("n: ") + QString::number(s.n);
    if (s.n > 0)
        tekst += tr("   Srednja vrednost: ") + brojG(s.srednja);
    if (s.sd)
        tekst += QStringLiteral("   SD: ") + brojG(*s.sd);
    if (s.cvProcenat)
        tekst += QStringLiteral("   CV: ") + QString::number(*s.cvProcenat, 'f', 2) + QStringLiteral(" %");
    if (cilj)
        tekst += tr("   Cilj: ") + brojG(cilj->srednja) + QStringLiteral(" ± ") + brojG(cilj->sd);
    if (s.n > 0 && s.biasProcenat)
        tekst += QStringLiteral("   Bias: ") + QString::number(*s.biasProcenat, 'f', 2) + QStringLiteral(" %");
    return tekst;
}

void TfrmKontrolaKvaliteta::btnPredloziClick()
{
    const KontrolnaSerija s = TekucaSerija();
    // Targets belong to a material, so unassigned results and a missing channel are refused.
    if (s.materijal <= 0 || s.kanal.isEmpty()) {
        YUMessageDlg(tr("Izaberite materijal i kanal."), mtWarning, mbOK, 0);
        return;
    }
    QList<double> vrednosti;
    // In-control values are taken up to the period's last day, although the new target starts
    // today.
    if (!procitano([&] { vrednosti = DMKontrola::VrednostiUKontroli(baza(), s, ui->dtDo->date()); }))
        return;
    const auto predlog = StatistikaKontrole::Predlozi(vrednosti);
    if (!predlog) {
        YUMessageDlg(tr("Nema dovoljno vrednosti u kontroli za predlog cilja."), mtWarning, mbOK, 0);
        return;
    }
    QString tekst = tr("Predlog iz poslednjih ") + QString::number(predlog->n) +
                    tr(" vrednosti u kontroli: srednja vrednost ") + brojG(predlog->srednja) +
                    QStringLiteral(", SD ") + brojG(predlog->sd) + QStringLiteral(".");
    // A proposal from fewer values than kVrednostiZaPredlog is still offered, but with a warning.
    if (predlog->n < StatistikaKontrole::kVrednostiZaPredlog)
        tekst += tr(" (Manje od ") + QString::number(StatistikaKontrole::kVrednostiZaPredlog) +
                 tr(" vrednosti.)");
    tekst += tr(" Da li želite da ga upišete kao cilj od danas?");
    if (YUMessageDlg(tekst, mtConfirmation, mbYes | mbNo, 0) != mrYes)
        return;
    KontrolniCilj c{0, s.materijal, s.disketa, s.kanal, predlog->srednja, predlog->sd, QDate::currentDate()};
    QList<KontrolniCilj> ciljevi;
    if (!procitano([&] { ciljevi = DMKontrola::Ciljevi(baza(), s.materijal); }))
        return;
    // A target of the same disk set, channel and start date lends its id, so the proposal is saved
    // under that id instead of 0.
    for (const KontrolniCilj& postojeci : ciljevi)
        if (postojeci.disketa == c.disketa && postojeci.kanal == c.kanal && postojeci.od == c.od)
            c.id = postojeci.id;
    try {
        // The session's signature signs the register change.
        DMKontrola::SacuvajCilj(baza(), c, TSesija::Trenutna().Potpis());
    } catch (const Db::Error& e) {
        YUMessageDlg(tr("Cilj nije sačuvan: ") + e.databaseText(), mtError, mbOK, 0);
        return;
    }
    btnPrikaziClick();
}

StampaKontrole::Podaci TfrmKontrolaKvaliteta::PodaciStampe() const
{
    StampaKontrole::Podaci p;
    p.materijal = ui->cmbMaterijal->currentText();
    p.serija = TekucaSerija();
    p.od = ui->dtOd->date();
    p.do_ = ui->dtDo->date();
    p.tacke = tacke;
    p.cilj = cilj;
    // The lambda captures its own copy of the points, so the print's image does not depend on the
    // window's later state.
    p.grafikon = [t = tacke](const QSizeF& velicina) { return SlikaGrafikona(t, velicina); };
    return p;
}

QImage TfrmKontrolaKvaliteta::SlikaGrafikona(const QList<KontrolnaTacka>& tacke, const QSizeF& velicina)
{
    // Three pixels a report unit: about 300 dpi on paper.
    constexpr double kPikselaPoJedinici = 3;
    // A 100 by 60 unit area gives 300 by 180 pixels. An empty size gives a null image.
    const QSize piksela = (velicina * kPikselaPoJedinici).toSize();
    if (piksela.isEmpty())
        return {};
    // A chart of its own, laid out for the paper's size whatever the window's is; the
    // print's heading names the series, so the chart needs no title.
    QGraphicsScene scena;
    QChart* chart = NapraviGrafikon(tacke, QString());
    // The scene takes the chart and deletes it when the scene goes out of scope at the end of this
    // function.
    scena.addItem(chart);
    chart->setBackgroundRoundness(0);
    chart->setGeometry(QRectF(QPointF(0, 0), velicina));
    // The layout is activated so the new geometry is applied before rendering.
    if (chart->layout())
        chart->layout()->activate();
    QImage slika(piksela, QImage::Format_RGB32);
    slika.fill(Qt::white);
    QPainter p(&slika);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The source rectangle is in report units and the target in pixels, which scales the chart
    // three times.
    scena.render(&p, QRectF(QPointF(0, 0), QSizeF(piksela)), QRectF(QPointF(0, 0), velicina));
    return slika;
}

Stampa::Priprema TfrmKontrolaKvaliteta::PripremiStampu() const
{
    return StampaKontrole::Pripremi(ProgramFolder::file(StampaKontrole::Sablon()), PodaciStampe());
}

void TfrmKontrolaKvaliteta::btnStampajClick()
{
    // Built from PodaciStampe, so the print shows the points, target and period now on screen.
    const Stampa::Priprema p = PripremiStampu();
    if (!p.ok) {
        YUMessageDlg(tr("Kontrola se ne može štampati: ") + p.greska, mtError, mbOK, 0);
        return;
    }
    // A period without results is reported instead of an empty preview.
    if (p.prazno) {
        YUMessageDlg(tr("Nema rezultata kontrole za izabrani period."), mtInformation, mbOK, 0);
        return;
    }
    Report::PreviewDialog pregled(p.izvestaj, this);
    pregled.exec();
}

// Esc closes the window, F5 redraws, F7 prints; any other key goes to QWidget.
void TfrmKontrolaKvaliteta::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    if (event->key() == Qt::Key_F5) {
        btnPrikaziClick();
        return;
    }
    if (event->key() == Qt::Key_F7) {
        btnStampajClick();
        return;
    }
    QWidget::keyPressEvent(event);
}
