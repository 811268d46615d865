#pragma once
// A date typed as text in the program's date form, with a calendar that drops down from
// the button at its right end. The text is kept as typed: an impossible date stays
// visible, so the checks can name it and the user can correct it.
#include <QLineEdit>

class QCalendarWidget;

class TDatumEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TDatumEdit(QWidget* parent = nullptr);
    // Opens the calendar under the field (also Alt+Down).
    void PrikaziKalendar();
    QCalendarWidget* Kalendar() const { return kalendar; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QCalendarWidget* kalendar = nullptr;
};
