#pragma once
// The day close as the program runs it, for tests without the main window: the transfer's
// question goes through the dialog seam, which the test scripts.
#include "YUDlg.h"
#include "archiving/UDMPrebacivanjeUArhivu.h"

inline TDMPrebacivanjeUArhivu::Ishod prebaciSaPitanjem(TDMPrebacivanjeUArhivu& dm, const PrenosHooks& hooks = {},
                                                       QString* greska = nullptr)
{
    return dm.PrebaciUArhivu(hooks, greska,
                             [](const YUDlg::Request& p) { return YUMessageDlg(p.text, p.kind, p.buttons, 0) == mrYes; });
}
