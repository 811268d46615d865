// The localised message dialog: default and cancel buttons, captions, layout arithmetic,
// and the real window's keys.
#include "TestSupport.h"
#include "YUDlgForm.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

// Checks the message dialog helpers in YUDlg and the real TMessageForm windows that
// YUCreateMessageDialog builds. The pure functions (defaultButton, cancelButton, buttonResult,
// computeLayout, mulDiv) are called directly, with button masks where bit i stands for button
// index i. The window tests create a form, queue key clicks with a zero-delay timer so that they
// run inside exec's event loop, and compare the value exec returns. Other tests find child widgets
// by object name ('Yes', 'Message', 'Image') to check captions, order, widths and wrapping. The
// last test installs ScriptedDialogs, so YUMessageDlg and ShowMessage are recorded and answered
// from a script.
class TestYUDlg : public QObject
{
    Q_OBJECT
private slots:
    void choices_data();
    void choices();
    void keysOfTheRealWindow_data();
    void keysOfTheRealWindow();
    void enterPressesTheFocusedButton_data();
    void enterPressesTheFocusedButton();
    void closeBoxReturnsCancel();
    void captionsAndNames();
    void layoutArithmetic();
    void buttonsShareTheWidestCaption();
    void longTextWrapsAndGrows();
    void seamRecordsAndAnswers();
};

void TestYUDlg::choices_data()
{
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("defaultResult");
    QTest::addColumn<int>("cancelResult");
    QTest::newRow("OK") << int(mbOK) << int(mrOk) << int(mrOk);
    QTest::newRow("Yes No") << int(mbYes | mbNo) << int(mrYes) << int(mrNo);
    QTest::newRow("Yes No Cancel") << int(mbYes | mbNo | mbCancel) << int(mrYes) << int(mrCancel);
    // Abort Retry Ignore has a default button (Retry) but no cancel button, so cancelButton is
    // negative and the row expects -1.
    QTest::newRow("Abort Retry Ignore") << int(mbAbort | mbRetry | mbIgnore) << int(mrRetry) << -1;
    // An empty mask has neither a default nor a cancel button.
    QTest::newRow("empty") << 0 << -1 << -1;
    QTest::newRow("OK Cancel") << int(mbOK | mbCancel) << int(mrOk) << int(mrCancel);
}

void TestYUDlg::choices()
{
    QFETCH(int, buttons);
    QFETCH(int, defaultResult);
    QFETCH(int, cancelResult);
    // Both functions return a button index, negative when there is none; buttonResult maps an
    // index to the value exec would return for it.
    const int def = YUDlg::defaultButton(TMsgDlgButtons(buttons));
    const int cancel = YUDlg::cancelButton(TMsgDlgButtons(buttons));
    QCOMPARE(def < 0 ? -1 : YUDlg::buttonResult(def), defaultResult);
    QCOMPARE(cancel < 0 ? -1 : YUDlg::buttonResult(cancel), cancelResult);
}

void TestYUDlg::keysOfTheRealWindow_data()
{
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("result");
    QTest::newRow("OK Enter") << int(mbOK) << int(Qt::Key_Return) << int(mrOk);
    QTest::newRow("OK Esc") << int(mbOK) << int(Qt::Key_Escape) << int(mrOk);
    QTest::newRow("Yes No Enter") << int(mbYes | mbNo) << int(Qt::Key_Return) << int(mrYes);
    QTest::newRow("Yes No Esc") << int(mbYes | mbNo) << int(Qt::Key_Escape) << int(mrNo);
    QTest::newRow("Yes No Cancel Esc")
        << int(mbYes | mbNo | mbCancel) << int(Qt::Key_Escape) << int(mrCancel);
}

void TestYUDlg::keysOfTheRealWindow()
{
    QFETCH(int, buttons);
    QFETCH(int, key);
    QFETCH(int, result);
    std::unique_ptr<TMessageForm> form(
        YUCreateMessageDialog(QStringLiteral("Poruka"), mtConfirmation, TMsgDlgButtons(buttons)));
    // Queued before exec, so the click arrives once the dialog's own loop is running; with the
    // form as context, the timer is dropped if the form is destroyed first.
    QTimer::singleShot(0, form.get(), [&] { QTest::keyClick(form.get(), Qt::Key(key)); });
    QCOMPARE(form->exec(), result);
}

