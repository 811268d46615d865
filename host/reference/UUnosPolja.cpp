/*
 * Implements the shared field entry of the reference windows. TUnosPolja filters the key and focus
 * events of its listed fields: Enter moves the focus to the next field or to the grid, and leaving
 * a line edit that has a registered check runs that check. A failed check shows a warning, puts
 * the focus back and clears the validity flag. brojProvera counts the checks, so the Enter path
 * can tell whether the focus change already ran one, and uProveri stops the check's own focus
 * moves from starting another check. TPoljaOpsega finds the range fields by object name and copies
 * them to and from a DMSifrarnik::Opseg, treating the critical-limit fields as optional.
 */
#include "reference/UUnosPolja.h"

#include "ErrorLog.h"
#include "PadajuceListe.h"
#include "YUDlg.h"
#include "reference/UProveraUnosa.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QPushButton>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QTableView>

TUnosPolja::TUnosPolja(QWidget* p, QList<QWidget*> lista, QTableView* g)
    : QObject(p), prozor(p), polja(std::move(lista)), grid(g)
{
    // Only the widgets in the list given here are filtered, so a field must be in `polja` for its
    // Enter and focus-out to reach eventFilter.
    for (QWidget* w : polja)
        w->installEventFilter(this);
}

void TUnosPolja::Proveravaj(QLineEdit* polje, Provera provera)
{
    // insert replaces a kind registered earlier for the same field, so a field has at most one
    // check.
    provere.insert(polje, provera);
}

bool TUnosPolja::ProveriPolje(QLineEdit* polje)
{
    const auto it = provere.constFind(polje);
    if (it == provere.constEnd())
        return true;
    // The rollback keeps uProveri set for the whole check and restores it on every return, so the
    // message box and the focus going back to the field run no nested check through focus-out.
    QScopedValueRollback u(uProveri, true);
    // Counted before the early returns too, so even a blank optional field counts as checked for
    // PredjiNaDrugoPolje.
    ++brojProvera;
    // Each check starts valid, so the flag reflects the most recent check only.
    validno = true;
    const bool ceo = *it == Provera::CeoBroj;
    // Only RealanBrojIliPrazno accepts blank or whitespace-only text; the other two kinds go on to
    // parse it.
    if (*it == Provera::RealanBrojIliPrazno && polje->text().trimmed().isEmpty())
        return true;
    if (ceo ? ProveraUnosa::CeoBroj(polje->text()) : ProveraUnosa::RealanBroj(polje->text()))
        return true;
    // The integer message for CeoBroj, the real-number message for both real kinds.
    YUMessageDlg(ceo ? ProveraUnosa::PorukaCeoBroj() : ProveraUnosa::PorukaRealanBroj(), mtWarning, mbOK, 0);
    polje->setFocus(Qt::OtherFocusReason);
    validno = false;
    return false;
}

bool TUnosPolja::ProveriIPredjiNaGrid()
{
    // A line edit without a check, another widget or no focus goes straight to the grid.
    auto* polje = qobject_cast<QLineEdit*>(prozor->focusWidget());
    if (polje && provere.contains(polje) && !ProveriPolje(polje))
        return false;
    // uProveri stays set while the grid takes the focus, so the field just checked is not checked
    // again on its focus-out.
    QScopedValueRollback u(uProveri, true);
    grid->setFocus(Qt::OtherFocusReason);
    return true;
}

void TUnosPolja::PredjiNaDrugoPolje(QWidget* polje)
{
    const qsizetype i = polja.indexOf(polje);
    // Example with three fields: Enter in the third (i = 2, i + 1 = 3 is not below 3) goes to the
    // grid, and so does a widget not in the list (i = -1).
    QWidget* sledece = i >= 0 && i + 1 < polja.size() ? polja[i + 1] : static_cast<QWidget*>(grid);
    // The check of the field being left runs on its focus-out, as with Tab; a window
    // that is not active gets no focus events, and then it runs here.
    const int prije = brojProvera;
    sledece->setFocus(Qt::TabFocusReason);
    // A focus-out check raises brojProvera; an unchanged count means no focus-out arrived, so a
    // line edit is checked here, and other widgets are not checked.
    if (brojProvera == prije)
        if (auto* e = qobject_cast<QLineEdit*>(polje))
            ProveriPolje(e);
}

bool TUnosPolja::eventFilter(QObject* watched, QEvent* event)
{
    auto* w = qobject_cast<QWidget*>(watched);
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            PredjiNaDrugoPolje(w);
            // Consumed, so neither the field nor the dialog sees the key and no button is pressed
            // by it.
            return true;
        }
    } else if (event->type() == QEvent::FocusOut && !uProveri) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // The window losing the focus (to a message box) is not leaving the field.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            if (auto* e = qobject_cast<QLineEdit*>(w))
                ProveriPolje(e);
        }
    }
    // Focus-out events still reach the field after the check, because the base filter returns
    // false.
    return QObject::eventFilter(watched, event);
}

