#pragma once
// How patient entry and the held-set windows reach the intake (TKontrolerPrijema): its
// two timers and the receiver process. Filled where the windows are connected (main.cpp);
// an empty function does nothing, so a window also works on its own.
#include <functional>

struct TUpravljanjePrijemom {
    std::function<void()> IskljuciTajmere;   // Timer1 and PomTimer off
    std::function<void()> UkljuciTajmere;    // both on again
    std::function<void()> UkljuciTimer1;     // the polling timer on
    std::function<void()> IskljuciTimer1;    // the polling timer off
    std::function<void()> ZaustaviPrijemnik; // Zelvan holds new texts (a pause with a time limit)
    std::function<void()> NastaviPrijemnik;  // and takes them on again

    static void Pozovi(const std::function<void()>& f)
    {
        if (f)
            f();
    }
};
