#pragma once
// The administrator's window of the users: the list, a new user, a name or role changed, a
// new password or PIN (typed twice) and a user made inactive. Nobody is ever removed: the
// audit trail names them. Every change goes through Korisnici, which writes its audit row.
#include "Korisnici.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>

namespace Ui {
class TfrmKorisnici;
}
class QStandardItemModel;

class TfrmKorisnici : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmKorisnici(QWidget* parent = nullptr);
    ~TfrmKorisnici() override;

    // Shows the window to the administrator; anyone else is told who may open it.
    void Prikazi();

public slots:
    void btnDodajClick();
    void btnIzmeniClick();
    void btnNoviPinClick();
    void btnAktivanClick();

private:
    void Osvezi(const QString& fokus = QString());
    void PrikaziIzabranog();
    std::optional<Korisnici::Korisnik> Izabrani() const;
    // Both PIN fields hold the same acceptable PIN; otherwise says why. The fields are cleared.
    std::optional<QString> UzmiPin();
    // Runs one change of the register; a refusal of the database is said, nothing else changes.
    bool Upisi(const std::function<Korisnici::Korisnik()>& izmena);
    // Whether an active administrator remains once `k` is as given.
    bool OstajeAdministrator(const Korisnici::Korisnik& k) const;

    std::unique_ptr<Ui::TfrmKorisnici> ui;
    QStandardItemModel* model = nullptr;
    QList<Korisnici::Korisnik> svi;
};
