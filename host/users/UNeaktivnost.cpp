/*
 * Keeps the time of the last key press, mouse click or wheel event seen by its application-wide
 * filter. A five-second timer compares that time with the clock. Once the set minutes have passed,
 * Istekla is emitted a single time, until Aktivnost clears the expired flag. Aktivnost runs on new
 * input, PostaviSat, PostaviMinute or Pazi.
 */
#include "users/UNeaktivnost.h"

#include <QCoreApplication>
#include <QEvent>

namespace {
// Fine enough for a lock set in minutes, and cheap.
constexpr int kProveraMs = 5000;
} // namespace

TNeaktivnost::TNeaktivnost(Sat sat, QObject* parent)
    : QObject(parent)
    , m_sat(sat ? std::move(sat) : Sat([] { return QDateTime::currentDateTimeUtc(); }))
{
    m_provera.setInterval(kProveraMs);
    connect(&m_provera, &QTimer::timeout, this, &TNeaktivnost::Proveri);
    m_poslednja = m_sat();
    // Without an application object no filter is installed, and only direct calls to Aktivnost
    // count as work.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
}

void TNeaktivnost::PostaviSat(Sat sat)
{
    if (sat)
        m_sat = std::move(sat);
    Aktivnost();
}

void TNeaktivnost::PostaviMinute(int minuta)
{
    m_minuta = qMax(0, minuta);
    // Pazi is reapplied, so the timer starts or stops for the new minutes and the idle time counts
    // from now.
    Pazi(m_pazi);
}

void TNeaktivnost::Pazi(bool pazi)
{
    m_pazi = pazi;
    Aktivnost();
    if (m_pazi && m_minuta > 0)
        m_provera.start();
    else
        m_provera.stop();
}

void TNeaktivnost::Aktivnost()
{
    m_poslednja = m_sat();
    m_isteklo = false;
}

void TNeaktivnost::Proveri()
{
    if (!m_pazi || m_minuta <= 0 || m_isteklo)
        return;
    // With 5 minutes the limit is 300 seconds: 299 seconds of idleness does nothing, and 300
    // emits.
    if (m_poslednja.secsTo(m_sat()) < qint64(m_minuta) * 60)
        return;
    m_isteklo = true;
    emit Istekla();
}

bool TNeaktivnost::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
        Aktivnost();
        break;
    default:
        break;
    }
    // The event is only observed, never consumed, so the input still reaches its target.
    return QObject::eventFilter(watched, event);
}
