#include "PadajuceListe.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace {
class EscUListi : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Accepting the override hands the key to the list instead of the window's shortcut.
        if (event->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape
            && watched->isWidgetType()) {
            const QWidget* lista = QApplication::activePopupWidget();
            if (lista && static_cast<QWidget*>(watched)->window() == lista)
                event->accept();
        }
        return QObject::eventFilter(watched, event);
    }
};
} // namespace

void EscZatvaraSamoListu()
{
    static EscUListi* filter = nullptr;
    if (filter || !qApp)
        return;
    filter = new EscUListi(qApp);
    qApp->installEventFilter(filter);
}
