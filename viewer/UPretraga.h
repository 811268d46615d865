#pragma once
// The archive search: criteria by identification number, names, birth dates and analysis
// dates; it sets the viewer's filter and closes. Shown without being modal; it keeps its
// criteria between showings until "Očisti".
#include <QDialog>

class QLineEdit;

namespace Arhiva {

namespace Ui {
class TfrmPretraga;
}
class TDataModule1;

class TfrmPretraga : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmPretraga(TDataModule1* dataModule, QWidget* parent = nullptr);
    ~TfrmPretraga() override;

public slots:
    void actPretragaExecute();
    void actOcistiExecute();
    void actZatvoriExecute();

signals:
    // The filter is set; `opis` describes it (empty: no condition).
    void Pretrazeno(const QString& opis);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void DodajKalendar(QLineEdit* polje);

    Ui::TfrmPretraga* ui;
    TDataModule1* dm;
};

extern TfrmPretraga* frmPretraga;

} // namespace Arhiva
