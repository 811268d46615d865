/*
 * Hashes, stores and checks the report designer's access code, and Korisnici uses the same Zapis
 * and ProveriZapis for user PINs. Zapis derives a PBKDF2-HMAC-SHA256 hash with a fresh salt and
 * formats the stored line. Snimi writes that line through AtomicFile. Proveri reads the file with
 * a size limit and passes the line to ProveriZapis, which parses it and compares the hashes.
 */
#include "PristupniKod.h"

#include "AtomicFile.h"
#include "RegularFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QList>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

namespace PristupniKod {
namespace {
constexpr int kSoBajtova = 16;
// 32 bytes is exactly one SHA-256 output, so a single PBKDF2 block is enough.
constexpr int kDuzina = 32;

// Every byte is compared wherever the first difference lies, so the time taken depends only on the
// length.
bool jednako(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    unsigned char razlika = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        razlika |= static_cast<unsigned char>(a[i] ^ b[i]);
    return razlika == 0;
}
} // namespace

QString Datoteka(const QString& folder)
{
    return QDir(folder).filePath(QStringLiteral("PristupDizajnu.txt"));
}

QByteArray Pbkdf2Sha256(const QByteArray& lozinka, const QByteArray& so, int iteracija, int duzina)
{
    QByteArray izlaz;
    // The password is the HMAC key for every round; only the message changes.
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, lozinka);
    for (quint32 blok = 1; izlaz.size() < duzina; ++blok) {
        // The block index is appended big-endian and starts at 1, so block 1 is the bytes 00 00 00
        // 01.
        QByteArray broj(4, 0);
        broj[0] = char(blok >> 24);
        broj[1] = char(blok >> 16);
        broj[2] = char(blok >> 8);
        broj[3] = char(blok);
        mac.reset();
        mac.addData(so);
        mac.addData(broj);
        QByteArray u = mac.result();
        QByteArray t = u;
        // Each later round hashes the previous result and XORs it into the block; with iteracija
        // at 1 the block is just the first HMAC.
        for (int i = 1; i < iteracija; ++i) {
            mac.reset();
            mac.addData(u);
            u = mac.result();
            for (int j = 0; j < t.size(); ++j)
                t[j] = char(t[j] ^ u[j]);
        }
        izlaz += t;
    }
    // Whole 32-byte blocks are produced, so a duzina of 40 builds two blocks and keeps the first
    // 40 bytes.
    return izlaz.left(duzina);
}

QByteArray Zapis(const QString& kod, int iteracija)
{
    QByteArray so(kSoBajtova, 0);
    // The 16 salt bytes are filled as four 32-bit words from the system generator.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(so.data()), kSoBajtova / 4);
    const QByteArray hash = Pbkdf2Sha256(kod.toUtf8(), so, iteracija, kDuzina);
    // For example: "pbkdf2-sha256$120000$" followed by 24 base64 characters of salt, "$", and 44
    // of hash.
    return "pbkdf2-sha256$" + QByteArray::number(iteracija) + '$' + so.toBase64() + '$' + hash.toBase64();
}

bool Prihvatljiv(const QString& kod)
{
    return !kod.trimmed().isEmpty();
}

bool Snimi(const QString& folder, const QString& kod, QString* greska)
{
    if (!Prihvatljiv(kod)) {
        if (greska)
            *greska = QCoreApplication::translate("PristupniKod", "Pristupni kod ne može biti prazan niti samo od razmaka.");
        return false;
    }
    const QByteArray line = Zapis(kod) + "\r\n";
    QString razlog;
    if (!AtomicFile::write(Datoteka(folder), line, &razlog)) {
        if (greska)
            *greska = QCoreApplication::translate("PristupniKod", "%1 ne može da se upiše: %2").arg(QDir::toNativeSeparators(Datoteka(folder)), razlog);
        return false;
    }
    // Afterwards only the owner may read or write the file.
    QFile::setPermissions(Datoteka(folder), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

bool ProveriZapis(const QByteArray& zapis, const QString& kod)
{
    const QList<QByteArray> delovi = zapis.trimmed().split('$');
    // Anything other than exactly four $-separated parts with the right tag fails before any
    // hashing.
    if (delovi.size() != 4 || delovi[0] != "pbkdf2-sha256")
        return false;
    bool ok = false;
    const int iteracija = delovi[1].toInt(&ok);
    // The bound keeps a damaged line from asking for an unbounded number of rounds.
    if (!ok || iteracija < 1 || iteracija > kNajviseIteracija)
        return false;
    const auto so = QByteArray::fromBase64Encoding(delovi[2], QByteArray::AbortOnBase64DecodingErrors);
    const auto hash = QByteArray::fromBase64Encoding(delovi[3], QByteArray::AbortOnBase64DecodingErrors);
    // The salt must not be empty, and the hash must decode to exactly 32 bytes.
    if (!so || !hash || so.decoded.isEmpty() || hash.decoded.size() != kDuzina)
        return false;
    return jednako(Pbkdf2Sha256(kod.toUtf8(), so.decoded, iteracija, kDuzina), hash.decoded);
}

bool Proveri(const QString& folder, const QString& kod, QString* odbijeno)
{
    // The file is one short line; a link, a pipe or a large file lets nobody in.
    const RegularFile::Contents f = RegularFile::read(Datoteka(folder), 1024);
    // odbijeno receives f.error whether or not the read succeeded.
    if (odbijeno)
        *odbijeno = f.error;
    // An empty or blank code is refused whatever the file holds.
    return Prihvatljiv(kod) && f.read() && ProveriZapis(f.bytes, kod);
}
} // namespace PristupniKod
