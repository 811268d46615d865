#pragma once
// The test codes of the analysers whose codes are not the channel numbers of the code
// list: one row per analyser and code, with the channel it is stored as. Confirming
// replaces the mapping as a whole.
#include "reference/UDMSifrarnik.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TfrmMapiranjeTestova;
}

class TfrmMapiranjeTestova : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmMapiranjeTestova(QWidget* parent = nullptr);
    ~TfrmMapiranjeTestova() override;

    // Reads the mapping into the table; false (the message shown) when it cannot be read.
    bool Ucitaj();
    // The rows as the table holds them now.
    QList<DMSifrarnik::Mapiranje> Redovi() const;

public slots:
    void btnDodajRedClick();
    void btnObrisiRedClick();
    void btnOkClick();

private:
    void DodajRed(const DMSifrarnik::Mapiranje& m);

    std::unique_ptr<Ui::TfrmMapiranjeTestova> ui;
};
