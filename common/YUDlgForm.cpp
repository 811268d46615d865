/*
 * Builds the modal message window and installs the handlers that answer dialogs.
 * YUCreateMessageDialog measures the font's average character width and its height, and measures
 * each button caption once into the process-wide width cache. It then lets computeLayout place the
 * text, the optional icon and a centred button row. It stores the default and cancel button
 * indices as properties that keyPressEvent reads back. installDialogsFromEnvironment chooses
 * between these real windows and a scripted answerer that logs each dialog to standard error and
 * answers from a comma-separated list.
 */
#include "YUDlgForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMutex>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QWhatsThis>

#include <cstdio>

namespace {
QString displayText(QString text)
{
    // CR LF pairs are replaced first, so a Windows line end becomes one line feed, not two.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

QSize screenSize()
{
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        return screen->geometry().size();
    // Fallback size when there is no primary screen.
    return {1024, 768};
}

QPushButton* buttonByResult(QDialog* dlg, int index)
{
    if (index < 0)
        return nullptr;
    // Buttons are found by the object name YUCreateMessageDialog gives them; a negative index
    // means the set has no such button.
    return dlg->findChild<QPushButton*>(YUDlg::buttonName(index));
}
} // namespace

TMessageForm::TMessageForm(QWidget* owner) : QDialog(owner)
{
    setFont(QApplication::font("QMessageBox"));
}

void TMessageForm::HelpButtonClick()
{
    QWhatsThis::showText(QCursor::pos(), tr("Pomoć %1").arg(helpContext), this);
}

void TMessageForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // Esc presses the cancel button; without one it does nothing.
        const int cancel = property("cancelButton").toInt();
        if (QPushButton* button = buttonByResult(this, cancel))
            button->click();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter presses the button the user sees focused (he may have moved to "Ne"), the
        // default one only when no button has the focus.
        auto* button = qobject_cast<QPushButton*>(focusWidget());
        if (!button)
            button = buttonByResult(this, property("defaultButton").toInt());
        if (button)
            button->click();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TMessageForm::closeEvent(QCloseEvent* event)
{
    // Closing from the title bar makes exec return mrCancel.
    setResult(mrCancel);
    QDialog::closeEvent(event);
}

void TMessageForm::reject()
{
    // Without this override a reject would end exec with QDialog's 0, which is mrNone, instead of
    // mrCancel.
    done(mrCancel);
}

int YUDlg::mulDiv(int a, int b, int c)
{
    // The product is taken in 64 bits so a*b cannot overflow int, and half of c is added or
    // subtracted to round halves away from zero. mulDiv(10, 7, 4) = (70 + 2) / 4 = 18, from 17.5.
    const long long p = static_cast<long long>(a) * b;
    const long long q = p >= 0 ? (p + c / 2) / c : (p - c / 2) / c;
    return static_cast<int>(q);
}

std::array<int, kButtonCount>& YUDlg::buttonWidths()
{
    // Zero means not measured yet; the values are shared by every form and last for the whole
    // process.
    static std::array<int, kButtonCount> widths{};
    return widths;
}

YUDlg::Layout YUDlg::computeLayout(int x, int y, int textW, int textH, TMsgDlgButtons buttons,
                                   const std::array<int, kButtonCount>& widths, bool icon)
{
    Layout l;
    // Values are in dialog units: horizontal ones are quarters of x, vertical ones eighths of y.
    // With x = 7 and y = 16 the margins are 14 and 16, and the smallest button is 88 by 28.
    l.horzMargin = mulDiv(8, x, 4);
    l.vertMargin = mulDiv(8, y, 8);
    l.horzSpacing = mulDiv(10, x, 4);
    l.vertSpacing = mulDiv(10, y, 8);
    l.buttonWidth = mulDiv(50, x, 4);
    l.buttonHeight = mulDiv(14, y, 8);
    l.buttonSpacing = mulDiv(4, x, 4);
    int shown = 0;
    for (int i = 0; i < kButtonCount; ++i) {
        if (!(buttons & (1 << i)))
            continue;
        ++shown;
        // Every button of the row takes the widest measured caption, so all buttons are the same
        // width.
        l.buttonWidth = std::max(l.buttonWidth, widths[i]);
    }
    // The icon is a 32-pixel square followed by horzSpacing, left of the text.
    l.blockWidth = icon ? textW + 32 + l.horzSpacing : textW;
    l.blockHeight = icon ? std::max(textH, 32) : textH;
    // Three buttons of width 88 with spacing 7 make a row of 3*88 + 2*7 = 278.
    l.buttonRowWidth = shown == 0 ? 0 : shown * l.buttonWidth + (shown - 1) * l.buttonSpacing;
    l.clientWidth = std::max(l.blockWidth, l.buttonRowWidth) + 2 * l.horzMargin;
    l.clientHeight = l.blockHeight + l.buttonHeight + l.vertSpacing + 2 * l.vertMargin;
    // blockWidth - textW is 32 + horzSpacing with an icon and 0 without, so the text starts after
    // the icon or at the margin.
    l.textLeft = l.blockWidth - textW + l.horzMargin;
    return l;
}

TMessageForm* YUCreateMessageDialog(const QString& msg, TMsgDlgType kind, TMsgDlgButtons buttons,
                                   TMsgDlgButtons safeDefault)
{
    auto* form = new TMessageForm();
    form->setLayoutDirection(QApplication::layoutDirection());
    form->setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    const QFontMetrics fm(form->font());
    const QString sample = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // Average width over the 52 letters, truncated by integer division.
    const int x = fm.horizontalAdvance(sample) / 52;
    const int y = fm.height();

    auto& widths = YUDlg::buttonWidths();
    for (int i = 0; i < kButtonCount; ++i) {
        // Only buttons in this set that are not measured yet get measured. Eight pixels pad the
        // caption, measured without its & mnemonic markers.
        if ((buttons & (1 << i)) && widths[i] == 0) {
            QString plain = YUDlg::buttonCaption(i);
            plain.remove(QLatin1Char('&'));
            widths[i] = fm.horizontalAdvance(plain) + 8;
        }
    }

    const QString text = displayText(msg);
    const QSize screen = screenSize();
    const QRect textRect =
        fm.boundingRect(QRect(0, 0, screen.width() / 2, 0),
                        Qt::TextWordWrap | Qt::TextExpandTabs | Qt::AlignLeft, text);
    const bool icon = kind != mtCustom;
    const YUDlg::Layout l = YUDlg::computeLayout(x, y, textRect.width(), textRect.height(),
                                                 buttons, widths, icon);

    form->setFixedSize(l.clientWidth, l.clientHeight);
    // Centred on the full screen geometry.
    form->move(screen.width() / 2 - l.clientWidth / 2, screen.height() / 2 - l.clientHeight / 2);
    form->setWindowTitle(icon ? YUDlg::kindCaption(kind) : QApplication::applicationDisplayName());

    if (icon) {
        // Indexed by kind; icon is true only for kinds 0 to 3, so the index stays within the four
        // entries.
        static const QStyle::StandardPixmap pixmaps[] = {
            QStyle::SP_MessageBoxWarning, QStyle::SP_MessageBoxCritical,
            QStyle::SP_MessageBoxInformation, QStyle::SP_MessageBoxQuestion};
        auto* image = new QLabel(form);
        image->setObjectName(QStringLiteral("Image"));
        image->setGeometry(l.horzMargin, l.vertMargin, 32, 32);
        image->setPixmap(form->style()->standardIcon(pixmaps[kind]).pixmap(32, 32));
    }

    auto* label = new QLabel(text, form);
    label->setObjectName(QStringLiteral("Message"));
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    int left = l.textLeft;
    // In right-to-left layout the text's x position is mirrored across the client width.
    if (form->layoutDirection() == Qt::RightToLeft)
        left = l.clientWidth - left - textRect.width();
    label->setGeometry(left, l.vertMargin, textRect.width(), textRect.height());

    const int def = YUDlg::defaultButton(YUDlg::Request{YUDlg::Request::Message, msg, kind, buttons, safeDefault});
    const int cancel = YUDlg::cancelButton(buttons);
    form->setProperty("cancelButton", cancel);
    form->setProperty("defaultButton", def);
    int bx = (l.clientWidth - l.buttonRowWidth) / 2;
    // The buttons start below the taller of text and icon.
    const int by = l.blockHeight + l.vertMargin + l.vertSpacing;
    for (int i = 0; i < kButtonCount; ++i) {
        if (!(buttons & (1 << i)))
            continue;
        auto* button = new QPushButton(YUDlg::buttonCaption(i), form);
        button->setObjectName(YUDlg::buttonName(i));
        button->setGeometry(bx, by, l.buttonWidth, l.buttonHeight);
        // Auto-default is off so that moving the focus does not change the default; keyPressEvent
        // handles Enter itself.
        button->setAutoDefault(false);
        button->setDefault(i == def);
        if (i == def)
            button->setFocus();
        // Index 10 is Help: it shows a help text and does not close the dialog.
        if (i == 10) {
            QObject::connect(button, &QPushButton::clicked, form, &TMessageForm::HelpButtonClick);
        } else {
            const int result = YUDlg::buttonResult(i);
            // done(result) makes exec return this button's modal result.
            QObject::connect(button, &QPushButton::clicked, form,
                             [form, result] { form->done(result); });
        }
        bx += l.buttonWidth + l.buttonSpacing;
    }
    return form;
}

void YUDlg::installWidgetDialogs()
{
    setHandler([](const Request& r) -> int {
        if (r.type == Request::Plain) {
            QMessageBox box(QMessageBox::NoIcon, QApplication::applicationDisplayName(),
                            displayText(r.text), QMessageBox::Ok);
            box.exec();
            return mrOk;
        }
        TMessageForm* form = YUCreateMessageDialog(r.text, r.kind, r.buttons, r.safeDefault);
        int result = mrCancel;
        // The form is deleted on both paths, and an exception from exec still propagates.
        try {
            result = form->exec();
        } catch (...) {
            delete form;
            throw;
        }
        delete form;
        return result;
    });
}

namespace {
QString kindName(const YUDlg::Request& r)
{
    if (r.type == YUDlg::Request::Plain)
        return QStringLiteral("Plain");
    switch (r.kind) {
    case mtWarning: return QStringLiteral("Warning");
    case mtError: return QStringLiteral("Error");
    case mtInformation: return QStringLiteral("Information");
    case mtConfirmation: return QStringLiteral("Confirmation");
    case mtCustom: break;
    }
    return QStringLiteral("Custom");
}

void installAutoAnswers(const QString& answers)
{
    struct State {
        QMutex mutex;
        QStringList answers;
    };
    static State state;
    // The list is parsed once per install. The static state outlives the handler, which captures
    // nothing and reaches it directly.
    state.answers = answers.split(QLatin1Char(','), Qt::SkipEmptyParts);
    YUDlg::setHandler([](const YUDlg::Request& r) {
        QMutexLocker lock(&state.mutex);
        QStringList names;
        for (int i = 0; i < kButtonCount; ++i) {
            if (r.buttons & (1 << i))
                names << YUDlg::buttonName(i);
        }
        const int enter = YUDlg::defaultButton(r);
        // With no default button the answer is mrOk, reported as OK.
        int result = enter >= 0 ? YUDlg::buttonResult(enter) : int(mrOk);
        QString answerName = enter >= 0 ? YUDlg::buttonName(enter) : QStringLiteral("OK");
        // Only Message requests with two or more buttons take an answer from the list, so a lone
        // OK or a plain message leaves the list untouched.
        if (r.type == YUDlg::Request::Message && names.size() > 1 && !state.answers.isEmpty()) {
            const QString wanted = state.answers.takeFirst().trimmed();
            for (int i = 0; i < kButtonCount; ++i) {
                // A name matches case-insensitively, or the modal result as a number, so "no" or
                // "7" picks No. An answer naming a button not in the set is still used up, and the
                // Enter answer stays.
                if ((r.buttons & (1 << i)) &&
                    (wanted.compare(YUDlg::buttonName(i), Qt::CaseInsensitive) == 0 ||
                     wanted == QString::number(YUDlg::buttonResult(i)))) {
                    result = YUDlg::buttonResult(i);
                    answerName = YUDlg::buttonName(i);
                }
            }
        }
        QString text = r.text;
        // Backslashes are escaped first, so the \r and \n written later cannot be confused with a
        // backslash from the text; each dialog stays on one line.
        text.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
            .replace(QLatin1Char('\r'), QLatin1String("\\r"))
            .replace(QLatin1Char('\n'), QLatin1String("\\n"));
        std::fprintf(stderr, "DIALOG kind=%s buttons=%s answer=%s text=%s\n",
                     qPrintable(kindName(r)), qPrintable(names.join(QLatin1Char(','))),
                     qPrintable(answerName), text.toUtf8().constData());
        // Flushed so a test reading the stream sees each line at once.
        std::fflush(stderr);
        return result;
    });
}
} // namespace

void YUDlg::installDialogsFromEnvironment()
{
    // Set but empty still selects the scripted answerer, which then answers every dialog as Enter
    // would.
    if (qEnvironmentVariableIsSet("LABHOST_AUTO_DIALOGS"))
        installAutoAnswers(qEnvironmentVariable("LABHOST_AUTO_DIALOGS"));
    else
        installWidgetDialogs();
}
