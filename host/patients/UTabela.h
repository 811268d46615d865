#pragma once
// A read-only grid over a list of records that carry their key (`kljuc`): the patients of
// the entry window and the held headers of the held-set windows. The columns are given as
// a caption and a function that reads the shown text of a record.
#include <QAbstractTableModel>
#include <QList>
#include <QString>

#include <functional>
#include <utility>

template <typename T>
class TTabela : public QAbstractTableModel
{
public:
    struct Kolona {
        QString naslov;
        std::function<QVariant(const T&)> tekst;
    };

    TTabela(QList<Kolona> kolone, QObject* parent) : QAbstractTableModel(parent), kolone(std::move(kolone)) {}

    void Postavi(QList<T> zapisi)
    {
        beginResetModel();
        lista = std::move(zapisi);
        endResetModel();
    }
    const T& Zapis(int red) const { return lista.at(red); }
    // The row of the record with this key; -1 when it is not in the list.
    int Red(qint64 kljuc) const
    {
        for (int r = 0; r < lista.size(); ++r) {
            if (lista[r].kljuc == kljuc)
                return r;
        }
        return -1;
    }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(lista.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(kolone.size()); }
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override
    {
        if (role != Qt::DisplayRole || !index.isValid() || index.row() >= lista.size() ||
            index.column() >= kolone.size())
            return {};
        return kolone[index.column()].tekst(lista[index.row()]);
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < kolone.size())
            return kolone[section].naslov;
        return QAbstractTableModel::headerData(section, orientation, role);
    }

private:
    QList<Kolona> kolone;
    QList<T> lista;
};
