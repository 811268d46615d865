/*
 * Hooks each length-limited edit field of a window so that its text is cut back to whole
 * characters whenever it changes.
 */
#include "DuzinaPolja.h"

#include "DuzinaTeksta.h"

#include <QLineEdit>

void CeliZnakoviUPoljima(QWidget* prozor)
{
    for (QLineEdit* polje : prozor->findChildren<QLineEdit*>()) {
        // 32767 is QLineEdit's default maxLength, so fields at or above it count as unlimited and
        // are left alone.
        if (polje->maxLength() >= 32767)
            continue;
        QObject::connect(polje, &QLineEdit::textChanged, polje, [polje](const QString& tekst) {
            const QString celo = DuzinaTeksta::skrati(tekst, polje->maxLength());
            // This return also ends the second textChanged that setText raises, since the cut text
            // comes back unchanged.
            if (celo == tekst)
                return;
            const int kursor = polje->cursorPosition();
            polje->setText(celo);
            polje->setCursorPosition(qMin<int>(kursor, celo.size()));
        });
    }
}
