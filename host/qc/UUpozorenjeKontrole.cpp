/*
 * A frame that polls the open rejections every kIntervalMs, shows the newest rejected result with
 * its broken rules and how many other results wait, and hides when none wait. Acknowledging writes
 * the typed note against the violation last shown (poslednjeVidjeno) and refreshes at once, so the
 * next waiting result or the hiding follows without waiting for the timer. Visibility is decided
 * by Osvezi alone.
 */
#include "qc/UUpozorenjeKontrole.h"

#include "DuzinaPolja.h"
#include "DbConnection.h"
#include "Schema.h"
#include "SkraceniTekst.h"
#include "YUDlg.h"

#include "ui_UUpozorenjeKontrole.h"
#include "users/USesija.h"

#include <QSet>
#include <QTimer>

TfrmUpozorenjeKontrole::TfrmUpozorenjeKontrole(QWidget* parent)
    : QFrame(parent), ui(std::make_unique<Ui::TfrmUpozorenjeKontrole>())
{
    ui->setupUi(this);
    CeliZnakoviUPoljima(this);
    // Hidden until a refresh finds something; the timer's first tick comes only after one
    // interval.
    hide();
    tajmer = new QTimer(this);
    tajmer->setInterval(kIntervalMs);
    connect(tajmer, &QTimer::timeout, this, &TfrmUpozorenjeKontrole::Osvezi);
    // The polling runs for the frame's whole life, visible or not.
    tajmer->start();
    connect(ui->btnPotvrdi, &QPushButton::clicked, this, &TfrmUpozorenjeKontrole::btnPotvrdiClick);
    // Enter in the note field does what the button does.
    connect(ui->edtPotvrda, &QLineEdit::returnPressed, this, &TfrmUpozorenjeKontrole::btnPotvrdiClick);
}

TfrmUpozorenjeKontrole::~TfrmUpozorenjeKontrole() = default;

QString TfrmUpozorenjeKontrole::Tekst() const
{
    return punTekst;
}

void TfrmUpozorenjeKontrole::Osvezi()
{
    // Before the working database is open (or while it is replaced) there is nothing to show.
    const QSqlDatabase db = Db::connection(Schema::fileName(Schema::File::Zirevor902));
    QList<OtvorenoOdbacivanje> otvorena;
    try {
        // A closed database leaves the list empty, so the frame hides, and it counts as a
        // successful read.
        if (db.isOpen())
            otvorena = DMKontrola::OtvorenaOdbacivanja(db);
        neuspeloCitanje = false;
    } catch (const Db::Error& e) {
        // Read again at every refresh: the error file takes the first failure of a run, and
        // the warning stays as it was rather than vanish as if nothing waited.
        if (!neuspeloCitanje)
            DMKontrola::ZapisiGresku(QStringLiteral("TfrmUpozorenjeKontrole"), e);
        // The flag is cleared by the next successful read, so a later run of failures is logged
        // again.
        neuspeloCitanje = true;
        return;
    }
    if (otvorena.isEmpty()) {
        // Reset so that a click with nothing shown writes no acknowledgement.
        poslednjeVidjeno = 0;
        hide();
        return;
    }
    // The newest rejected result with every rule it broke, and how many more results wait.
    const OtvorenoOdbacivanje& o = otvorena.last();
    QStringList pravila;
    QSet<qint64> ostali;
    for (const OtvorenoOdbacivanje& k : otvorena) {
        if (k.kontrolniRezultat == o.kontrolniRezultat)
            pravila << k.pravilo;
        else
            ostali.insert(k.kontrolniRezultat);
    }
    QString tekst = tr("Kontrola van granica: ") +
                    (o.materijal.isEmpty() ? tr("nedodeljena kontrola") : o.materijal) +
                    tr(", disketa ") + QString::number(o.disketa) + tr(", kanal ") + o.kanal +
                    QStringLiteral(", ") + pravila.join(QStringLiteral(", ")) + QStringLiteral(" (") + o.rezultat +
                    QStringLiteral(")");
    if (!ostali.isEmpty())
        tekst += tr(" i još ") + QString::number(ostali.size());
    punTekst = tekst;
    // The label gets what fits; the whole text stays in punTekst for Tekst().
    PrikaziSkraceno(ui->lblUpozorenje, tekst);
    // The last entry's violation is the one a click acknowledges.
    poslednjeVidjeno = o.krsenje;
    // Raised only when it appears, so a warning already on screen is not pulled to the front at
    // every tick.
    if (isHidden()) {
        show();
        raise();
    }
}

bool TfrmUpozorenjeKontrole::btnPotvrdiClick()
{
    const QString napomena = ui->edtPotvrda->text().trimmed();
    // A note of spaces only counts as empty.
    if (napomena.isEmpty()) {
        YUMessageDlg(tr("Upišite napomenu uz potvrdu (na primer šta je urađeno)."), mtWarning, mbOK, 0);
        ui->edtPotvrda->setFocus();
        return false;
    }
    // Nothing shown: false without a message.
    if (poslednjeVidjeno <= 0)
        return false;
    try {
        DMKontrola::Potvrdi(Db::connection(Schema::fileName(Schema::File::Zirevor902)), napomena, poslednjeVidjeno,
                           TSesija::Trenutna().Potpis());
    } catch (const Db::Error& e) {
        YUMessageDlg(tr("Potvrda nije upisana: ") + e.databaseText(), mtError, mbOK, 0);
        return false;
    }
    ui->edtPotvrda->clear();
    // Refreshed at once so the next waiting result replaces the one just acknowledged, or the
    // frame hides.
    Osvezi();
    return true;
}
