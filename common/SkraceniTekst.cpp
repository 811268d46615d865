/*
 * Word-wraps a text to fit a label's width and as many lines as its height holds, and elides the
 * last line. The full text is kept in a dynamic property on the label, so an event filter can lay
 * it out again on every resize. PrikaziSkraceno stores the text and installs the filter once;
 * prikazi then measures the label and calls SkraceniTekst.
 */
#include "SkraceniTekst.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QStringList>
#include <QTextLayout>

#include <algorithm>

namespace {
// Whether this property is set also tells PrikaziSkraceno that the resize filter is already
// installed.
const char kPunTekst[] = "skraceniTekstPun";

void prikazi(QLabel* oznaka)
{
    const QString tekst = oznaka->property(kPunTekst).toString();
    const QMargins m = oznaka->contentsMargins();
    const int sirina = std::max(1, oznaka->width() - m.left() - m.right() - 2 * oznaka->margin());
    const int visina = oznaka->height() - m.top() - m.bottom() - 2 * oznaka->margin();
    // Lines that fit: for example, 50 px of height with a 16 px line spacing gives 3; a height
    // below one line still gives 1.
    const int redova = std::max(1, visina / std::max(1, QFontMetrics(oznaka->font()).lineSpacing()));
    oznaka->setText(SkraceniTekst(tekst, oznaka->font(), sirina, redova));
}

// Lays the text out again when the label is resized.
class PratiVelicinu : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Resize)
            prikazi(static_cast<QLabel*>(o));
        // Returns false so the resize still reaches the label itself.
        return false;
    }
};
} // namespace

QString SkraceniTekst(const QString& tekst, const QFont& font, int sirina, int redova)
{
    redova = std::max(1, redova);
    QTextLayout layout(tekst, font);
    QTextOption opcije;
    opcije.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(opcije);
    QStringList linije;
    layout.beginLayout();
    for (QTextLine linija = layout.createLine(); linija.isValid(); linija = layout.createLine()) {
        linija.setLineWidth(sirina);
        if (linije.size() == redova - 1) {
            // The last line that shows takes the rest, cut where it stops fitting.
            linije << QFontMetrics(font).elidedText(tekst.mid(linija.textStart()).simplified(), Qt::ElideRight, sirina);
            break;
        }
        // Each shown line is the slice the layout gave it, with the blanks at the wrap trimmed.
        linije << tekst.mid(linija.textStart(), linija.textLength()).trimmed();
    }
    layout.endLayout();
    return linije.join(QLatin1Char('\n'));
}

void PrikaziSkraceno(QLabel* oznaka, const QString& tekst)
{
    if (!oznaka->property(kPunTekst).isValid())
        oznaka->installEventFilter(new PratiVelicinu(oznaka));
    oznaka->setProperty(kPunTekst, tekst);
    oznaka->setToolTip(tekst);
    prikazi(oznaka);
}
