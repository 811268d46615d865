#pragma once
// The search of the day's results (F4, "Traženje"): result headers with their patients by
// identification number, names and a range of birth dates, and the items of the focused
// header. It only reads.
#include "search/UPretragaUpiti.h"

#include <QDialog>
#include <QSqlQueryModel>

#include <memory>

class QAction;
class QLineEdit;
class TfrmPretragaPopUp;
class TRezultatiModel;
namespace Ui {
class TfrmPretraga;
}

// The headers grid: birth dates in the regional short format, "Štampaj" as a check mark.
class TPretragaZaglavljaModel : public QSqlQueryModel
{
    Q_OBJECT
public:
    using QSqlQueryModel::QSqlQueryModel;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};

class TfrmPretraga : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmPretraga(QWidget* parent = nullptr);
    ~TfrmPretraga() override;

    // The criteria of the statement in force: those of the last search that ran.
    const PretragaUpiti::Kriterijumi& KriterijumiNaSnazi() const { return naSnazi; }
    QSqlQueryModel* Zaglavlja() const { return zaglavlja; }
    TRezultatiModel* Stavke() const { return stavke; }
    TfrmPretragaPopUp* PopUp() const { return popUp; }

public slots:
    void actPretragaExecute();
    void actOcistiExecute();
    void actPrethodniExecute();
    void actSledeciExecute();
    void actZatvoriExecute();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void cxGridDBTableView1FocusedRecordChanged();
    // The date of a date field: empty when the field is; false, after the message, when
    // its text is not a valid date.
    bool ProcitajDatum(QLineEdit* polje, std::optional<QDate>& datum);
    bool OtvoriZaglavlja();
    void PodesiKolone();
    void PomeriRed(int korak);

    std::unique_ptr<Ui::TfrmPretraga> ui;
    TPretragaZaglavljaModel* zaglavlja = nullptr;
    TRezultatiModel* stavke = nullptr;
    TfrmPretragaPopUp* popUp = nullptr;
    QLineEdit* popUpPolje = nullptr;
    PretragaUpiti::Kriterijumi naSnazi;
    bool zaglavljaOtvorena = false;
};
