#pragma once
// The idle lock's clock: any key, click or wheel of the user counts as work; when none came
// for the set number of minutes, Istekla is emitted once, until work is seen again. The
// clock is given, so the tests move time instead of waiting for it.
#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <functional>

class TNeaktivnost : public QObject
{
    Q_OBJECT
public:
    using Sat = std::function<QDateTime()>;

    // `sat` empty: the system clock.
    explicit TNeaktivnost(Sat sat = {}, QObject* parent = nullptr);

    // Another clock from now on (the tests' own).
    void PostaviSat(Sat sat);
    // 0 switches the lock off.
    void PostaviMinute(int minuta);
    int Minuta() const { return m_minuta; }
    // Whether it watches at all: only while somebody is signed in.
    void Pazi(bool pazi);

    // The user did something now.
    void Aktivnost();
    // Emits Istekla when the time has run out; the own timer calls it every few seconds.
    void Proveri();

    // Input anywhere in the program counts: installed on the application.
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void Istekla();

private:
    Sat m_sat;
    QTimer m_provera;
    QDateTime m_poslednja;
    int m_minuta = 0;
    bool m_pazi = false;
    bool m_isteklo = false;
};
