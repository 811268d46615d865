#pragma once
// The one way another window holds the intake: it pauses when the object is made and goes
// on when the last pause of the program ends. Pauses are counted, so two windows that hold
// the intake at once do not switch it on under each other; a pause made before the intake
// has started, or one that outlives it, does nothing.
#include <QObject>
#include <QPointer>

// What a pause holds. The intake controller holds for real; tests record.
class TDrzanjePrijema : public QObject
{
    Q_OBJECT
public:
    enum class Obim {
        Prozivanje, // the polling timer only: no new message reaches the decoding worker
        Tajmeri,    // polling and the watchdog
        Prijemnik,  // both timers, and Zelvan holds new texts (a hold with a time limit)
    };
    Q_ENUM(Obim)

    using QObject::QObject;

    // Called by TPauzaPrijema only, one Pusti for each Zadrzi.
    virtual void Zadrzi(Obim obim) = 0;
    virtual void Pusti(Obim obim) = 0;
    // Polling on now, unless a pause or the transfer holds it (a message handed to a
    // worker that has not answered must not wait for the next hold to end).
    virtual void NastaviProzivanje() = 0;
};

class TPauzaPrijema
{
public:
    using Obim = TDrzanjePrijema::Obim;

    // Holds nothing.
    TPauzaPrijema() = default;
    // Holds `prijem` at once; null holds nothing.
    TPauzaPrijema(TDrzanjePrijema* prijem, Obim obim);
    ~TPauzaPrijema();
    TPauzaPrijema(TPauzaPrijema&& druga) noexcept;
    TPauzaPrijema& operator=(TPauzaPrijema&& druga) noexcept;
    TPauzaPrijema(const TPauzaPrijema&) = delete;
    TPauzaPrijema& operator=(const TPauzaPrijema&) = delete;

    // Ends the pause before the object goes; a second call does nothing.
    void Pusti();
    bool Drzi() const { return drzi; }

private:
    QPointer<TDrzanjePrijema> prijem;
    Obim obim = Obim::Tajmeri;
    bool drzi = false;
};
