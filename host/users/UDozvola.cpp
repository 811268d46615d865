/*
 * Asks the current session whether an action is refused. On refusal it shows the session's message
 * and returns false.
 */
#include "users/UDozvola.h"

#include "YUDlg.h"
#include "users/USesija.h"

namespace Dozvola {

bool Sme(Korisnici::Radnja radnja)
{
    const std::optional<QString> odbija = TSesija::Trenutna().Odbija(radnja);
    if (!odbija)
        return true;
    YUMessageDlg(*odbija, mtWarning, mbOK, 0);
    return false;
}

} // namespace Dozvola
