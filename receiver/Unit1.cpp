#include "Unit1.h"

#include "Analizatori.h"
#include "Cp1250.h"
#include "DbConnection.h"
#include "LokalnaVeza.h"
#include "ProgramFolder.h"
#include "YUDlg.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocalSocket>
#include <QSqlQuery>
#include <QtDebug>

#include <cerrno>

#ifdef Q_OS_UNIX
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {
// A read error is also how a hung-up line shows (a pseudo-terminal whose other end closed
// reads as end of file); only then is the port really gone.
bool hungUp(QSerialPort* port)
{
#ifdef Q_OS_UNIX
    pollfd p {int(port->handle()), POLLIN, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL));
#else
    Q_UNUSED(port);
    return false;
#endif
}
} // namespace

namespace {
QString uredjaj(const QString& portName)
{
    // As the port resolves a bare name ("ttyS0").
    return portName.startsWith(QLatin1Char('/')) ? portName : QStringLiteral("/dev/") + portName;
}

QString korisnik()
{
#ifdef Q_OS_UNIX
    if (const passwd* pw = ::getpwuid(::geteuid()))
        return QString::fromLocal8Bit(pw->pw_name);
#endif
    return QString::fromLocal8Bit(qgetenv("USER"));
}
} // namespace

GreskaPorta::Uzrok GreskaPorta::UzrokDozvole(unsigned grupaUredjaja, const QList<unsigned>& grupeProcesa,
                                             const QList<unsigned>& grupeKorisnika)
{
    if (grupeProcesa.contains(grupaUredjaja))
        return Uzrok::BezDozvole;
    return grupeKorisnika.contains(grupaUredjaja) ? Uzrok::PonovnaPrijava : Uzrok::BezGrupe;
}

GreskaPorta::Uzrok GreskaPorta::Utvrdi(const QString& portName, QSerialPort::SerialPortError greska)
{
    // The port says PermissionError both for a device without the right to it and for one
    // another program holds (its lock file, or the exclusive open of a terminal).
    if (greska != QSerialPort::PermissionError)
        return Uzrok::Ostalo;
#ifdef Q_OS_UNIX
    const QByteArray put = QFile::encodeName(uredjaj(portName));
    if (::access(put.constData(), R_OK | W_OK) == 0)
        return Uzrok::Zauzet;
    if (errno != EACCES && errno != EPERM)
        return Uzrok::Ostalo;
    struct stat st {};
    if (::stat(put.constData(), &st) != 0)
        return Uzrok::BezDozvole;
    QList<unsigned> proces{unsigned(::getegid())};
    gid_t dodatne[256];
    const int n = ::getgroups(256, dodatne);
    for (int i = 0; i < n; ++i)
        proces << unsigned(dodatne[i]);
    QList<unsigned> korisnika;
    if (const passwd* pw = ::getpwuid(::geteuid())) {
        gid_t lista[256];
        int broj = 256;
        if (::getgrouplist(pw->pw_name, pw->pw_gid, lista, &broj) >= 0)
            for (int i = 0; i < broj; ++i)
                korisnika << unsigned(lista[i]);
    }
    return UzrokDozvole(unsigned(st.st_gid), proces, korisnika);
#else
    Q_UNUSED(portName);
    return Uzrok::Zauzet;
#endif
}

QString GreskaPorta::GrupaUredjaja(const QString& portName)
{
#ifdef Q_OS_UNIX
    struct stat st {};
    if (::stat(QFile::encodeName(uredjaj(portName)).constData(), &st) == 0)
        if (const group* g = ::getgrgid(st.st_gid))
            return QString::fromLocal8Bit(g->gr_name);
#else
    Q_UNUSED(portName);
#endif
    return QStringLiteral("dialout");
}

QString GreskaPorta::Poruka(const QString& portName, Uzrok uzrok, const QString& grupa)
{
    switch (uzrok) {
    case Uzrok::Zauzet:
        return QCoreApplication::translate("GreskaPorta", "Ne mogu da otvorim serijski port %1!\rPort je zauzet: koristi ga drugi program "
                              "(možda već pokrenut Zelvan). Zatvorite taj program ili izaberite drugi port.")
            .arg(portName);
    case Uzrok::BezGrupe:
        return QCoreApplication::translate("GreskaPorta", "Ne mogu da otvorim serijski port %1!\rNemate pravo pristupa tom portu: korisnik "
                              "%2 mora biti u grupi %3 (sudo adduser %2 %3, pa se prijavite ponovo).")
            .arg(portName, korisnik(), grupa);
    case Uzrok::PonovnaPrijava:
        return QCoreApplication::translate("GreskaPorta", "Ne mogu da otvorim serijski port %1!\rKorisnik %2 je dodat u grupu %3 posle "
                              "prijave: odjavite se i prijavite ponovo.")
            .arg(portName, korisnik(), grupa);
    case Uzrok::BezDozvole:
        return QCoreApplication::translate("GreskaPorta", "Ne mogu da otvorim serijski port %1!\rNemate pravo pristupa tom portu, iako ste u "
                              "grupi %2: proverite prava pristupa uređaja.")
            .arg(portName, grupa);
    case Uzrok::Ostalo:
        break;
    }
    return QCoreApplication::translate("GreskaPorta", "Ne mogu da otvorim serijski port!\rMolim vas promenite parametre.");
}

