#pragma once
// The drop-down calendar of the search window's two birth-date fields.
#include <QDate>
#include <QWidget>

#include <memory>

namespace Ui {
class TfrmPretragaPopUp;
}

class TfrmPretragaPopUp : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmPretragaPopUp(QWidget* parent = nullptr);
    ~TfrmPretragaPopUp() override;

    // Opens under `ispod` on `datum` (today when invalid); a click on a day, or Enter,
    // gives that day and closes, Esc closes without one.
    void Prikazi(QWidget* ispod, QDate datum);

signals:
    void Izabran(QDate datum);

private:
    std::unique_ptr<Ui::TfrmPretragaPopUp> ui;
};
