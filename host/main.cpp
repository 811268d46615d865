// Velmar: the laboratory's program.
#include "UArhiviranjeProgress.h"
#include "UDatotekeBaze.h"
#include "UPorukaPriZatvaranju.h"
#include "UVelmar.h"
#include "YUDlg.h"
#include "YUDlgForm.h"

#include <QApplication>
#include <QDir>
#include <QMutex>
#include <QSocketNotifier>

#include <cstdio>
#include <exception>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace {
// The application title: caption of the plain message boxes and of the task bar button,
// and the name under which the single-instance check finds the copy that runs.
constexpr char kNaslov[] = "Velmar";

// Test hook, read here and nowhere else. When VELMAR_AUTO_DIALOGS is set (it may be
// empty), no dialog window is shown: every dialog is written to standard error as one line
//   VELMAR-DIALOG kind=<kind> buttons=<b1,b2,...> answer=<button> text=<text>
// (kind Warning, Error, Information, Confirmation, Custom or Plain; in the text a carriage
// return is written \r, a line feed \n and a backslash \\) and answered at once. A dialog
// with more than one button takes the next answer of the variable's comma-separated list
// (button names Yes, No, OK, Cancel, ... or their results 6, 7, 1, 2, ...); when the list is
// used up, or names a button the dialog does not have, it gets the answer of Enter (its
// default button). Dialogs with only OK take no answer from the list. End-to-end tests run
// Velmar offscreen with it.
constexpr char kAutoDialogs[] = "VELMAR_AUTO_DIALOGS";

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

void installAutoDialogs(const QString& answers)
{
    struct State {
        QMutex mutex;
        QStringList answers;
    };
    static State state;
    state.answers = answers.split(QLatin1Char(','), Qt::SkipEmptyParts);
    YUDlg::setHandler([](const YUDlg::Request& r) {
        QMutexLocker lock(&state.mutex);
        QStringList names;
        int shown = 0;
        for (int i = 0; i < kButtonCount; ++i) {
            if (r.buttons & (1 << i)) {
                names << YUDlg::buttonName(i);
                ++shown;
            }
        }
        const int enter = YUDlg::defaultButton(r.buttons);
        int result = enter >= 0 ? YUDlg::buttonResult(enter) : int(mrOk);
        QString answerName = enter >= 0 ? YUDlg::buttonName(enter) : QStringLiteral("OK");
        if (r.type == YUDlg::Request::Message && shown > 1 && !state.answers.isEmpty()) {
            const QString wanted = state.answers.takeFirst().trimmed();
            for (int i = 0; i < kButtonCount; ++i) {
                if ((r.buttons & (1 << i))
                    && (wanted.compare(YUDlg::buttonName(i), Qt::CaseInsensitive) == 0
                        || wanted == QString::number(YUDlg::buttonResult(i)))) {
                    result = YUDlg::buttonResult(i);
                    answerName = YUDlg::buttonName(i);
                }
            }
        }
        QString text = r.text;
        text.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
            .replace(QLatin1Char('\r'), QLatin1String("\\r"))
            .replace(QLatin1Char('\n'), QLatin1String("\\n"));
        std::fprintf(stderr, "VELMAR-DIALOG kind=%s buttons=%s answer=%s text=%s\n", qPrintable(kindName(r)),
                     qPrintable(names.join(QLatin1Char(','))), qPrintable(answerName), text.toUtf8().constData());
        std::fflush(stderr);
        return result;
    });
}

// Qt has no application-wide handler of uncaught errors: every event passes through
// notify, so an error that a handler lets escape is caught here, reported, and the
// program goes on.
class TVelmarApplication : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& e) {
            AppException(QString::fromLocal8Bit(e.what()));
        } catch (...) {
            AppException(QStringLiteral("Nepoznata greška"));
        }
        return false;
    }

private:
    static void AppException(const QString& message)
    {
        DatotekeBaze::AppException(message, frmMain ? frmMain->TekstPrijema() : QString());
    }
};
// SIGTERM and SIGINT (the session ending, a service manager, Ctrl+C) close the window as
// the user does, so the closing sequence runs; the handler only wakes the event loop.
int signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char c = 1;
    if (::write(signalPipe[1], &c, 1) < 0) {
        // Nothing can be done here; a second signal tries again.
    }
}

void closeOnSignals(QWidget* window)
{
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, window);
    QObject::connect(notifier, &QSocketNotifier::activated, window, [window] {
        char buffer[16];
        while (::read(signalPipe[0], buffer, sizeof buffer) > 0) {
        }
        window->close();
    });
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
}
} // namespace

int main(int argc, char** argv)
{
    TVelmarApplication app(argc, argv);
    QCoreApplication::processEvents();
    QCoreApplication::setApplicationName(QString::fromLatin1(kNaslov));
    QCoreApplication::setApplicationVersion(TfrmMain::Verzija());
    // Every fixed name resolves in the program folder, and the databases open by bare name.
    QDir::setCurrent(QCoreApplication::applicationDirPath());

    if (qEnvironmentVariableIsSet(kAutoDialogs))
        installAutoDialogs(qEnvironmentVariable(kAutoDialogs));
    else
        YUDlg::installWidgetDialogs();

    // The main window ends the program, also while another window (the closing notice)
    // is still on screen.
    app.setQuitOnLastWindowClosed(false);

    TfrmMain glavni;
    if (glavni.DrugaInstanca())
        return 0;
    TfrmProgressArhiviranje progressArhiviranje;
    TfrmPorukaPriZatvaranju porukaPriZatvaranju;
    QObject::connect(&glavni, &TfrmMain::Zatvoren, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    closeOnSignals(&glavni);
    QCoreApplication::processEvents();

    glavni.show();
    return app.exec();
}