TMyComPort::TMyComPort(QObject* owner)
    : QSerialPort(owner)
{
    setObjectName(QStringLiteral("ComPort1"));
    ApplySettings(ZelvanSettings::Port{});
    connect(this, &QSerialPort::readyRead, this, [this] { ComPort1RxChar(bytesAvailable()); });
}

void TMyComPort::ApplySettings(const ZelvanSettings::Port& settings)
{
    Naziv = settings.name;
    setPortName(settings.name);
    setBaudRate(settings.baudRate);
    setDataBits(settings.dataBits);
    setStopBits(settings.stopBits);
    setParity(settings.parity);
    setFlowControl(settings.flowControl);
}

void TMyComPort::ComPort1RxChar(qint64 count)
{
    // Until the form has its accumulator the bytes wait in the port's buffer.
    if (!Form1 || !Form1->Drajver() || count <= 0)
        return;
    const QByteArray bytes = read(count);
    if (!bytes.isEmpty())
        Form1->Primljeno(bytes);
}

TForm1::TForm1(TMyComPort* port, QObject* parent, ZelvanSettings::Protocol protokol)
    : QObject(parent)
    , ComPort1(port)
    , protokol(protokol)
{
    sat.start();
    drajverTimer.setSingleShot(true);
    connect(&drajverTimer, &QTimer::timeout, this, [this] {
        drajver->Vreme(sat.elapsed());
        PosaljiDrajverovo();
    });
    ComPort1->Form1 = this;
    retryTimer.setSingleShot(true);
    answerTimer.setSingleShot(true);
    // The delay is a lower bound the analyser relies on; a coarse timer may fire early.
    answerTimer.setTimerType(Qt::PreciseTimer);
    reopenTimer.setInterval(kReopenIntervalMs);
    connect(&retryTimer, &QTimer::timeout, this, &TForm1::PokusajUpis);
    connect(&answerTimer, &QTimer::timeout, this, &TForm1::PosaljiOdgovor);
    connect(&reopenTimer, &QTimer::timeout, this, &TForm1::PonovoOtvori);
    connect(ComPort1, &QSerialPort::errorOccurred, this, &TForm1::PortGreska);
    pauzaIstice.setSingleShot(true);
    connect(&pauzaIstice, &QTimer::timeout, this, [this] {
        qWarning("the pause ran out before Velmar ended it; receiving goes on");
        ZavrsiPauzu();
    });
    connect(&pauzaServer, &QLocalServer::newConnection, this, &TForm1::NovaVeza);
}

TForm1::~TForm1()
{
    ComPort1->Form1 = nullptr;
}

void TForm1::FormCreate()
{
    const ZelvanSettings::Delay delay = ZelvanSettings::loadDelay(Analizatori::Fajl(QStringLiteral("VremeOdziva.txt")));
    delayMs = delay.ms;
    if (!delay.valid)
        YUMessageDlg(ZelvanSettings::delayWarning(delay), mtWarning, mbOK, 0);
    QCoreApplication::processEvents();
    SlusajPauze();
    if (!ComPort1->open(QIODevice::ReadWrite)) {
        const QSerialPort::SerialPortError greska = ComPort1->error();
        qWarning().noquote() << "cannot open" << ComPort1->portName() << greska << ComPort1->errorString();
        ComPort1->close();
        YUMessageDlg(GreskaPorta::Poruka(ComPort1->Naziv, GreskaPorta::Utvrdi(ComPort1->Naziv, greska),
                                         GreskaPorta::GrupaUredjaja(ComPort1->Naziv)),
                     mtInformation, mbOK, 0);
    }
    drajver = TDrajverPrijema::Napravi(protokol);
    // Bytes that came while the dialogs above were open.
    if (ComPort1->isOpen())
        ComPort1->ComPort1RxChar(ComPort1->bytesAvailable());
}

