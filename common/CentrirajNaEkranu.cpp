/*
 * Centres a window's frame, decorations included, on the full geometry of its own screen or else
 * the primary one; with no screen it stays put.
 */
#include "CentrirajNaEkranu.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

void CentrirajNaEkranu(QWidget* window)
{
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->geometry().center());
    window->move(frame.topLeft());
}
