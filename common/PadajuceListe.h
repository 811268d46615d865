#pragma once
// Esc in an open drop-down list closes the list only. A window's own Esc key (a shortcut
// that closes the window) would otherwise take the key before the open list sees it.

// Installs, once for the program, the rule above; the windows that have both drop-down
// lists and an Esc key call it when they are built.
void EscZatvaraSamoListu();
