// Zelvan's message when the port does not open names the cause a person can act on: the
// user is not in the device's group (dialout), was added only after logging in, or is in
// it and still refused, and never blames dialout for a port held by another program.
#include "Unit1.h"

#include <QtTest>

class TestGreskaPorta : public QObject
{
    Q_OBJECT
private slots:
    void causeOfARefusal_data()
    {
        QTest::addColumn<unsigned>("grupaUredjaja");
        QTest::addColumn<QList<unsigned>>("proces");
        QTest::addColumn<QList<unsigned>>("korisnik");
        QTest::addColumn<int>("uzrok");
        // 20 is the group that owns the device in every row; the two lists are the groups the
        // process runs with and the groups the user belongs to.
        const unsigned dialout = 20;
        // If neither list has the device's group, the cause is BezGrupe.
        QTest::newRow("not in dialout") << dialout << QList<unsigned>{1000, 24} << QList<unsigned>{1000, 24}
                                        << int(GreskaPorta::Uzrok::BezGrupe);
        // If only the user's list has the group, the group was granted after the process started,
        // so the cause is PonovnaPrijava.
        QTest::newRow("added to dialout after logging in") << dialout << QList<unsigned>{1000}
                                                           << QList<unsigned>{1000, 20}
                                                           << int(GreskaPorta::Uzrok::PonovnaPrijava);
        // If both lists have the group and the port is still refused, the cause is BezDozvole.
        QTest::newRow("in dialout, refused all the same") << dialout << QList<unsigned>{1000, 20}
                                                          << QList<unsigned>{1000, 20}
                                                          << int(GreskaPorta::Uzrok::BezDozvole);
        // An empty user list does not count as membership, so the process lacking the group still
        // gives BezGrupe rather than PonovnaPrijava.
        QTest::newRow("group list unreadable") << dialout << QList<unsigned>{1000} << QList<unsigned>{}
                                               << int(GreskaPorta::Uzrok::BezGrupe);
    }
    void causeOfARefusal()
    {
        QFETCH(unsigned, grupaUredjaja);
        QFETCH(QList<unsigned>, proces);
        QFETCH(QList<unsigned>, korisnik);
        QFETCH(int, uzrok);
        QCOMPARE(int(GreskaPorta::UzrokDozvole(grupaUredjaja, proces, korisnik)), uzrok);
    }

    void messageNamesTheGroupOnlyWhenItIsTheCause_data()
    {
        QTest::addColumn<int>("uzrok");
        QTest::addColumn<QString>("kaze");
        QTest::addColumn<bool>("adduser");
        // Only BezGrupe must advise adduser; each cause is checked for its own phrase.
        QTest::newRow("not in the group") << int(GreskaPorta::Uzrok::BezGrupe) << "mora biti u grupi dialout" << true;
        QTest::newRow("log in again") << int(GreskaPorta::Uzrok::PonovnaPrijava) << "odjavite se i prijavite ponovo" << false;
        QTest::newRow("in the group") << int(GreskaPorta::Uzrok::BezDozvole) << "iako ste u grupi dialout" << false;
        QTest::newRow("busy") << int(GreskaPorta::Uzrok::Zauzet) << "Port je zauzet" << false;
    }
    void messageNamesTheGroupOnlyWhenItIsTheCause()
    {
        QFETCH(int, uzrok);
        QFETCH(QString, kaze);
        QFETCH(bool, adduser);
        const QString poruka = GreskaPorta::Poruka(QStringLiteral("/dev/ttyUSB0"), GreskaPorta::Uzrok(uzrok),
                                                   QStringLiteral("dialout"));
        // Every message opens with the same sentence naming the port it could not open.
        QVERIFY2(poruka.startsWith(QLatin1String("Ne mogu da otvorim serijski port /dev/ttyUSB0!")), qPrintable(poruka));
        QVERIFY2(poruka.contains(kaze), qPrintable(poruka));
        QCOMPARE(poruka.contains(QLatin1String("adduser")), adduser);
        // For a busy port the group name must not appear anywhere in the message.
        if (GreskaPorta::Uzrok(uzrok) == GreskaPorta::Uzrok::Zauzet)
            QVERIFY(!poruka.contains(QLatin1String("dialout")));
    }

    // A port another program holds is reported as held, never as a missing right.
    void otherErrorsAreNotBlamedOnTheGroup()
    {
        // DeviceNotFoundError maps to Ostalo, and PermissionError on /dev/null maps to Zauzet
        // rather than to any group cause.
        QCOMPARE(GreskaPorta::Utvrdi(QStringLiteral("/dev/null"), QSerialPort::DeviceNotFoundError),
                 GreskaPorta::Uzrok::Ostalo);
        QCOMPARE(GreskaPorta::Utvrdi(QStringLiteral("/dev/null"), QSerialPort::PermissionError),
                 GreskaPorta::Uzrok::Zauzet);
    }
};

QTEST_GUILESS_MAIN(TestGreskaPorta)
#include "test_greska_porta.moc"