void TestYUDlg::enterPressesTheFocusedButton_data()
{
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("safeDefault");
    QTest::addColumn<int>("tabs");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("focusedFirst");
    QTest::newRow("Yes No: Enter") << int(mbYes | mbNo) << 0 << 0 << int(mrYes) << "Yes";
    QTest::newRow("Yes No: Tab to Ne, Enter") << int(mbYes | mbNo) << 0 << 1 << int(mrNo) << "Yes";
    QTest::newRow("delete question: Enter") << int(mbYes | mbNo) << int(mbNo) << 0 << int(mrNo) << "No";
    QTest::newRow("delete question: Tab to Da, Enter") << int(mbYes | mbNo) << int(mbNo) << 1 << int(mrYes) << "No";
    QTest::newRow("Yes No Cancel, safe Odustani: Enter")
        << int(mbYes | mbNo | mbCancel) << int(mbCancel) << 0 << int(mrCancel) << "Cancel";
    QTest::newRow("Yes No Cancel: Tab to Ne, Enter") << int(mbYes | mbNo | mbCancel) << 0 << 1 << int(mrNo) << "Yes";
    QTest::newRow("OK Cancel: Tab to Odustani, Enter") << int(mbOK | mbCancel) << 0 << 1 << int(mrCancel) << "OK";
}

void TestYUDlg::enterPressesTheFocusedButton()
{
    QFETCH(int, buttons);
    QFETCH(int, safeDefault);
    QFETCH(int, tabs);
    QFETCH(int, result);
    QFETCH(QString, focusedFirst);
    // safeDefault names a button that takes the first focus instead of the usual default; the Yes
    // No row with mbNo therefore starts on 'No', and Enter alone gives mrNo.
    std::unique_ptr<TMessageForm> form(YUCreateMessageDialog(QStringLiteral("Ovim ćete obrisati pacijenta.\rDa li ste sigurni?"),
                                                             mtWarning, TMsgDlgButtons(buttons),
                                                             TMsgDlgButtons(safeDefault)));
    QString seenFirst;
    QString pressed;
    // Keys go where the user's keys go: to the widget with the focus.
    QTimer::singleShot(0, form.get(), [&] {
        QWidget* focused = form->focusWidget();
        // Read before any Tab, so it shows which button the dialog focused on its own.
        seenFirst = focused ? focused->objectName() : QString();
        for (int i = 0; i < tabs; ++i)
            QTest::keyClick(form->focusWidget() ? form->focusWidget() : form.get(), Qt::Key_Tab);
        pressed = form->focusWidget() ? form->focusWidget()->objectName() : QString();
        QTest::keyClick(form->focusWidget() ? form->focusWidget() : form.get(), Qt::Key_Return);
    });
    QCOMPARE(form->exec(), result);
    QCOMPARE(seenFirst, focusedFirst);
    // The lambda finds the first button in the mask whose result is the expected one; for example
    // Yes No with one Tab gives mrNo, so the button Enter was pressed on must be the one named for
    // No.
    QCOMPARE(pressed, YUDlg::buttonName([&] {
                 for (int i = 0; i < kButtonCount; ++i) {
                     if ((buttons & (1 << i)) && YUDlg::buttonResult(i) == result)
                         return i;
                 }
                 return 0;
             }()));
}

void TestYUDlg::closeBoxReturnsCancel()
{
    // Abort/Retry/Ignore has no cancel button: Esc does nothing, the close box gives 2.
    std::unique_ptr<TMessageForm> form(
        YUCreateMessageDialog(QStringLiteral("Poruka"), mtWarning, mbAbort | mbRetry | mbIgnore));
    // Esc must leave the dialog open, because there is no cancel button; close() then takes the
    // close-box path, and exec still returns mrCancel although no button in the mask has that
    // result.
    QTimer::singleShot(0, form.get(), [&] {
        QTest::keyClick(form.get(), Qt::Key_Escape);
        QVERIFY(form->isVisible());
        form->close();
    });
    QCOMPARE(form->exec(), int(mrCancel));
}

