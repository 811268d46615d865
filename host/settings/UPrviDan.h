#pragma once
// The first-day setup, offered when Velmar starts on an empty code list: the report
// headers, the analyser's port and end code, and a starting code list. "Odustani" leaves
// every file as it was.
#include "settings/UPrviDanPodaci.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TfrmPrviDan;
}

class TfrmPrviDan : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmPrviDan(QWidget* parent = nullptr);
    ~TfrmPrviDan() override;

    // What the form holds now.
    PrviDan::Podaci Podaci() const;
    // Checks, writes and says what was written; the form closes once written.
    void btnSnimiClick();

private:
    std::unique_ptr<Ui::TfrmPrviDan> ui;
};
