/*
 * Chooses the weight and text colour of a results row from its flag, and marks the delta cell with
 * an orange background. initStyleOption asks IzgledReda for the row's look using the model's flag
 * role and the selection state.
 */
#include "day/URezultatiDelegate.h"

#include "day/UModeliDana.h"
#include "evaluation/UDeltaProvera.h"

TRezultatiDelegate::Izgled TRezultatiDelegate::IzgledReda(const QVariant& patVred, bool selected)
{
    // Function-local statics, built once on first use.
    static const QColor red(255, 0, 0), blue(0, 0, 255), aqua(0, 255, 255), purple(150, 0, 170), yellow(255, 255, 0);
    const QString v = patVred.toString();
    if (v == QLatin1String("HH") || v == QLatin1String("LL"))
        return {true, selected ? yellow : purple};
    if (v == QLatin1String("p") || v == QLatin1String("H"))
        return {true, selected ? aqua : red};
    if (v == QLatin1String("L"))
        return {true, selected ? aqua : blue};
    return {false, selected ? QColor(Qt::white) : QColor(Qt::black)};
}

// The base options are filled first, and the row's look then overrides them.
void TRezultatiDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const Izgled izgled = IzgledReda(index.data(TRezultatiModel::PatVredRole),
                                     option->state.testFlag(QStyle::State_Selected));
    if (izgled.bold)
        option->font.setBold(true);
    option->palette.setColor(QPalette::Text, izgled.boja);
    // HighlightedText gets the same colour, so a selected row shows the selection variant (aqua,
    // yellow or white) instead of the style's default.
    option->palette.setColor(QPalette::HighlightedText, izgled.boja);
    // The delta mark stands out in its own cell, whatever the row's flag.
    const auto* model = qobject_cast<const TRezultatiModel*>(index.model());
    // If the model is not a TRezultatiModel (for example a proxy in front of it), the cast gives
    // null and the delta highlight is skipped.
    if (model && index.column() == model->Indeks(TRezultatiModel::Kolona::Delta) &&
        index.data().toString() == Delta::Oznaka()) {
        option->font.setBold(true);
        option->backgroundBrush = QColor(255, 190, 60);
    }
}
