/*
 * Two helpers for drop-down lists. The first is an application-wide event filter that lets Esc
 * close an open popup list instead of firing the window's shortcut. The second is a set of
 * functions that keep a stored Serbian word as an item's data while the item shows its
 * translation. SacuvanaStavka and IzaberiSacuvanuStavku fall back to the shown text for items
 * PrevediSacuvaneStavke never tagged.
 */
#include "PadajuceListe.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QWidget>

namespace {
// The stored words that a list shows translated.
const char* const kSacuvaneReci[] = {
    QT_TRANSLATE_NOOP("PadajuceListe", "muški"),   QT_TRANSLATE_NOOP("PadajuceListe", "ženski"),
    QT_TRANSLATE_NOOP("PadajuceListe", "dana"),    QT_TRANSLATE_NOOP("PadajuceListe", "nedelja"),
    QT_TRANSLATE_NOOP("PadajuceListe", "meseci"),  QT_TRANSLATE_NOOP("PadajuceListe", "godina")};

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
            // Only a key aimed at a widget inside the active popup is claimed; Esc anywhere else
            // reaches the shortcuts as usual.
            if (lista && static_cast<QWidget*>(watched)->window() == lista)
                event->accept();
        }
        // The event is never consumed here; accepting the override only lets the key press go on
        // to the list.
        return QObject::eventFilter(watched, event);
    }
};
} // namespace

void EscZatvaraSamoListu()
{
    // The static pointer makes repeated calls install a single filter; without a running
    // application nothing is installed, and a later call can still do it.
    static EscUListi* filter = nullptr;
    if (filter || !qApp)
        return;
    // Parented to qApp, the filter lives as long as the application.
    filter = new EscUListi(qApp);
    qApp->installEventFilter(filter);
}

void PrevediSacuvaneStavke(QComboBox* lista)
{
    for (int i = 0; i < lista->count(); ++i) {
        // An item that already has data was handled by an earlier call, which makes a second call
        // harmless; items added later are still handled.
        if (lista->itemData(i).isValid())
            continue;
        const QString rec = lista->itemText(i);
        lista->setItemData(i, rec);
        for (const char* r : kSacuvaneReci)
            if (rec == QString::fromUtf8(r))
                lista->setItemText(i, QCoreApplication::translate("PadajuceListe", r));
    }
}

QString SacuvanaStavka(const QComboBox* lista)
{
    const QVariant rec = lista->currentData();
    return rec.isValid() ? rec.toString() : lista->currentText();
}

void IzaberiSacuvanuStavku(QComboBox* lista, const QString& stavka)
{
    const int i = lista->findData(stavka);
    // Data is searched first and then the shown text; when neither matches, index -1 leaves no
    // item chosen.
    lista->setCurrentIndex(i >= 0 ? i : lista->findText(stavka, Qt::MatchExactly));
}
