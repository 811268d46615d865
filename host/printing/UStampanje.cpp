/*
 * Runs the three print jobs behind the window actions: the patients' result report, the run
 * protocol and the code list. Each job prepares its report through the Stampa functions and passes
 * it to Pregled, which shows a failure as a message or else shows the report in the preview given
 * to the constructor. The result run reads the print settings, picks and loads the template, turns
 * over the print marks and prepares the report; once the preview has been shown, it clears every
 * mark and signals both changes. A wait cursor covers the preparation and is put back before any
 * message or preview.
 */
#include "printing/UStampanje.h"

#include "ProgramFolder.h"
#include "printing/UPregledStampe.h"
#include "day/UModeliDana.h"
#include "users/USesija.h"
#include "YUDlg.h"

#include <QCoreApplication>
#include <QGuiApplication>

// Set by the first TStampanje constructed; later instances leave it pointing at the first one.
TStampanje* Stampanje = nullptr;

namespace {
// Translated under the context "TStampanje" at each use, because QT_TRANSLATE_NOOP only marks the
// text for extraction.
const char* const kGreskaStampe = QT_TRANSLATE_NOOP("TStampanje", "Došlo je do greške u proc. lstStampanjeExecute(Sender: TObject)");

// The hourglass from the first step until the preview shows, and on every way out.
class Pescanik
{
public:
    Pescanik() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Pescanik() { vrati(); }
    // Restores the cursor at most once, so an early call followed by the destructor never pops the
    // override cursor twice.
    void vrati()
    {
        if (aktivan)
            QGuiApplication::restoreOverrideCursor();
        aktivan = false;
    }

private:
    bool aktivan = true;
};
} // namespace

TStampanje::TStampanje(TfrmPregledStampe* p, QObject* parent) : QObject(parent), pregled(p)
{
    if (!Stampanje)
        Stampanje = this;
}

bool TStampanje::Pregled(const Stampa::Priprema& priprema, const QString& poruka)
{
    if (!priprema.ok) {
        // A caller's message is shown as information; without one, the preparation's own reason is
        // shown as a warning.
        YUMessageDlg(poruka.isEmpty() ? priprema.greska : poruka, poruka.isEmpty() ? mtWarning : mtInformation,
                     mbOK, 0);
        return false;
    }
    // An empty report, or no preview window, shows nothing and gives no message; the caller sees
    // false either way.
    if (priprema.prazno || !pregled)
        return false;
    pregled->Prikazi(priprema.izvestaj);
    return true;
}

void TStampanje::lstStampanjeExecute(const QVariantList& zaglavlja)
{
    Pescanik kursor;
    const QString folder = ProgramFolder::path();
    QString greska;
    const auto podesavanje = Stampa::PodesavanjeStampe::Procitaj(folder, &greska);
    if (!podesavanje) {
        kursor.vrati();
        YUMessageDlg(QCoreApplication::translate("TStampanje", kGreskaStampe), mtInformation, mbOK, 0);
        return;
    }
    const QString sablon = Stampa::SablonRezultata(folder, podesavanje->JedanList);
    Stampa::PostaviPutanjuSablona(sablon);
    // The template is read before any mark changes: a template that cannot be read
    // leaves the marks as they were.
    Report::Template t;
    if (!Report::load(sablon, t, &greska)) {
        kursor.vrati();
        YUMessageDlg(greska, mtWarning, mbOK, 0);
        return;
    }
    if (!t.findObject(QStringLiteral("Memo19"))) {
        kursor.vrati();
        YUMessageDlg(QCoreApplication::translate("TStampanje", kGreskaStampe), mtInformation, mbOK, 0);
        return;
    }
    // The marks change only after the template and its Memo19 have passed, and before preparation,
    // so the selected patients are among those the report reads when Sve is off.
    TPacijentiModel::PromeniOznakeZaStampu(zaglavlja, TSesija::Trenutna().Potpis());
    emit OznakeObelezene(zaglavlja);
    const Stampa::Priprema priprema = Stampa::PripremiRezultate(t, podesavanje->Sve);
    kursor.vrati();
    // This check comes before Pregled because Pregled returns false on an empty report without
    // saying anything.
    if (priprema.ok && priprema.prazno) {
        // F3 that shows nothing would read as a key that does not work.
        YUMessageDlg(QCoreApplication::translate("TStampanje", "Nema rezultata za štampu: označite pacijente u "
                                                               "spisku ili uključite „Štampaj sve” u podešavanju štampe."),
                     mtInformation, mbOK, 0);
        return;
    }
    if (!Pregled(priprema, kGreskaStampe))
        return;
    // Marks are cleared only after the preview was shown; an empty or failed preparation leaves
    // the marks as they were set above.
    TPacijentiModel::OdstiklirajSve(TSesija::Trenutna().Potpis());
    emit OznakeSkinute();
}

void TStampanje::tampanjeprotokola1Click()
{
    Stampa::Priprema p;
    {
        // The inner scope ends the wait cursor before Pregled shows a message or the preview.
        Pescanik kursor;
        p = Stampa::PripremiProtokol(ProgramFolder::path());
    }
    Pregled(p);
}

void TStampanje::StampajSifrarnik()
{
    Stampa::Priprema p;
    {
        Pescanik kursor;
        p = Stampa::PripremiSifrarnik(ProgramFolder::path());
    }
    Pregled(p);
}
