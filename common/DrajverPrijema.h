#pragma once
// The receiver's side of one analyser protocol: what the line's bytes make into messages
// to store, and what the analyser is answered. The receiver stores each message it is given
// before it asks for the answer that tells the analyser it was received. Decoding the
// stored messages is Velmar's (its decoding tells the protocols apart by the message).
#include "AstmE1381.h"
#include "UObradaPrimljenogKoda.h"
#include "ZelvanSettings.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QStringList>

#include <memory>

class TDrajverPrijema
{
public:
    virtual ~TDrajverPrijema() = default;

    // Bytes read from the line at `sadaMs` (a steady clock of the caller): the messages they
    // complete, oldest first, to be stored in that order. Called with no bytes after each
    // answer, for what the driver held back while a message was being stored.
    virtual QByteArrayList Primljeno(const QByteArray& bytes, qint64 sadaMs) = 0;
    // The oldest message handed out is stored: the answer that says so to the analyser.
    virtual QByteArray Sacuvano(qint64 sadaMs) = 0;
    // Bytes to write now besides those answers (acknowledgements of frames, refusals).
    virtual QByteArray ZaSlanje() { return {}; }
    // When the clock must be given to Vreme next (-1: nothing waits), and the clock.
    virtual qint64 Rok() const { return -1; }
    virtual void Vreme(qint64 sadaMs) { Q_UNUSED(sadaMs); }
    // A message for the analyser (an answer to its query, an order): false when the
    // protocol cannot carry one. It goes when the line is free.
    virtual bool Posalji(const QByteArray& poruka, qint64 sadaMs)
    {
        Q_UNUSED(poruka);
        Q_UNUSED(sadaMs);
        return false;
    }
    // Whether the answer waits for the answer delay of VremeOdziva.txt.
    virtual bool KasniOdgovor() const = 0;
    // Bytes thrown away since the last call (noise, an overlong text without its end), and
    // lines for the receiver's log of what the protocol refused or repeated.
    virtual qsizetype UzmiOdbaceno() { return 0; }
    virtual QStringList UzmiZapisnik() { return {}; }

    static std::unique_ptr<TDrajverPrijema> Napravi(ZelvanSettings::Protocol protokol);
};

// The Hitachi 902: text up to the end-of-data code, answered STX ">" end code.
class THitachiPrijem : public TDrajverPrijema
{
public:
    THitachiPrijem();
    QByteArrayList Primljeno(const QByteArray& bytes, qint64 sadaMs) override;
    QByteArray Sacuvano(qint64 sadaMs) override;
    bool KasniOdgovor() const override { return true; }
    qsizetype UzmiOdbaceno() override;
    TObradaPrimljenogKoda& Kod() { return kod; }

private:
    TObradaPrimljenogKoda kod{TObradaPrimljenogKoda::Variant::Zelvan};
    qsizetype odbaceno = 0;
};

// ASTM E1381 frames carrying E1394 records: the receiver is the computer system. A
// message is what comes from its H record through its L record.
class TAstmPrijem : public TDrajverPrijema
{
public:
    explicit TAstmPrijem(AstmE1381::Vremena vremena = {});
    QByteArrayList Primljeno(const QByteArray& bytes, qint64 sadaMs) override;
    QByteArray Sacuvano(qint64 sadaMs) override;
    QByteArray ZaSlanje() override { return veza.UzmiZaSlanje(); }
    qint64 Rok() const override { return veza.Rok(); }
    void Vreme(qint64 sadaMs) override { veza.Vreme(sadaMs); }
    bool Posalji(const QByteArray& poruka, qint64 sadaMs) override
    {
        veza.Posalji(poruka, sadaMs);
        return true;
    }
    // The line has its own timing; a delay would only bring the sender's timeout nearer.
    bool KasniOdgovor() const override { return false; }
    QStringList UzmiZapisnik() override;
    const AstmE1381::Veza& Veza() const { return veza; }

private:
    AstmE1381::Veza veza;
};
