// The background worker of the data windows: a job's result reaches the window on its own
// thread, a failed job still ends the busy state, a question from a job is asked on the UI
// thread, and the job works on a connection of its own.
#include "DbConnection.h"
#include "FormWorker.h"
#include "Schema.h"
#include "TestSupport.h"

#include <QSqlQuery>
#include <QtTest>

class TestFormWorker : public QObject
{
    Q_OBJECT
private slots:
    void resultArrivesOnTheUiThread();
    void failureEndsTheJobWithItsText();
    void questionIsAskedOnTheUiThread();
    void jobUsesAConnectionOfItsOwn();
    void doneIsDroppedWhenTheWindowIsGone();
};

void TestFormWorker::resultArrivesOnTheUiThread()
{
    // A plain QObject stands for the window that the result goes back to.
    QObject window;
    std::optional<FormWorker::Outcome<int>> got;
    QThread* doneOn = nullptr;
    // start takes the window, the job and the done callback, which receives the job's Outcome.
    FormWorker::start<int>(&window, [] { return 42; }, [&](FormWorker::Outcome<int> o) {
        got = o;
        doneOn = QThread::currentThread();
    });
    // QTRY_VERIFY keeps the event loop running until done has been delivered or its timeout ends.
    QTRY_VERIFY(got.has_value());
    QVERIFY(got->ok());
    QCOMPARE(*got->value, 42);
    // done ran on the test's own thread, where the window lives.
    QCOMPARE(doneOn, QThread::currentThread());
    FormWorker::waitForAll();
    // Once waitForAll returns, the count of running jobs is back to zero.
    QCOMPARE(FormWorker::running(), 0);
}

void TestFormWorker::failureEndsTheJobWithItsText()
{
    QObject window;
    std::optional<FormWorker::Outcome<int>> got;
    // The thrown Failure does not escape the worker. done still runs, with ok() false and the
    // Failure's text.
    FormWorker::start<int>(&window, []() -> int { throw FormWorker::Failure(QStringLiteral("disk I/O error")); },
                           [&](FormWorker::Outcome<int> o) { got = o; });
    QTRY_VERIFY(got.has_value());
    QVERIFY(!got->ok());
    QCOMPARE(got->error, QStringLiteral("disk I/O error"));
}

void TestFormWorker::questionIsAskedOnTheUiThread()
{
    QThread* askedOn = nullptr;
    // Replaces the message box with this script, which records the thread it runs on and answers
    // yes.
    DialogHandler scripted([&](const YUDlg::Request&) {
        askedOn = QThread::currentThread();
        return int(mrYes);
    });
    QObject window;
    std::optional<FormWorker::Outcome<int>> got;
    // The job asks the question itself and returns the answer as its value.
    FormWorker::start<int>(&window, [] { return YUMessageDlg(QStringLiteral("Kanal postoji!"), mtConfirmation, mbYes | mbNo, 0); },
                           [&](FormWorker::Outcome<int> o) { got = o; });
    QTRY_VERIFY(got.has_value());
    QCOMPARE(*got->value, int(mrYes));
    QCOMPARE(askedOn, QThread::currentThread());
}

void TestFormWorker::jobUsesAConnectionOfItsOwn()
{
    TestFolder folder;
    folder.createDatabase(QStringLiteral("Zirevor902.mdb"), int(Schema::File::Zirevor902));
    // This is the name of the connection the UI thread holds for this file, kept to compare with
    // the job's.
    const QString ui = Db::connection(QStringLiteral("Zirevor902.mdb")).connectionName();
    QObject window;
    std::optional<FormWorker::Outcome<QString>> got;
    FormWorker::start<QString>(&window, [] {
        // The same file name, asked for inside the job, must yield a different connection.
        QSqlDatabase db = Db::connection(QStringLiteral("Zirevor902.mdb"));
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("INSERT INTO tblPacijenti (PAC_CosIdentNo) VALUES ('77')")))
            throw FormWorker::Failure(Db::describeFailure(q));
        return db.connectionName();
    }, [&](FormWorker::Outcome<QString> o) { got = o; });
    QTRY_VERIFY(got.has_value());
    QVERIFY2(got->ok(), qPrintable(got->error));
    QVERIFY(*got->value != ui);
    FormWorker::waitForAll();
    // The row is in the file, so the job's insert went through on its own connection.
    QCOMPARE(queryValue(folder.file(QStringLiteral("Zirevor902.mdb")),
                        QStringLiteral("SELECT count(*) FROM tblPacijenti WHERE PAC_CosIdentNo = '77'")).toInt(), 1);
    // Closes the UI thread's connection before the folder goes away.
    Db::close(QStringLiteral("Zirevor902.mdb"));
}

void TestFormWorker::doneIsDroppedWhenTheWindowIsGone()
{
    bool called = false;
    {
        QObject window;
        // The window ends while the 50 ms job is still running.
        FormWorker::start<int>(&window, [] { QThread::msleep(50); return 1; },
                               [&](FormWorker::Outcome<int>) { called = true; });
    }
    FormWorker::waitForAll();
    // Delivers anything still posted; done must not be among it.
    QCoreApplication::processEvents();
    QVERIFY(!called);
}

QTEST_GUILESS_MAIN(TestFormWorker)
#include "test_form_worker.moc"
