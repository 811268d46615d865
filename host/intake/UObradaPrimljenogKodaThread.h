#pragma once
// The decoding worker: takes complete Hitachi 902 result messages from its queue,
// decodes them and stores each along one of the three storage paths. It works on a
// database connection of its own and reports to the main window by signals.
#include "UObradaPrimljenogKoda.h"

#include <QByteArray>
#include <QMutex>
#include <QStringList>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

class TSkladistenjeRezultata;

class TObradaPrimljenogKodaThread : public QThread
{
    Q_OBJECT
public:
    // A complete message as handed over by the polling tick: its text, the disk set
    // selected when it completed, and the Buffer.mdb row it came from (0: none).
    struct Poruka {
        Poruka() = default;
        Poruka(QByteArray text, int disketa, qint64 bufferRowId, std::optional<QByteArray> endCode = {},
               int analizator = 1)
            : text(std::move(text))
            , disketa(disketa)
            , bufferRowId(bufferRowId)
            , endCode(std::move(endCode))
            , analizator(analizator)
        {
        }
        QByteArray text;
        int disketa = 0;
        qint64 bufferRowId = 0;
        // The end code the message was found complete with; none: the worker's own.
        std::optional<QByteArray> endCode;
        // The analyser whose receiver stored the row.
        int analizator = 1;
    };

    // Starts the thread, asleep until the first Wake. Its accumulator reads (and, when
    // missing, writes) EndOfDataCode.txt here.
    explicit TObradaPrimljenogKodaThread(QObject* parent = nullptr);
    // Ends the loop and waits for the thread; messages still queued are not processed
    // (they are still in Buffer.mdb and are taken again at the next start).
    ~TObradaPrimljenogKodaThread() override;

    // Main thread: appends a message to the queue. Does not wake the worker.
    void Enqueue(const Poruka& poruka);
    // Wakes the worker; waking always wakes, however often it was put to sleep.
    void Wake();
    // Puts the worker to sleep between messages, never in the middle of one. A message
    // handed over just before a late WM_WORKER_IDLE is answered with Suspend stays queued
    // until the next Wake: wake it again when QueueLength() > 0.
    void Suspend();
    bool IsSuspended() const;
    // Messages not yet handled, the one being handled included.
    int QueueLength() const;
    // Main thread: where the intake log comes from when a control patient cannot be
    // inserted (saved as Protok5.txt); called on the main thread. None: an empty file.
    void SetIntakeLog(std::function<QStringList()> source);

signals:
    // Named as the window messages of the main window.
    void WM_DUPLICATE_STORED();
    void WM_WORKER_IDLE();
    void WM_RESULT_STORED();
    void WM_EMPTY_IDENT_STORED();
    // The message from `bufferRowId` is handled and committed in Zirevor902.mdb together
    // with the intake watermark; Buffer.mdb rows up to it may now be deleted.
    void MessageCommitted(qint64 bufferRowId);

protected:
    void run() override;

private:
    void Obradi(const Poruka& poruka, std::unique_ptr<TSkladistenjeRezultata>& skladiste);
    void PrijaviNeuspehKontrole();

    mutable QMutex mutex;
    QWaitCondition wakeCondition;
    std::deque<Poruka> Queue;
    bool suspended = true; // created asleep, as the worker of the intake is
    bool wakeRequested = false; // a Wake not yet answered by a pass of the loop
    std::atomic<bool> Running{true};
    std::function<QStringList()> intakeLog;

    // Worker thread only.
    QByteArray identitetBaze; // the Zirevor902.mdb its connection was opened on
    TObradaPrimljenogKoda CodeReader;
    int Disketa = 0;
    int ControlCount = 0; // starts at 0 with every run and only grows
    qint64 DupHeaderId = 0;
    qint64 EmptyHeaderId = 0;
    QString IdentNo;
};
