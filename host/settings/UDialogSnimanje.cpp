/*
 * Shows a fixed-size tree of folders and drives only, without files or "." and ".." entries. OK
 * and a double-click accept the dialog and Cancel rejects it, while the caller sets the selection
 * with IzaberiFolder and reads it with IzabraniFolder, which convert between native and Qt path
 * separators.
 */
#include "settings/UDialogSnimanje.h"

#include "ui_UDialogSnimanje.h"

#include <QDir>
#include <QFileSystemModel>

TfrmDialogSnimanje::TfrmDialogSnimanje(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmDialogSnimanje>())
{
    ui->setupUi(this);
    setFixedSize(size());
    folderi = new QFileSystemModel(this);
    folderi->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    folderi->setRootPath(QDir::rootPath());
    ui->dtrFolder->setModel(folderi);
    // Only column 0, the name, stays visible; the model's other columns are hidden.
    for (int c = 1; c < folderi->columnCount(); ++c)
        ui->dtrFolder->hideColumn(c);
    connect(ui->btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->dtrFolder, &QTreeView::doubleClicked, this, &QDialog::accept);
}

TfrmDialogSnimanje::~TfrmDialogSnimanje() = default;

QString TfrmDialogSnimanje::IzabraniFolder() const
{
    const QModelIndex i = ui->dtrFolder->currentIndex();
    return i.isValid() ? QDir::toNativeSeparators(folderi->filePath(i)) : QString();
}

void TfrmDialogSnimanje::IzaberiFolder(const QString& folder)
{
    const QModelIndex i = folderi->index(QDir::fromNativeSeparators(folder));
    // A path the model cannot resolve leaves the current selection unchanged.
    if (!i.isValid())
        return;
    ui->dtrFolder->setCurrentIndex(i);
    ui->dtrFolder->scrollTo(i);
}
