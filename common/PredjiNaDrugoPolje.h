#pragma once
// Enter in an edit field moves to the next field, as in all of the laboratory's windows.
class QWidget;

// From now on Enter (either key) in `polje` moves the focus to the next field of its window
// and is not passed on to the field.
void PredjiNaDrugoPolje(QWidget* polje);
