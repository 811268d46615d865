#pragma once
// The day close as the program runs it, for tests without the main window: the transfer's
// question goes through the dialog seam, which the test scripts.
#include "YUDlg.h"
#include "archiving/UDMPrebacivanjeUArhivu.h"

// `greska`, when given, gets the failure's text (empty after a transfer without one), for the
// tests that read it.
inline TDMPrebacivanjeUArhivu::Rezultat prebaciSaPitanjem(TDMPrebacivanjeUArhivu& dm, const PrenosHooks& hooks = {},
                                                          QString* greska = nullptr)
{
    TDMPrebacivanjeUArhivu::Rezultat r = dm.PrebaciUArhivu(
        hooks, [](const YUDlg::Request& p) { return YUMessageDlg(p.text, p.kind, p.buttons, 0) == mrYes; });
    if (greska)
        *greska = r.greska ? r.greska->message() : QString();
    return r;
}

// ZavrsiPrekinutiPrenos with its failure's text in `greska`.
inline bool zavrsiPrekinuti(TDMPrebacivanjeUArhivu& dm, QString& greska)
{
    const TDMPrebacivanjeUArhivu::Zavrseno z = dm.ZavrsiPrekinutiPrenos();
    greska = z.greska ? z.greska->message() : QString();
    return bool(z);
}