void TForm1::Primljeno(const QByteArray& bytes)
{
    const QByteArrayList zavrseni = drajver->Primljeno(bytes, sat.elapsed());
    for (const QByteArray& t : zavrseni) {
        Text text{t, {}};
        text.completed.start();
        texts.push_back(std::move(text));
    }
    const qsizetype odbaceno = drajver->UzmiOdbaceno();
    if (odbaceno > 0)
        qWarning("dropped %lld received bytes that cannot become a result message (no end code)",
                 qlonglong(odbaceno));
    PosaljiDrajverovo();
    ObradiSledeci();
}

void TForm1::PosaljiDrajverovo()
{
    for (const QString& line : drajver->UzmiZapisnik())
        qWarning().noquote() << line;
    PosaljiNaLiniju(drajver->ZaSlanje());
    const qint64 rok = drajver->Rok();
    if (rok < 0)
        drajverTimer.stop();
    else
        drajverTimer.start(int(qBound(qint64(0), rok - sat.elapsed(), qint64(3600000))));
}

void TForm1::PosaljiNaLiniju(const QByteArray& bytes)
{
    if (bytes.isEmpty() || !ComPort1->isOpen())
        return;
    ComPort1->write(bytes);
    ComPort1->flush();
}

// One text at a time: stored first, answered when its delay has run out, then the next.
void TForm1::ObradiSledeci()
{
    if (busy || pauzirano || texts.empty())
        return;
    busy = true;
    PokusajUpis();
}

void TForm1::PokusajUpis()
{
    if (!UpisiUBuffer(texts.front().bytes)) {
        UpisNijeUspeo();
        // Never dropped; the pause keeps the event loop (and the port) running meanwhile.
        retryTimer.start(kRetryPauseMs);
        return;
    }
    UpisUspeo();
    PosaljiOdgovor();
}

void TForm1::UpisNijeUspeo()
{
    // A connection that failed may be stale (opened read-only, or on a file that was
    // replaced): the next attempt opens it afresh.
    Db::close(BufferFile());
    connectedFile.clear();
    if (neuspesnihUpisa++ == 0)
        neuspehOd.start();
    if (!kvarPrijavljen && neuspesnihUpisa >= kPokusajaDoPoruke && neuspehOd.elapsed() >= kTrajanjeDoPorukeMs) {
        kvarPrijavljen = true;
        Prijavi(tr("Ne mogu da upišem primljenu poruku u Buffer.mdb!\rPoruke se čuvaju i biće upisane i "
                               "odgovorene čim baza bude dostupna."));
    }
}

void TForm1::UpisUspeo()
{
    if (neuspesnihUpisa > 0)
        qWarning("Buffer.mdb takes the texts again, after %d failed attempts", neuspesnihUpisa);
    neuspesnihUpisa = 0;
    failureLogged = false;
    if (kvarPrijavljen) {
        kvarPrijavljen = false;
        Prijavi(tr("Upis u Buffer.mdb ponovo radi; zadržane poruke se upisuju i odgovaraju."));
    }
}

// After the current step: the attempts and the port go on while the dialog is open.
void TForm1::Prijavi(const QString& text)
{
    QTimer::singleShot(0, this, [text] { YUMessageDlg(text, mtWarning, mbOK, 0); });
}

bool TForm1::UpisiUBuffer(const QByteArray& text)
{
    const QString file = BufferFile();
    const QByteArray identity = Db::identitet(file);
    if (identity != connectedFile && !connectedFile.isEmpty()) {
        Db::close(file);
        connectedFile.clear();
    }
    // The file is laid out with its table by the installation; opening a missing one
    // would create an empty file without it.
    if (identity.isEmpty()) {
        if (!failureLogged)
            qWarning().noquote() << file << "is missing; waiting for it";
        failureLogged = true;
        return false;
    }
    QSqlDatabase db = Db::connection(file);
    if (!db.isOpen()) {
        Db::close(file);
        failureLogged = true;
        return false;
    }
    if (connectedFile.isEmpty()) {
        QSqlQuery pragma(db);
        pragma.exec(QStringLiteral("PRAGMA busy_timeout=%1").arg(kAttemptBusyTimeoutMs));
        pragma.finish();
        // A template of an older folder has no column for the analyser yet.
        if (const Schema::Result r = Schema::upgrade(db, Schema::File::Buffer); !r) {
            if (!failureLogged)
                qWarning().noquote() << file << "cannot be upgraded:" << r.error;
            failureLogged = true;
            return false;
        }
        connectedFile = identity;
    }
    QSqlQuery query(db);
    bool ok = query.prepare(QString::fromLatin1(ADOQAppendBUF));
    if (ok) {
        query.bindValue(QStringLiteral(":BUF_DssCode"), Cp1250::toUnicode(text));
        query.bindValue(QStringLiteral(":BUF_OpiAnalizator"), Analizatori::Tekuci());
        ok = query.exec();
    }
    if (!ok && !failureLogged) {
        qWarning().noquote() << Db::describeFailure(query);
        failureLogged = true;
    }
    return ok;
}

