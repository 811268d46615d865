#pragma once
// The day close as the program runs it, for tests without the main window: the transfer
// stops at its question, the question goes through the dialog seam (which the test
// scripts), and on Yes the transfer is run again with the answer given.
#include "YUDlg.h"
#include "archiving/UDMPrebacivanjeUArhivu.h"
#include "PrenosSaPitanjem.h"

inline TDMPrebacivanjeUArhivu::Ishod prebaciSaPitanjem(TDMPrebacivanjeUArhivu& dm, const PrenosHooks& hooks = {},
                                                       QString* greska = nullptr)
{
    using Ishod = TDMPrebacivanjeUArhivu::Ishod;
    using Potvrda = TDMPrebacivanjeUArhivu::Potvrda;
    const Ishod ishod = dm.PrebaciUArhivu(hooks, greska, Potvrda::Vrati);
    if (ishod != Ishod::TrebaPotvrda)
        return ishod;
    const YUDlg::Request p = TDMPrebacivanjeUArhivu::PitanjeBezPacijenta();
    if (YUMessageDlg(p.text, p.kind, p.buttons, 0) != mrYes)
        return Ishod::Odbijeno;
    return dm.PrebaciUArhivu(hooks, greska, Potvrda::Data);
}
