/*
 * Shows a month calendar as a Qt::Popup window under a given widget and reports the chosen day
 * through the Izabran signal.
 */
#include "search/UPretragaPopUp.h"

#include "ui_UPretragaPopUp.h"

#include <QCalendarWidget>

TfrmPretragaPopUp::TfrmPretragaPopUp(QWidget* parent)
    : QWidget(parent, Qt::Popup), ui(std::make_unique<Ui::TfrmPretragaPopUp>())
{
    ui->setupUi(this);
    ui->kalendar->setFirstDayOfWeek(Qt::Monday);
    // Both activation and a click hide the popup before emitting, so it is already closed when a
    // receiver acts on the date.
    connect(ui->kalendar, &QCalendarWidget::activated, this, [this](QDate d) {
        hide();
        emit Izabran(d);
    });
    connect(ui->kalendar, &QCalendarWidget::clicked, this, [this](QDate d) {
        hide();
        emit Izabran(d);
    });
}

TfrmPretragaPopUp::~TfrmPretragaPopUp() = default;

void TfrmPretragaPopUp::Prikazi(QWidget* ispod, QDate datum)
{
    ui->kalendar->setSelectedDate(datum.isValid() ? datum : QDate::currentDate());
    // The popup is a top-level window, so the field's bottom-left corner is mapped to screen
    // coordinates to place it just under the field.
    move(ispod->mapToGlobal(QPoint(0, ispod->height())));
    show();
    ui->kalendar->setFocus();
}
