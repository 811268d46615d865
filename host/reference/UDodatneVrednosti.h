#pragma once
// The reference ranges of one channel (F11 from the code list): its age bands with the
// limits for women and men. Add and change run on form workers; a channel keeps at least
// one range.
#include "ProzorZapisa.h"
#include "UTabela.h"
#include "reference/UDMSifrarnik.h"
#include "reference/UUnosPolja.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TfrmDodatneVrednosti;
}

class TfrmDodatneVrednosti : public QDialog, public TProzorZapisa
{
    Q_OBJECT
public:
    explicit TfrmDodatneVrednosti(QWidget* parent = nullptr);
    ~TfrmDodatneVrednosti() override;

    // Shows the ranges of channel `sfk` named `naziv`, modally, with the fields cleared.
    void Prikazi(qint64 sfk, const QString& naziv);
    qint64 Kanal() const { return sfk; }
    const QList<DMSifrarnik::Opseg>& Opsezi() const { return tabela->Zapisi(); }

    static QString DatotekaGreske() { return QStringLiteral("GreskaDodatneVrednosti.txt"); }

public slots:
    void reject() override;

protected:
    void ZatvaranjeOdbijeno() override { PorukaZauzet(); }

private:
    void btnIzmeniClick();
    void btnDodajClick();
    void cxButton1Click();
    void btnBrisiClick();
    void tvDodatneVrednostiFocusedRecordChanged();

    struct Posao {
        DMSifrarnik::Ishod ishod = DMSifrarnik::Ishod::Upisano;
        QList<DMSifrarnik::Opseg> lista;
    };
    void WMRangeChanged(const FormWorker::Outcome<Posao>& o, qint64 fokus);
    void WMRangeAdded(const FormWorker::Outcome<Posao>& o);
    void WMRangeDeleted(const FormWorker::Outcome<DMSifrarnik::Ishod>& o);
    bool Zavrsi(const FormWorker::Outcome<Posao>& o, const QString& posao, qint64 fokus);
    void Osvezi(qint64 fokus);
    void PopuniListu(const QList<DMSifrarnik::Opseg>& lista, qint64 fokus);
    bool ZatvoriAkoMoze();

    std::unique_ptr<Ui::TfrmDodatneVrednosti> ui;
    TTabela<DMSifrarnik::Opseg>* tabela = nullptr;
    TUnosPolja* unos = nullptr;
    TPoljaOpsega polja;
    qint64 sfk = 0;
    bool pratiFokus = false;
};
