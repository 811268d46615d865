#pragma once
// cxGrid1DBTableView1CustomDrawCell: flagged rows bold, red ("p", "H") or blue ("L"), aqua
// when selected; critical rows ("HH", "LL") bold purple, yellow when selected, so that they
// stand apart from a plain H or L; every other row black, white when selected. Exact and
// case-sensitive.
#include <QColor>
#include <QStyledItemDelegate>

class TRezultatiDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    struct Izgled {
        bool bold = false;
        QColor boja;
    };
    static Izgled IzgledReda(const QVariant& patVred, bool selected);

    using QStyledItemDelegate::QStyledItemDelegate;
    // Public so that the drawing of a row can be checked without painting it.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};