void TestYUDlg::captionsAndNames()
{
    struct Case {
        TMsgDlgType kind;
        const char* caption;
        bool icon;
    };
    // mtCustom has no caption of its own, so the display name set here becomes its window title.
    QApplication::setApplicationDisplayName(QStringLiteral("Laboratorija"));
    const Case cases[] = {{mtWarning, "Upozorenje", true},
                          {mtError, "Greška", true},
                          {mtInformation, "Obaveštenje", true},
                          {mtConfirmation, "Pitanje", true},
                          {mtCustom, "Laboratorija", false}};
    for (const Case& c : cases) {
        std::unique_ptr<TMessageForm> form(YUCreateMessageDialog("x", c.kind, mbYes | mbNo));
        QCOMPARE(form->windowTitle(), QString::fromUtf8(c.caption));
        // The custom kind is the only one without an 'Image' label.
        QCOMPARE(form->findChild<QLabel*>("Image") != nullptr, c.icon);
    }
    std::unique_ptr<TMessageForm> form(
        YUCreateMessageDialog("x", mtWarning, 0x7FF & ~mbHelp));
    const char* expected[][2] = {{"Yes", "&Da"},       {"No", "&Ne"},         {"OK", "&U redu"},
                                 {"Cancel", "&Odustani"}, {"Abort", "Pre&kini"}, {"Retry", "Pono&vi"},
                                 {"Ignore", "&Ignoriši"}, {"All", "Uve&k"},   {"NoToAll", "Uvek N&e"},
                                 {"YesToAll", "Uvek D&a"}};
    int lastLeft = -1;
    for (const auto& e : expected) {
        auto* b = form->findChild<QPushButton*>(e[0]);
        QVERIFY2(b, e[0]);
        QCOMPARE(b->text(), QString::fromUtf8(e[1]));
        QVERIFY(b->x() > lastLeft); // laid out in bit order, left to right
        lastLeft = b->x();
    }
}

void TestYUDlg::layoutArithmetic()
{
    // All measured widths are zero, so the minimum width applies to every button.
    std::array<int, kButtonCount> widths{};
    // X = 6, Y = 13: margins 12 and 13, spacing 15 and 16, button 75 x 23, gap 6.
    const YUDlg::Layout l = YUDlg::computeLayout(6, 13, 100, 13, mbYes | mbNo | mbCancel, widths, true);
    QCOMPARE(l.horzMargin, 12);
    QCOMPARE(l.vertMargin, 13);
    QCOMPARE(l.horzSpacing, 15);
    QCOMPARE(l.vertSpacing, 16);
    // 75 = mulDiv(50, 6, 4), the same formula buttonsShareTheWidestCaption uses for the minimum
    // width.
    QCOMPARE(l.buttonWidth, 75);
    QCOMPARE(l.buttonHeight, 23); // 14*13/8 = 22.75 rounds to 23
    QCOMPARE(l.buttonSpacing, 6);
    QCOMPARE(l.blockWidth, 100 + 32 + 15);
    QCOMPARE(l.blockHeight, 32); // a short text still gives the icon's height
    QCOMPARE(l.buttonRowWidth, 3 * 75 + 2 * 6);
    // The button row (3*75 + 2*6 = 237) is wider than the block (147), so it sets the client
    // width: 237 + 2*12 = 261.
    QCOMPARE(l.clientWidth, 3 * 75 + 2 * 6 + 2 * 12);
    // Block 32 + button 23 + spacing 16 + both margins 26 = 97.
    QCOMPARE(l.clientHeight, 32 + 23 + 16 + 2 * 13);
    // The text starts after the margin, the 32-pixel icon and the 15 spacing: 12 + 32 + 15 = 59,
    // which equals blockWidth - 100 + 12.
    QCOMPARE(l.textLeft, 147 - 100 + 12);

    // No buttons: the row is empty but the height keeps the button height and spacing.
    const YUDlg::Layout none = YUDlg::computeLayout(6, 13, 100, 40, 0, widths, false);
    // With the last argument false there is no icon: the width comes from the text (100 + 2*12 =
    // 124), the text starts at the margin, and the height is 40 + 23 + 16 + 26 = 105.
    QCOMPARE(none.buttonRowWidth, 0);
    QCOMPARE(none.clientWidth, 100 + 24);
    QCOMPARE(none.clientHeight, 40 + 23 + 16 + 26);
    QCOMPARE(none.textLeft, 12);

    // A measured caption wider than the minimum widens every button of the row.
    widths[6] = 90;
    // Index 6 is one of the two buttons in this mask; its measured 90 beats the minimum, and the
    // button with a measured 0 gets the same width.
    const YUDlg::Layout wide = YUDlg::computeLayout(6, 13, 10, 13, mbAbort | mbIgnore, widths, true);
    QCOMPARE(wide.buttonWidth, 90);
    QCOMPARE(YUDlg::mulDiv(50, 7, 4), 88); // 87.5 rounds half up
}

