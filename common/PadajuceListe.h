#pragma once
#include <QString>

class QComboBox;

// Esc in an open drop-down list closes the list only. A window's own Esc key (a shortcut
// that closes the window) would otherwise take the key before the open list sees it.

// Installs, once for the program, the rule above; the windows that have both drop-down
// lists and an Esc key call it when they are built.
void EscZatvaraSamoListu();

// A list whose items are stored as their Serbian words (the sex, the age units): each item
// keeps its word as its data and shows it in the program's language. Calling it again on
// the same list changes nothing.
void PrevediSacuvaneStavke(QComboBox* lista);

// The stored word of the chosen item.
QString SacuvanaStavka(const QComboBox* lista);

// Chooses the item of the stored word `stavka` (none when no item has it).
void IzaberiSacuvanuStavku(QComboBox* lista, const QString& stavka);
