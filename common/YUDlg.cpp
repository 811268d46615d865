/*
 * Sends every message dialog and plain message through one replaceable handler. It also holds the
 * button table that maps a button's bit index to its object name, translatable caption and modal
 * result. answer() moves to the UI thread when called from another thread, then calls the
 * installed handler. With no handler installed it writes the text to standard error and returns
 * what Esc would give. The scripted answerer and the window share the default and cancel choices
 * defined here.
 */
#include "YUDlg.h"

#include <QCoreApplication>
#include <QMutex>
#include <QThread>

#include <cstdio>

namespace {
// Entry i describes the button of bit 1 << i, so the table order must follow TMsgDlgBtn.
struct ButtonInfo {
    const char* name;
    const char* caption;
    int result;
};
// Captions are translatable strings of the "YUDlg" context.
constexpr ButtonInfo kButtons[kButtonCount] = {
    {"Yes", QT_TRANSLATE_NOOP("YUDlg", "&Da"), mrYes},
    {"No", QT_TRANSLATE_NOOP("YUDlg", "&Ne"), mrNo},
    {"OK", QT_TRANSLATE_NOOP("YUDlg", "&U redu"), mrOk},
    {"Cancel", QT_TRANSLATE_NOOP("YUDlg", "&Odustani"), mrCancel},
    {"Abort", QT_TRANSLATE_NOOP("YUDlg", "Pre&kini"), mrAbort},
    {"Retry", QT_TRANSLATE_NOOP("YUDlg", "Pono&vi"), mrRetry},
    {"Ignore", QT_TRANSLATE_NOOP("YUDlg", "&Ignoriši"), mrIgnore},
    {"All", QT_TRANSLATE_NOOP("YUDlg", "Uve&k"), mrAll},
    {"NoToAll", QT_TRANSLATE_NOOP("YUDlg", "Uvek N&e"), mrNoToAll},
    {"YesToAll", QT_TRANSLATE_NOOP("YUDlg", "Uvek D&a"), mrYesToAll},
    {"Help", QT_TRANSLATE_NOOP("YUDlg", "&Pomoć"), mrNone},
};

// Guards handler, which setHandler may replace from any thread.
QMutex handlerMutex;
YUDlg::Handler handler;

int answer(const YUDlg::Request& request)
{
    // A worker thread's question is asked on the UI thread, and the worker waits for the
    // answer: windows exist on that thread only.
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread()) {
        int result = mrCancel;
        // BlockingQueuedConnection runs the lambda on the UI thread and blocks this thread until
        // it returns, so capturing result and request by reference is valid.
        QMetaObject::invokeMethod(app, [&] { result = answer(request); }, Qt::BlockingQueuedConnection);
        return result;
    }
    YUDlg::Handler h;
    {
        QMutexLocker lock(&handlerMutex);
        // The handler is copied under the lock and called outside it, so a handler that shows a
        // modal window does not hold the mutex while it waits.
        h = handler;
    }
    if (h)
        return h(request);
    std::fprintf(stderr, "%s\n", request.text.toLocal8Bit().constData());
    if (request.type == YUDlg::Request::Plain)
        return mrOk;
    const int cancel = YUDlg::cancelButton(request.buttons);
    // With mbYes|mbNo there is no Cancel, so cancelButton gives index 1 and the answer is mrNo.
    return cancel < 0 ? mrCancel : YUDlg::buttonResult(cancel);
}
} // namespace

QString YUDlg::buttonName(int index)
{
    return QString::fromLatin1(kButtons[index].name);
}

QString YUDlg::buttonCaption(int index)
{
    return QCoreApplication::translate("YUDlg", kButtons[index].caption);
}

int YUDlg::buttonResult(int index)
{
    return kButtons[index].result;
}

QString YUDlg::kindCaption(TMsgDlgType kind)
{
    switch (kind) {
    case mtWarning: return QCoreApplication::translate("YUDlg", "Upozorenje");
    case mtError: return QCoreApplication::translate("YUDlg", "Greška");
    case mtInformation: return QCoreApplication::translate("YUDlg", "Obaveštenje");
    case mtConfirmation: return QCoreApplication::translate("YUDlg", "Pitanje");
    case mtCustom: break;
    }
    return {};
}

// Indices are bit positions: 2 is OK, 0 Yes, 5 Retry.
int YUDlg::defaultButton(TMsgDlgButtons buttons)
{
    if (buttons & mbOK)
        return 2;
    if (buttons & mbYes)
        return 0;
    if (buttons & mbRetry)
        return 5;
    return -1;
}

int YUDlg::defaultButton(const Request& request)
{
    for (int i = 0; i < kButtonCount; ++i) {
        // The first safe button that is also in the set wins; a safeDefault bit missing from
        // buttons is ignored. With buttons mbYes|mbNo and safeDefault mbNo this gives index 1.
        if ((request.safeDefault & request.buttons) & (1 << i))
            return i;
    }
    return defaultButton(request.buttons);
}

// Tried in order Cancel (3), No (1), OK (2).
int YUDlg::cancelButton(TMsgDlgButtons buttons)
{
    if (buttons & mbCancel)
        return 3;
    if (buttons & mbNo)
        return 1;
    if (buttons & mbOK)
        return 2;
    return -1;
}

void YUDlg::setHandler(Handler h)
{
    QMutexLocker lock(&handlerMutex);
    handler = std::move(h);
}

int YUMessageDlg(const QString& msg, TMsgDlgType kind, TMsgDlgButtons buttons, int /*helpCtx*/,
                 TMsgDlgButtons safeDefault)
{
    return answer({YUDlg::Request::Message, msg, kind, buttons, safeDefault});
}

void ShowMessage(const QString& msg)
{
    // The answer of a plain message is not used.
    answer({YUDlg::Request::Plain, msg, mtCustom, mbOK});
}
