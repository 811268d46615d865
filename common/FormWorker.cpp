/*
 * Keeps a mutex-guarded set of the worker threads that FormWorker::start launches, so running and
 * waitForAll can tell when all have ended.
 */
#include "FormWorker.h"

#include <QCoreApplication>
#include <QMutex>
#include <QSet>

namespace {
QMutex mutex;
QSet<QThread*> threads;
} // namespace

void FormWorker::detail::track(QThread* thread)
{
    {
        QMutexLocker lock(&mutex);
        threads.insert(thread);
    }
    // The context is the thread object, which lives on the starting thread, so this runs from that
    // thread's event loop. waitForAll's processEvents lets it run.
    QObject::connect(thread, &QThread::finished, thread, [thread] {
        {
            QMutexLocker lock(&mutex);
            threads.remove(thread);
        }
        thread->deleteLater();
    });
}

int FormWorker::running()
{
    QMutexLocker lock(&mutex);
    return int(threads.size());
}

void FormWorker::waitForAll()
{
    while (running() > 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(5);
    }
}
