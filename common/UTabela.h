#pragma once
// A read-only grid over a list of records, each with its key: the one list model of the
// windows (patients, held headers, channels, ranges, analyses). The columns are given as a
// caption and a function that reads the shown text of a record; the key is the record's
// `kljuc`, or what the given function reads.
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

    TTabela(QList<Kolona> kolone, QObject* parent, std::function<qint64(const T&)> kljuc = nullptr)
        : QAbstractTableModel(parent), kolone(std::move(kolone)), kljucZapisa(std::move(kljuc))
    {
    }

    void Postavi(QList<T> zapisi)
    {
        beginResetModel();
        lista = std::move(zapisi);
        endResetModel();
    }
    const T& Zapis(int red) const { return lista.at(red); }
    const QList<T>& Zapisi() const { return lista; }
    // The row of the record with this key; -1 when it is not in the list.
    int Red(qint64 kljuc) const
    {
        for (int r = 0; r < lista.size(); ++r) {
            if (Kljuc(lista[r]) == kljuc)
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
    qint64 Kljuc(const T& zapis) const
    {
        if constexpr (requires { zapis.kljuc; }) {
            if (!kljucZapisa)
                return zapis.kljuc;
        }
        return kljucZapisa(zapis);
    }

    QList<Kolona> kolone;
    std::function<qint64(const T&)> kljucZapisa;
    QList<T> lista;
};