TPoljaOpsega TPoljaOpsega::Nadji(QWidget* p)
{
    TPoljaOpsega f;
    // findChild gives null for a name the window lacks; only the critical fields are treated as
    // optional later, and Procitaj and Prikazi use the others directly.
    f.edtStarostOd = p->findChild<QLineEdit*>(QStringLiteral("edtStarostOd"));
    f.cbxVremeStarostOd = p->findChild<QComboBox*>(QStringLiteral("cbxVremeStarostOd"));
    f.edtStarostDo = p->findChild<QLineEdit*>(QStringLiteral("edtStarostDo"));
    f.cbxVremeStarostDo = p->findChild<QComboBox*>(QStringLiteral("cbxVremeStarostDo"));
    PrevediSacuvaneStavke(f.cbxVremeStarostOd);
    PrevediSacuvaneStavke(f.cbxVremeStarostDo);
    f.edtZeneOd = p->findChild<QLineEdit*>(QStringLiteral("edtZeneOd"));
    f.edtZeneDo = p->findChild<QLineEdit*>(QStringLiteral("edtZeneDo"));
    f.edtMuskarciOd = p->findChild<QLineEdit*>(QStringLiteral("edtMuskarciOd"));
    f.edtMuskarciDo = p->findChild<QLineEdit*>(QStringLiteral("edtMuskarciDo"));
    f.edtKriticnoZeneOd = p->findChild<QLineEdit*>(QStringLiteral("edtKriticnoZeneOd"));
    f.edtKriticnoZeneDo = p->findChild<QLineEdit*>(QStringLiteral("edtKriticnoZeneDo"));
    f.edtKriticnoMuskarciOd = p->findChild<QLineEdit*>(QStringLiteral("edtKriticnoMuskarciOd"));
    f.edtKriticnoMuskarciDo = p->findChild<QLineEdit*>(QStringLiteral("edtKriticnoMuskarciDo"));
    return f;
}

QList<QLineEdit*> TPoljaOpsega::Brojevi() const
{
    // Unlike Kriticne, this list is not filtered for null.
    return {edtStarostOd, edtStarostDo, edtZeneOd, edtZeneDo, edtMuskarciOd, edtMuskarciDo};
}

QList<QLineEdit*> TPoljaOpsega::Kriticne() const
{
    QList<QLineEdit*> l;
    // Only the critical fields the window has, so a window without them gets an empty list.
    for (QLineEdit* e : {edtKriticnoZeneOd, edtKriticnoZeneDo, edtKriticnoMuskarciOd, edtKriticnoMuskarciDo})
        if (e)
            l << e;
    return l;
}

namespace {
// A missing critical field reads as empty, which the Opseg takes as no critical limit.
QString tekstAko(const QLineEdit* e)
{
    return e ? e->text() : QString();
}

// Writing to a missing critical field is skipped, so the same Opseg can be shown in both windows.
void postaviAko(QLineEdit* e, const QString& t)
{
    if (e)
        e->setText(t);
}
} // namespace

DMSifrarnik::Opseg TPoljaOpsega::Procitaj() const
{
    DMSifrarnik::Opseg o;
    o.starostOd = edtStarostOd->text();
    o.vremeOd = SacuvanaStavka(cbxVremeStarostOd);
    o.starostDo = edtStarostDo->text();
    o.vremeDo = SacuvanaStavka(cbxVremeStarostDo);
    o.zeneOd = edtZeneOd->text();
    o.zeneDo = edtZeneDo->text();
    o.muskarciOd = edtMuskarciOd->text();
    o.muskarciDo = edtMuskarciDo->text();
    o.kriticnoZeneOd = tekstAko(edtKriticnoZeneOd);
    o.kriticnoZeneDo = tekstAko(edtKriticnoZeneDo);
    o.kriticnoMuskarciOd = tekstAko(edtKriticnoMuskarciOd);
    o.kriticnoMuskarciDo = tekstAko(edtKriticnoMuskarciDo);
    return o;
}

void TPoljaOpsega::Prikazi(const DMSifrarnik::Opseg& o) const
{
    edtStarostOd->setText(o.starostOd);
    IzaberiStavku(cbxVremeStarostOd, o.vremeOd);
    edtStarostDo->setText(o.starostDo);
    IzaberiStavku(cbxVremeStarostDo, o.vremeDo);
    edtZeneOd->setText(o.zeneOd);
    edtZeneDo->setText(o.zeneDo);
    edtMuskarciOd->setText(o.muskarciOd);
    edtMuskarciDo->setText(o.muskarciDo);
    postaviAko(edtKriticnoZeneOd, o.kriticnoZeneOd);
    postaviAko(edtKriticnoZeneDo, o.kriticnoZeneDo);
    postaviAko(edtKriticnoMuskarciOd, o.kriticnoMuskarciOd);
    postaviAko(edtKriticnoMuskarciDo, o.kriticnoMuskarciDo);
}

void TPoljaOpsega::Ocisti() const
{
    Prikazi(DMSifrarnik::Opseg{0, 0, QStringLiteral("0"), QStringLiteral("dana"), QStringLiteral("0"),
                               QStringLiteral("dana"), QStringLiteral("0"), QStringLiteral("0"),
                               QStringLiteral("0"), QStringLiteral("0"), {}, {}, {}, {}});
}

void IzaberiStavku(QComboBox* lista, const QString& tekst)
{
    IzaberiSacuvanuStavku(lista, tekst);
}

void PrijaviGreskuPosla(const QString& datoteka, const QString& posao, const QString& greska)
{
    // The job and error text go to the window's error file before the modal message.
    ErrorLog::write(datoteka, {posao, greska});
    YUMessageDlg(QCoreApplication::translate("TPoljaOpsega", "Došlo je do greške u radu sa bazom, podaci nisu upisani.\r"
                                "Pokušajte ponovo; ako se greška ponovi, javite Viloru."),
                 mtError, mbOK, 0);
}

void BezPodrazumevanogDugmeta(QWidget* prozor)
{
    // Both flags are cleared on every push button, so Enter, which the filter turns into moving
    // between fields, never presses a button.
    for (QPushButton* b : prozor->findChildren<QPushButton*>()) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
}
