#pragma once
// The dialog window behind YUMessageDlg, and its layout arithmetic.
#include "YUDlg.h"

#include <QDialog>
#include <array>

class QFontMetrics;

class TMessageForm : public QDialog
{
    Q_OBJECT
public:
    explicit TMessageForm(QWidget* owner = nullptr);
    int helpContext = 0;

public slots:
    void HelpButtonClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
};

namespace YUDlg {
// Windows' MulDiv: a*b/c rounded to the nearest integer.
int mulDiv(int a, int b, int c);

struct Layout {
    int horzMargin = 0, vertMargin = 0, horzSpacing = 0, vertSpacing = 0;
    int buttonWidth = 0, buttonHeight = 0, buttonSpacing = 0;
    int blockWidth = 0, blockHeight = 0, buttonRowWidth = 0;
    int clientWidth = 0, clientHeight = 0;
    int textLeft = 0;
};
// X, Y: dialog units of the font; textW/H: the measured message; buttonWidths: the
// per-button measured widths (0 = not measured); n: shown buttons; icon: kinds 0 to 3.
Layout computeLayout(int x, int y, int textW, int textH, TMsgDlgButtons buttons,
                     const std::array<int, kButtonCount>& buttonWidths, bool icon);
// The process-wide measured button widths, filled on first use of each button.
std::array<int, kButtonCount>& buttonWidths();

// Routes YUMessageDlg and ShowMessage to real modal windows (program start-up).
void installWidgetDialogs();
// Program start-up: real windows, unless the test hook LABHOST_AUTO_DIALOGS is set (it may
// be empty). Then no dialog window is shown: every dialog is written to standard error as
// one line
//   DIALOG kind=<kind> buttons=<b1,b2,...> answer=<button> text=<text>
// (kind Warning, Error, Information, Confirmation, Custom or Plain; in the text a carriage
// return is written \r, a line feed \n and a backslash \\) and answered at once. A dialog
// with more than one button takes the next answer of the variable's comma-separated list
// (button names Yes, No, OK, Cancel, ... or their results 6, 7, 1, 2, ...); when the list is
// used up, or names a button the dialog does not have, it gets the answer of Enter (its
// default button). Dialogs with only OK take no answer from the list. End-to-end tests run
// the programs offscreen with it.
void installDialogsFromEnvironment();
} // namespace YUDlg

// `safeDefault`: as YUMessageDlg's; the default button also has the focus when the form shows.
TMessageForm* YUCreateMessageDialog(const QString& msg, TMsgDlgType kind, TMsgDlgButtons buttons,
                                   TMsgDlgButtons safeDefault = 0);
