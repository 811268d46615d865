#pragma once
// The audit trail on screen: filtered by period, patient, user and kind; when, who, kind,
// subject, old and new value; the check of the hash chain and the print.
#include "users/URevizijaPregled.h"

#include <QDialog>

#include <functional>
#include <memory>

namespace Ui {
class TfrmRevizija;
}
class QStandardItemModel;

class TfrmRevizija : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmRevizija(QWidget* parent = nullptr);
    ~TfrmRevizija() override;

    // Opens on today's rows.
    void Prikazi();
    RevizijaPregled::Filter TekuciFilter() const;

    // Shows the prepared print; tests replace it.
    std::function<void(const Report::PreparedReport&)> PrikaziStampu;

public slots:
    void btnPrimeniClick();
    void btnProveriClick();
    void btnStampajClick();

private:
    void PopuniIzbor();

    std::unique_ptr<Ui::TfrmRevizija> ui;
    QStandardItemModel* model = nullptr;
};
