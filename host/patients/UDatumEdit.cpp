/*
 * Builds the date field and its drop-down calendar: the trailing arrow action and Alt+Down both
 * open a popup calendar under the field, limited to today and set to the typed date when the text
 * parses, otherwise to today. Picking a day writes it back in the program's display form, hides
 * the popup and returns focus to the field.
 */
#include "patients/UDatumEdit.h"

#include "patients/UPacijenti.h"

#include <QAction>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QStyle>

TDatumEdit::TDatumEdit(QWidget* parent) : QLineEdit(parent)
{
    QAction* padajuci = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    padajuci->setObjectName(QStringLiteral("actKalendar"));
    connect(padajuci, &QAction::triggered, this, &TDatumEdit::PrikaziKalendar);

    kalendar = new QCalendarWidget(this);
    kalendar->setObjectName(QStringLiteral("Kalendar"));
    kalendar->setWindowFlags(Qt::Popup);
    kalendar->setGridVisible(true);
    connect(kalendar, &QCalendarWidget::clicked, this, [this](QDate datum) {
        setText(Pacijenti::PrikazDatuma(datum));
        kalendar->hide();
        setFocus();
    });
    // Enter on a day emits activated, which is passed on as clicked, so a keyboard pick writes the
    // text exactly as a mouse click does.
    connect(kalendar, &QCalendarWidget::activated, kalendar, &QCalendarWidget::clicked);
}

void TDatumEdit::PrikaziKalendar()
{
    const QDate danas = QDate::currentDate();
    kalendar->setMaximumDate(danas);
    const auto upisan = Pacijenti::ProcitajDatumRodjenja(text(), danas);
    kalendar->setSelectedDate(upisan ? *upisan : danas);
    kalendar->adjustSize();
    kalendar->move(mapToGlobal(QPoint(0, height())));
    kalendar->show();
    kalendar->setFocus();
}

void TDatumEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Down && event->modifiers() & Qt::AltModifier) {
        PrikaziKalendar();
        return;
    }
    QLineEdit::keyPressEvent(event);
}
