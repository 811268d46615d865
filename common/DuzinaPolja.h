#pragma once
// Edit fields limited to their column's length keep whole characters.
class QWidget;

// Every edit field of `prozor` with a length limit: what is typed or pasted past the limit
// is cut at a character boundary (the field's own limit may split a character in two).
void CeliZnakoviUPoljima(QWidget* prozor);