void TForm1::PosaljiOdgovor()
{
    const qint64 remaining = drajver->KasniOdgovor() ? delayMs - texts.front().completed.elapsed() : 0;
    if (remaining > 0) {
        answerTimer.start(int(remaining));
        return;
    }
    PosaljiNaLiniju(drajver->Sacuvano(sat.elapsed()));
    texts.pop_front();
    busy = false;
    if (pauzirano)
        PotvrdiPauzu();
    // What the driver held back while the message was stored is taken now, and its timer
    // runs again.
    Primljeno(QByteArray());
}

void TForm1::PortGreska(QSerialPort::SerialPortError error)
{
    if (!ComPort1->isOpen() || reopenTimer.isActive())
        return;
    if (error != QSerialPort::ResourceError && !(error == QSerialPort::ReadError && hungUp(ComPort1)))
        return;
    qWarning().noquote() << ComPort1->portName() << "lost:" << error << "- trying to reopen it every" << kReopenIntervalMs << "ms";
    // Closed outside the port's own notification; what it still buffers is taken first.
    QTimer::singleShot(0, this, [this] {
        if (drajver)
            ComPort1->ComPort1RxChar(ComPort1->bytesAvailable());
        ComPort1->close();
    });
    reopenTimer.start();
}

void TForm1::PonovoOtvori()
{
    if (ComPort1->isOpen() || ComPort1->open(QIODevice::ReadWrite))
        reopenTimer.stop();
}

// ---------------------------------------------------------------------------------------
// The pause Velmar asks for

void TForm1::SlusajPauze()
{
    const QString ime = LokalnaVeza::ImeServeraPrijemnika(ProgramFolder::path(), Analizatori::Tekuci());
    // Another receiver of this folder already listens (this one was started by hand beside
    // it): its socket stays its own.
    QLocalSocket proba;
    proba.connectToServer(ime);
    if (proba.waitForConnected(200)) {
        proba.disconnectFromServer();
        qWarning().noquote() << "another receiver of this folder listens on" << ime;
        return;
    }
    QLocalServer::removeServer(ime);
    pauzaServer.setSocketOptions(QLocalServer::UserAccessOption);
    if (!pauzaServer.listen(ime))
        qWarning().noquote() << "cannot listen on" << ime << pauzaServer.errorString();
}

void TForm1::NovaVeza()
{
    while (QLocalSocket* veza = pauzaServer.nextPendingConnection()) {
        connect(veza, &QLocalSocket::readyRead, this, [this, veza] { PorukaVeze(veza); });
        connect(veza, &QLocalSocket::disconnected, this, [this, veza] {
            // The asker is gone, also when its process was killed: the pause goes with it.
            if (veza == pauzaOd)
                ZavrsiPauzu();
            veza->deleteLater();
        });
    }
}

void TForm1::PorukaVeze(QLocalSocket* veza)
{
    while (veza->canReadLine()) {
        const QList<QByteArray> reci = veza->readLine().trimmed().split(' ');
        if (reci.value(0) == LokalnaVeza::kPauza) {
            bool ok = false;
            const int ms = reci.value(1).toInt(&ok);
            pauzaOd = veza;
            pauzirano = true;
            potvrdaNaCekanju = true;
            pauzaIstice.start(qBound(0, ok ? ms : 0, LokalnaVeza::kNajduzaPauzaMs));
            // A text being stored and answered finishes first.
            if (!busy)
                PotvrdiPauzu();
        } else if (reci.value(0) == LokalnaVeza::kNastavi && veza == pauzaOd) {
            ZavrsiPauzu();
        }
    }
}

void TForm1::PotvrdiPauzu()
{
    if (!potvrdaNaCekanju || !pauzaOd)
        return;
    potvrdaNaCekanju = false;
    pauzaOd->write(QByteArray(LokalnaVeza::kPauzirano) + '\n');
    pauzaOd->flush();
}

void TForm1::ZavrsiPauzu()
{
    if (!pauzirano)
        return;
    pauzirano = false;
    potvrdaNaCekanju = false;
    pauzaOd = nullptr;
    pauzaIstice.stop();
    ObradiSledeci();
}
