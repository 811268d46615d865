/*
 * Installs on a field an event filter that swallows Return and Enter and moves the focus along the
 * window's Tab chain instead.
 */
#include "PredjiNaDrugoPolje.h"

#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

namespace {
class TEnterFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) && watched->isWidgetType()) {
                QWidget* polje = static_cast<QWidget*>(watched);
                if (QWidget* sledece = polje->nextInFocusChain()) {
                    // The next widget that takes the focus by Tab.
                    while (sledece != polje && !(sledece->focusPolicy() & Qt::TabFocus && sledece->isVisible() &&
                                                 sledece->isEnabled()))
                        sledece = sledece->nextInFocusChain();
                    sledece->setFocus(Qt::TabFocusReason);
                }
                // The key is consumed even when the field has no next widget.
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};
} // namespace

void PredjiNaDrugoPolje(QWidget* polje)
{
    // The filter is a child of the field, so it is deleted together with the field.
    polje->installEventFilter(new TEnterFilter(polje));
}
