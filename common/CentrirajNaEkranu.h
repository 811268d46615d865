#pragma once
class QWidget;

// Places a window of fixed size in the middle of the screen it belongs to.
void CentrirajNaEkranu(QWidget* window);
