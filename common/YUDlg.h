#pragma once
// The localised message dialog of all three programs, and the plain message box.
// Both go through one seam: the programs install the real windows (YUDlgForm),
// tests install a scripted answerer, so nothing ever blocks on a modal window in a test.
#include <QString>

#include <functional>

enum TMsgDlgType : unsigned char { mtWarning = 0, mtError, mtInformation, mtConfirmation, mtCustom };

// Bit n of the set is the button whose value is n; the bit order is the layout order.
enum TMsgDlgBtn : unsigned short {
    mbYes = 1 << 0,
    mbNo = 1 << 1,
    mbOK = 1 << 2,
    mbCancel = 1 << 3,
    mbAbort = 1 << 4,
    mbRetry = 1 << 5,
    mbIgnore = 1 << 6,
    mbAll = 1 << 7,
    mbNoToAll = 1 << 8,
    mbYesToAll = 1 << 9,
    mbHelp = 1 << 10,
};
using TMsgDlgButtons = unsigned short;
constexpr int kButtonCount = 11;

enum TModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrAll = 8,
    mrNoToAll = 9,
    mrYesToAll = 10,
};

namespace YUDlg {
// Captions and results of the button with bit `index`.
QString buttonName(int index);
QString buttonCaption(int index);
int buttonResult(int index);
QString kindCaption(TMsgDlgType kind); // empty for mtCustom: the application's title serves
// Enter presses the default button, Esc the cancel button; -1 when the set has none.
int defaultButton(TMsgDlgButtons buttons);
int cancelButton(TMsgDlgButtons buttons);

struct Request {
    enum Type { Message, Plain } type = Message;
    QString text;
    TMsgDlgType kind = mtWarning;
    TMsgDlgButtons buttons = mbOK;
    // A question that destroys or overwrites names its safe answer here (mbNo, mbCancel):
    // Enter must not confirm it by habit. 0 keeps the usual default.
    TMsgDlgButtons safeDefault = 0;
};
// The button Enter presses at first in this question: its safe answer when it has one.
int defaultButton(const Request& request);
using Handler = std::function<int(const Request&)>;

// Installs the handler that answers every dialog; an empty handler restores the default,
// which shows nothing, writes the text to standard error and answers as Esc would.
void setHandler(Handler handler);
} // namespace YUDlg

// `safeDefault` (mbNo or mbCancel) for a question that destroys or overwrites something.
int YUMessageDlg(const QString& msg, TMsgDlgType kind, TMsgDlgButtons buttons, int helpCtx,
                 TMsgDlgButtons safeDefault = 0);
// The platform's plain message box: the application's title as caption, one OK button.
void ShowMessage(const QString& msg);
