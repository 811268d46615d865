#pragma once
// The folder selection of the communication settings ("..." beside "Putanja: ").
#include <QDialog>

#include <memory>

class QFileSystemModel;
namespace Ui {
class TfrmDialogSnimanje;
}

class TfrmDialogSnimanje : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmDialogSnimanje(QWidget* parent = nullptr);
    ~TfrmDialogSnimanje() override;

    // The folder selected in dtrFolder; empty when none is.
    QString IzabraniFolder() const;
    // Opens the tree at `folder` and selects it (the path already in the field).
    void IzaberiFolder(const QString& folder);

private:
    std::unique_ptr<Ui::TfrmDialogSnimanje> ui;
    QFileSystemModel* folderi = nullptr;
};
