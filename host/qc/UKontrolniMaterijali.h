#pragma once
// The register of control materials and their targets per disk set and channel, kept by
// keyboard: Ins adds, Enter saves, Del deletes (after asking), Esc closes.
#include "ProzorZapisa.h"
#include "qc/UDMKontrola.h"

#include <QWidget>

#include <memory>
#include <optional>

namespace Ui {
class TfrmKontrolniMaterijali;
}

class TfrmKontrolniMaterijali : public QWidget, public TProzorZapisa
{
    Q_OBJECT
public:
    explicit TfrmKontrolniMaterijali(QWidget* parent = nullptr);
    ~TfrmKontrolniMaterijali() override;

    // Re-reads the register and shows it.
    void Prikazi();
    void Osvezi();

    // The commands of the window; each tells the user what went wrong.
    void btnNoviClick();
    bool btnSacuvajClick();
    bool btnObrisiClick();
    void btnNoviCiljClick();
    bool btnSacuvajCiljClick();
    bool btnObrisiCiljClick();

    qint64 TekuciMaterijal() const;

signals:
    // Materials or targets changed: the quality-control window re-reads its lists.
    void Promenjeno();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void PrikaziMaterijal(int row);
    void PrikaziCiljeve();
    void PrikaziCilj(int row);
    static std::optional<double> Broj(const QString& tekst);

    std::unique_ptr<Ui::TfrmKontrolniMaterijali> ui;
    QList<KontrolniMaterijal> materijali;
    QList<KontrolniCilj> ciljevi;
    qint64 izmenaMaterijala = 0; // 0: the fields hold a new material
    qint64 izmenaCilja = 0;
};
