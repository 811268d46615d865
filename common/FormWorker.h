#pragma once
// The background worker of the data windows: an add, a change or the first opening of a
// list runs on a thread of its own, so the window keeps painting while the database is
// locked by the intake. The job gets its own connection (Db::connection hands out one per
// thread and removes it when the thread ends), never the UI thread's.
//
// The window gathers the field values on the UI thread and hands them to the job; the job
// never touches a widget. A question the job must ask goes through YUMessageDlg, which
// asks on the UI thread while the job waits. When the job ends, `done` runs on the UI
// thread with its result, or with the text of the error that stopped it: the window ends
// its busy state either way, so no command stays disabled for ever.
#include "DbQuery.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QThread>

#include <exception>
#include <functional>
#include <optional>
#include <utility>

namespace FormWorker {

template <typename R>
struct Outcome {
    std::optional<R> value; // empty when the job failed
    QString error;          // why it failed
    bool ok() const { return value.has_value(); }
};

// The job's error that ends it as failed (a database error, with the step and its SQL).
class Failure : public std::exception
{
public:
    explicit Failure(QString text) : message(std::move(text)), utf8(message.toUtf8()) {}
    const char* what() const noexcept override { return utf8.constData(); }
    const QString& text() const { return message; }

private:
    QString message;
    QByteArray utf8;
};

namespace detail {
void track(QThread* thread);
} // namespace detail

// Starts `job` and returns at once. `done` runs on `context`'s thread once the job has
// ended, unless `context` is gone by then.
template <typename R>
void start(QObject* context, std::function<R()> job, std::function<void(Outcome<R>)> done)
{
    QPointer<QObject> guard(context);
    QThread* thread = QThread::create([guard, job = std::move(job), done = std::move(done)] {
        Outcome<R> outcome;
        try {
            outcome.value = job();
        } catch (const Failure& e) {
            outcome.error = e.text();
        } catch (const Db::Error& e) {
            outcome.error = e.message();
        } catch (const std::exception& e) {
            outcome.error = QString::fromUtf8(e.what());
        } catch (...) {
            outcome.error = QStringLiteral("unknown error");
        }
        if (guard)
            QMetaObject::invokeMethod(guard.data(), [guard, done, outcome] {
                if (guard)
                    done(outcome);
            }, Qt::QueuedConnection);
    });
    detail::track(thread);
    thread->start();
}

// Jobs still running.
int running();
// Waits until every job has ended (at the end of the program, before the windows go),
// letting queued events run so that a job waiting for a question is answered.
void waitForAll();

} // namespace FormWorker
