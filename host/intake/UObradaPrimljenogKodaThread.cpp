#include "intake/UObradaPrimljenogKodaThread.h"

#include "DbConnection.h"
#include "ErrorLog.h"
#include "database/UDataModule.h"
#include "intake/UDekodiranje.h"
#include "intake/UGlobal.h"
#include "intake/USkladistenjeRezultata.h"
#include "YUDlg.h"

#include <QCoreApplication>
#include <QMetaObject>

TObradaPrimljenogKodaThread::TObradaPrimljenogKodaThread(QObject* parent)
    : QThread(parent), CodeReader(TObradaPrimljenogKoda::Variant::Velmar)
{
    start();
}

TObradaPrimljenogKodaThread::~TObradaPrimljenogKodaThread()
{
    {
        QMutexLocker lock(&mutex);
        Running = false;
        wakeCondition.wakeAll();
    }
    wait();
}

void TObradaPrimljenogKodaThread::Enqueue(const Poruka& poruka)
{
    QMutexLocker lock(&mutex);
    Queue.push_back(poruka);
}

void TObradaPrimljenogKodaThread::Wake()
{
    QMutexLocker lock(&mutex);
    suspended = false;
    wakeRequested = true;
    wakeCondition.wakeAll();
}

void TObradaPrimljenogKodaThread::Suspend()
{
    QMutexLocker lock(&mutex);
    suspended = true;
}

bool TObradaPrimljenogKodaThread::IsSuspended() const
{
    QMutexLocker lock(&mutex);
    return suspended;
}

int TObradaPrimljenogKodaThread::QueueLength() const
{
    QMutexLocker lock(&mutex);
    return int(Queue.size());
}

void TObradaPrimljenogKodaThread::SetIntakeLog(std::function<QStringList()> source)
{
    QMutexLocker lock(&mutex);
    intakeLog = std::move(source);
}

void TObradaPrimljenogKodaThread::run()
{
    // Its statements are prepared once on this thread's connection and live as long as
    // the loop; the connection itself is removed when the thread ends.
    std::unique_ptr<TSkladistenjeRezultata> skladiste;
    for (;;) {
        {
            QMutexLocker lock(&mutex);
            while (Running && !wakeRequested)
                wakeCondition.wait(&mutex);
            if (!Running)
                break;
            wakeRequested = false;
        }
        WorkerResponded = true;

        bool prazan = false;
        for (;;) {
            Poruka poruka;
            {
                QMutexLocker lock(&mutex);
                prazan = Queue.empty();
                if (!Running || prazan || suspended)
                    break;
                poruka = Queue.front();
            }
            Obradi(poruka, skladiste);
            QMutexLocker lock(&mutex);
            Queue.pop_front();
        }
        if (!Running)
            break;
        if (prazan)
            emit WM_WORKER_IDLE();
    }
}

void TObradaPrimljenogKodaThread::Obradi(const Poruka& poruka,
                                         std::unique_ptr<TSkladistenjeRezultata>& skladiste)
{
    // Nothing that goes wrong with one message may stop the worker.
    QString korak = QStringLiteral("Dekodiranje");
    try {
        Disketa = poruka.disketa;
        // A message taken before the end code was changed is framed by the code it came with.
        if (poruka.endCode)
            CodeReader.EndCode = *poruka.endCode;
        // A row may hold several messages; each is decoded and stored.
        QList<DekodiranaPoruka> dekodirane = Dekodiranje::DekodirajRed(CodeReader, poruka.text);
        for (DekodiranaPoruka& d : dekodirane)
            d.Analizator = poruka.analizator;

        korak = QStringLiteral("OtvoriBazu");
        // A connection to a file deleted or replaced since would commit into nothing.
        const QByteArray identitet = Db::identitet(TDataModule1::fileName());
        if (identitet != identitetBaze) {
            skladiste.reset();
            Db::close(TDataModule1::fileName());
            identitetBaze = identitet;
        }
        QSqlDatabase db = Db::connection(TDataModule1::fileName());
        if (!db.isOpen()) {
            skladiste.reset(); // its statements belong to the connection that went away
            throw Db::Error(korak, QStringLiteral("Zirevor902.mdb is not open"));
        }
        if (!skladiste)
            skladiste = std::make_unique<TSkladistenjeRezultata>(db);

        korak = QStringLiteral("ObradiPoruku");
        const QList<TSkladistenjeRezultata::Obrada> obrade =
            skladiste->ObradiRed(dekodirane, Disketa, poruka.bufferRowId, ControlCount);
        DupHeaderId = skladiste->DupHeaderId;
        EmptyHeaderId = skladiste->EmptyHeaderId;
        IdentNo = skladiste->IdentNo;

        for (const TSkladistenjeRezultata::Obrada& obrada : obrade) {
            if (obrada.kontrolaNeuspela)
                PrijaviNeuspehKontrole();
        }
        if (obrade.isEmpty() || !obrade.first().upisana) {
            // A connection that failed may be stale (opened while the file was read-only,
            // or on a file since replaced): the next try opens it afresh.
            skladiste.reset();
            Db::close(TDataModule1::fileName());
            return; // its Buffer.mdb row stays to be taken again
        }
        emit MessageCommitted(poruka.bufferRowId);
        for (const TSkladistenjeRezultata::Obrada& obrada : obrade) {
            switch (obrada.ishod) {
            case TSkladistenjeRezultata::Ishod::Rezultat: emit WM_RESULT_STORED(); break;
            case TSkladistenjeRezultata::Ishod::Duplikat: emit WM_DUPLICATE_STORED(); break;
            case TSkladistenjeRezultata::Ishod::PrazanIdent: emit WM_EMPTY_IDENT_STORED(); break;
            default: break; // skipped, or nothing of it stored: nothing to show
            }
        }
    } catch (...) {
        skladiste.reset();
        Db::close(TDataModule1::fileName());
        TSkladistenjeRezultata::ZapisiNeuspeh(korak);
    }
}

void TObradaPrimljenogKodaThread::PrijaviNeuspehKontrole()
{
    std::function<QStringList()> izvor;
    {
        QMutexLocker lock(&mutex);
        izvor = intakeLog;
    }
    // The intake log and the message box belong to the main thread. The worker does not
    // wait for the user: the intake goes on while the box is open.
    auto naGlavnojNiti = [izvor]() {
        ErrorLog::write(QStringLiteral("Protok5.txt"), izvor ? izvor() : QStringList());
        ShowMessage(tr("Greška u proc Ubaci kontrole u pacijente"));
    };
    QCoreApplication* app = QCoreApplication::instance();
    if (app && app->thread() != QThread::currentThread())
        QMetaObject::invokeMethod(app, naGlavnojNiti, Qt::QueuedConnection);
    else
        naGlavnojNiti();
}
