#pragma once
// The access code in front of the report template designer.
#include <QDialog>

#include <functional>
#include <memory>

namespace Ui {
class TfrmLogin;
}

class TfrmLogin : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmLogin(QWidget* parent = nullptr);
    ~TfrmLogin() override;

    // Opens the designer on the template at the given path, modally; tests replace it.
    std::function<void(const QString& sablon)> OtvoriDizajner;

public slots:
    void btnUreduClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::TfrmLogin> ui;
};

extern TfrmLogin* frmLogin;
