#pragma once
// A long text in a label of fixed height: as many lines as the label holds, the last one
// cut with "…" when the rest does not fit, the whole text in the tooltip. A message cut in
// the middle of a line by the label's edge reads as if it said less than it does.
#include <QString>

class QFont;
class QLabel;

// The text word-wrapped to `sirina` pixels of `font` on at most `redova` lines (at least
// one), the last line elided when more would follow.
QString SkraceniTekst(const QString& tekst, const QFont& font, int sirina, int redova);

// Shows `tekst` in `oznaka` so, and again whenever the label changes its size.
void PrikaziSkraceno(QLabel* oznaka, const QString& tekst);
