#pragma once
// Zelvan's port and its never-shown form: collects the analyser's bytes up to the end code,
// stores each complete text as one row of Buffer in Buffer.mdb and answers the analyser.
#include "DrajverPrijema.h"
#include "Schema.h"
#include "ZelvanSettings.h"

#include <QElapsedTimer>
#include <QLocalServer>
#include <QObject>
#include <QPointer>
#include <QSerialPort>
#include <QTimer>

#include <deque>
#include <memory>

class QLocalSocket;
class TForm1;

// Why a port did not open, in words a person at the workstation can act on: which port,
// and whether another program holds it or the user lacks the right to it.
namespace GreskaPorta {
// BezGrupe: the user is not in the device's group; PonovnaPrijava: added to it after this
// session began; BezDozvole: refused although in the group (the device's mode).
enum class Uzrok { Zauzet, BezGrupe, PonovnaPrijava, BezDozvole, Ostalo };
// `greska` is what the port reported; the device itself is looked at only to tell the
// causes that the port reports alike.
Uzrok Utvrdi(const QString& portName, QSerialPort::SerialPortError greska);
// A device of group `grupaUredjaja` refused this process, which runs with `grupeProcesa`;
// the system's group list gives the user `grupeKorisnika`.
Uzrok UzrokDozvole(unsigned grupaUredjaja, const QList<unsigned>& grupeProcesa, const QList<unsigned>& grupeKorisnika);
// The name of the device's group (dialout for serial ports); "dialout" when it cannot be read.
QString GrupaUredjaja(const QString& portName);
QString Poruka(const QString& portName, Uzrok uzrok, const QString& grupa = QStringLiteral("dialout"));
} // namespace GreskaPorta

// The serial port; its object name "ComPort1" is the section of ComPodesavanja.Ini.
class TMyComPort : public QSerialPort
{
    Q_OBJECT
public:
    explicit TMyComPort(QObject* owner);
    void ApplySettings(const ZelvanSettings::Port& settings);
    // Receive handler: reads `count` bytes and hands them to the form.
    void ComPort1RxChar(qint64 count);

    TForm1* Form1 = nullptr;
    // The port as ComPodesavanja.Ini names it ("/dev/ttyUSB0"); portName() shortens it.
    QString Naziv;
};

class TForm1 : public QObject
{
    Q_OBJECT
public:
    // The insert into the intermediate store; the text is always a bound value.
    // The analyser is the one this receiver serves (its --analyser).
    static constexpr char ADOQAppendBUF[] =
        "INSERT INTO Buffer (BUF_DssCode, BUF_OpiAnalizator) VALUES (:BUF_DssCode, :BUF_OpiAnalizator)";
    static QString BufferFile() { return Schema::fileName(Schema::File::Buffer); }
    // Pause between attempts while Buffer.mdb is missing, locked or unusable.
    static constexpr int kRetryPauseMs = 75;
    // How long one attempt waits for the other program's lock before the event loop runs again.
    static constexpr int kAttemptBusyTimeoutMs = 250;
    // Failed attempts, and how long they last, before the user is told that the texts
    // cannot be stored.
    static constexpr int kPokusajaDoPoruke = 5;
    static constexpr int kTrajanjeDoPorukeMs = 2000;
    // While the port is gone (adapter unplugged, other end closed) it is tried again this often.
    static constexpr int kReopenIntervalMs = 2000;

    explicit TForm1(TMyComPort* port, QObject* parent = nullptr,
                    ZelvanSettings::Protocol protokol = ZelvanSettings::Protocol::Hitachi902);
    ~TForm1() override;

    // Reads the delay, opens the port (one dialog when that fails), creates the protocol's driver.
    void FormCreate();
    // The receive handler's work after the read.
    void Primljeno(const QByteArray& bytes);

    int DelayMs() const { return delayMs; }
    // Whether Velmar holds the receiver between two texts now.
    bool Pauzirano() const { return pauzirano; }
    TDrajverPrijema* Drajver() const { return drajver.get(); }

private:
    struct Text {
        QByteArray bytes;
        QElapsedTimer completed; // started at the read that completed the text
    };

    void ObradiSledeci();
    void PokusajUpis();
    bool UpisiUBuffer(const QByteArray& text);
    void UpisNijeUspeo();
    void UpisUspeo();
    void Prijavi(const QString& text);
    void PosaljiOdgovor();
    void PortGreska(QSerialPort::SerialPortError error);
    void PonovoOtvori();
    void SlusajPauze();
    void NovaVeza();
    void PorukaVeze(QLocalSocket* veza);
    void PotvrdiPauzu();
    void ZavrsiPauzu();
    // Writes what the driver has to say now and sets its timer.
    void PosaljiDrajverovo();
    void PosaljiNaLiniju(const QByteArray& bytes);

    TMyComPort* ComPort1;
    int delayMs = ZelvanSettings::kDefaultDelayMs;
    ZelvanSettings::Protocol protokol;
    std::unique_ptr<TDrajverPrijema> drajver;
    // The driver's clock, and its timeouts.
    QElapsedTimer sat;
    QTimer drajverTimer;
    // Complete texts not yet stored and answered, oldest first; the head is in progress.
    std::deque<Text> texts;
    bool busy = false;
    bool failureLogged = false;
    int neuspesnihUpisa = 0;
    QElapsedTimer neuspehOd;
    bool kvarPrijavljen = false;
    QTimer retryTimer;
    QTimer answerTimer;
    QTimer reopenTimer;
    // Identity of the Buffer.mdb file the connection was opened on.
    QByteArray connectedFile;
    // The pause: no new text is stored or answered while it holds; what arrives is kept.
    QLocalServer pauzaServer;
    QPointer<QLocalSocket> pauzaOd;
    QTimer pauzaIstice;
    bool pauzirano = false;
    bool potvrdaNaCekanju = false;
};