void TestYUDlg::buttonsShareTheWidestCaption()
{
    std::unique_ptr<TMessageForm> form(
        YUCreateMessageDialog("x", mtWarning, mbOK | mbNoToAll | mbIgnore));
    const auto buttons = form->findChildren<QPushButton*>();
    QCOMPARE(buttons.size(), 3);
    const QFontMetrics fm(form->font());
    // The average character width, from the advance of the 52 letters divided by 52 with integer
    // division.
    const int x = fm.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 52;
    const int minimum = YUDlg::mulDiv(50, x, 4);
    // The two captions without their '&', plus 8 pixels; every button must get the larger of this
    // and the minimum width.
    const int measured = std::max(fm.horizontalAdvance("Uvek Ne"), fm.horizontalAdvance("Ignoriši")) + 8;
    for (auto* b : buttons)
        QCOMPARE(b->width(), std::max(minimum, measured));
}

void TestYUDlg::longTextWrapsAndGrows()
{
    std::unique_ptr<TMessageForm> shortForm(YUCreateMessageDialog("Kratko", mtWarning, mbOK));
    std::unique_ptr<TMessageForm> lines(YUCreateMessageDialog(
        "Uneta vrednost nije validna!\rMoguće je uneti samo cele brojeve.", mtWarning, mbOK));
    // 400 words, far too many for one line, so the label has to wrap.
    const QString longText = QString("reč ").repeated(400);
    std::unique_ptr<TMessageForm> longForm(YUCreateMessageDialog(longText, mtWarning, mbOK));
    auto* shortLabel = shortForm->findChild<QLabel*>("Message");
    auto* twoLines = lines->findChild<QLabel*>("Message");
    auto* longLabel = longForm->findChild<QLabel*>("Message");
    // The '\r' in the message becomes a line break in the label, which at least doubles its
    // height.
    QVERIFY(twoLines->text().contains('\n'));
    QVERIFY(twoLines->height() >= 2 * shortLabel->height());
    // The wrapped label is kept within half the width of the primary screen, so extra text makes
    // the form taller instead of wider.
    QVERIFY(longLabel->width() <= QGuiApplication::primaryScreen()->geometry().width() / 2);
    QVERIFY(longForm->height() > shortForm->height());
    // Block, then vertical spacing, the button row and the bottom margin (= the top margin).
    auto* ok = shortForm->findChild<QPushButton*>("OK");
    QCOMPARE(ok->y(), std::max(32, shortLabel->height()) + shortLabel->y() +
                          YUDlg::mulDiv(10, QFontMetrics(shortForm->font()).height(), 8));
    QCOMPARE(shortForm->height(), ok->y() + ok->height() + shortLabel->y());
}

void TestYUDlg::seamRecordsAndAnswers()
{
    // While dialogs exists, YUMessageDlg and ShowMessage calls are recorded in shown and answered
    // from its script.
    ScriptedDialogs dialogs;
    dialogs.answer(mrNo);
    QCOMPARE(YUMessageDlg("Pitanje?", mtConfirmation, mbYes | mbNo | mbCancel, 0), int(mrNo));
    // Script exhausted: the dialog's Esc choice.
    QCOMPARE(YUMessageDlg("Opet?", mtConfirmation, mbYes | mbNo | mbCancel, 0), int(mrCancel));
    ShowMessage("Obaveštenje");
    QCOMPARE(dialogs.shown.size(), 3);
    QCOMPARE(dialogs.shown[0].buttons, TMsgDlgButtons(mbYes | mbNo | mbCancel));
    // ShowMessage is recorded as a Plain request, unlike the two Message requests before it.
    QCOMPARE(dialogs.shown[2].type, YUDlg::Request::Plain);
    QCOMPARE(dialogs.texts(), QStringList({"Pitanje?", "Opet?", "Obaveštenje"}));
    // The safe answer of a question that destroys is what Enter gives, and the seam sees it.
    QCOMPARE(YUDlg::buttonResult(YUDlg::defaultButton(YUDlg::Request{YUDlg::Request::Message, "Brisanje?",
                                                                      mtWarning, mbYes | mbNo, mbNo})),
             int(mrNo));
    // safeDefault is the fifth argument, and the seam records it with the request.
    YUMessageDlg("Brisanje?", mtWarning, mbYes | mbNo, 0, mbNo);
    QCOMPARE(dialogs.shown.last().safeDefault, TMsgDlgButtons(mbNo));
}

QTEST_MAIN(TestYUDlg)
#include "test_yudlg.moc"
