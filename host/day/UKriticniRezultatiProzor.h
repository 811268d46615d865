#pragma once
// The main window's band of critical results: the oldest one that waits, how many more
// wait, and the fields of its acknowledgement. It stays until every one is acknowledged,
// and announces the waiting ones again at an interval; it never blocks the window.
#include "day/UKriticniRezultati.h"

#include <QFrame>

#include <memory>

namespace Ui {
class TfrmKriticniRezultati;
}
class QTimer;

class TfrmKriticniRezultati : public QFrame
{
    Q_OBJECT
public:
    // `sat` gives the time of the announcements and acknowledgements (the wall clock when empty).
    explicit TfrmKriticniRezultati(QWidget* parent = nullptr, std::function<QDateTime()> sat = {});
    ~TfrmKriticniRezultati() override;

    // How often the waiting list is read, and how often it is announced again.
    static constexpr int kIntervalMs = 2000;
    static constexpr qint64 kPonovoMs = 3 * 60 * 1000;

    // Reads the waiting list; shows the band while any waits.
    void Osvezi();
    // Records the acknowledgement of the result shown; a message names what is missing.
    bool btnPotvrdiClick();
    QString Tekst() const;
    const QList<Kriticni::Rezultat>& Cekaju() const { return cekaju; }
    int BrojNajava() const { return brojNajava; }

signals:
    // A critical result waits: at once when one joins the list, then every kPonovoMs.
    void Najava(int broj);

private:
    void Najavi(int broj);

    std::unique_ptr<Ui::TfrmKriticniRezultati> ui;
    std::function<QDateTime()> sat;
    Kriticni::Najava* najava = nullptr;
    QTimer* tajmer = nullptr;
    QList<Kriticni::Rezultat> cekaju;
    bool neuspeloCitanje = false;
    int brojNajava = 0;
};
