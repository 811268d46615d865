/*
 * Checks the access code typed in the login dialog and, when it is right, hides the dialog and
 * opens the report template designer on the current result template through the replaceable
 * OtvoriDizajner hook. The first dialog built registers itself in the global frmLogin, and only
 * that same dialog's destructor clears it. OK ends the dialog with result 1 whatever the check
 * said; Cancel ends it with 2.
 */
#include "printing/ULogin.h"

#include "PristupniKod.h"
#include "ProgramFolder.h"
#include "ReportDesigner.h"
#include "printing/UStampa.h"
#include "YUDlg.h"
#include "ui_ULogin.h"

TfrmLogin* frmLogin = nullptr;

namespace {
void OtvoriDizajnerSablona(const QString& sablon, QWidget* parent)
{
    Report::DesignerDialog dizajner(sablon, parent);
    // A template that fails to load shows the designer's error text instead of opening an empty
    // designer.
    if (!dizajner.loaded()) {
        YUMessageDlg(dizajner.error(), mtWarning, mbOK, 0);
        return;
    }
    dizajner.exec();
}
} // namespace

TfrmLogin::TfrmLogin(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TfrmLogin>())
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    if (!frmLogin)
        frmLogin = this;
    connect(ui->btnUredu, &QPushButton::clicked, this, &TfrmLogin::btnUreduClick);
    connect(ui->btnOtkazi, &QPushButton::clicked, this, [this] { done(2); });
    OtvoriDizajner = [this](const QString& sablon) { OtvoriDizajnerSablona(sablon, this); };
}

TfrmLogin::~TfrmLogin()
{
    if (frmLogin == this)
        frmLogin = nullptr;
}

void TfrmLogin::showEvent(QShowEvent* event)
{
    ui->edtLozinka->clear();
    ui->edtLozinka->setFocus();
    QDialog::showEvent(event);
}

void TfrmLogin::btnUreduClick()
{
    // A wrong code says nothing: the window closes and nothing opens.
    QString odbijeno;
    const bool ispravan = PristupniKod::Proveri(ProgramFolder::path(), ui->edtLozinka->text(), &odbijeno);
    ui->edtLozinka->clear();
    // A file that is not the code's own is no wrong code: the laboratory must hear of it.
    if (!odbijeno.isEmpty())
        YUMessageDlg(odbijeno, mtWarning, mbOK, 0);
    // The dialog is hidden first so it does not sit over the designer; the default hook runs the
    // designer with exec, so done(1) is reached only after the designer is closed.
    if (ispravan && OtvoriDizajner) {
        hide();
        OtvoriDizajner(Stampa::PutanjaSablona());
    }
    done(1);
}
