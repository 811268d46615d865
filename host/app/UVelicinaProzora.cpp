/*
 * Keeps the main window's size between runs as one text line in the program folder. Ucitaj reads
 * at most 64 bytes and hands them to Procitaj, which accepts exactly three space-separated numbers
 * within bounds. Sacuvaj formats with Tekst and writes through AtomicFile, so what Tekst writes is
 * what Procitaj reads back.
 */
#include "app/UVelicinaProzora.h"

#include "AtomicFile.h"
#include "ProgramFolder.h"

#include <QFile>
#include <QStringList>

namespace VelicinaProzora {

namespace {
// Upper bound for width and height, so a damaged file cannot ask for a huge window.
constexpr int kNajvise = 10000;
constexpr qint64 kNajduzi = 64; // a longer file is not one of ours
} // namespace

QString Datoteka()
{
    return QStringLiteral("VelicinaProzora.txt");
}

std::optional<Velicina> Procitaj(const QByteArray& tekst, QSize najmanja)
{
    const QStringList delovi = QString::fromLatin1(tekst.trimmed()).split(QLatin1Char(' '));
    if (delovi.size() != 3)
        return std::nullopt;
    bool okW = false, okH = false, okM = false;
    const int w = delovi[0].toInt(&okW);
    const int h = delovi[1].toInt(&okH);
    const int m = delovi[2].toInt(&okM);
    // The last field must be exactly 0 or 1; for example, "900 640 2" gives no size.
    if (!okW || !okH || !okM || (m != 0 && m != 1))
        return std::nullopt;
    if (w < najmanja.width() || h < najmanja.height() || w > kNajvise || h > kNajvise)
        return std::nullopt;
    return Velicina{QSize(w, h), m == 1};
}

QByteArray Tekst(const Velicina& v)
{
    return QByteArray::number(v.velicina.width()) + ' ' + QByteArray::number(v.velicina.height()) + ' '
           + (v.uvecan ? '1' : '0') + "\r\n";
}

std::optional<Velicina> Ucitaj(QSize najmanja)
{
    QFile f(ProgramFolder::file(Datoteka()));
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Reading one byte past the limit tells an over-long file apart from one of exactly 64 bytes,
    // without reading the whole file.
    const QByteArray tekst = f.read(kNajduzi + 1);
    if (tekst.size() > kNajduzi)
        return std::nullopt;
    return Procitaj(tekst, najmanja);
}

bool Sacuvaj(const Velicina& v, QString* greska)
{
    return AtomicFile::write(ProgramFolder::file(Datoteka()), Tekst(v), greska);
}

} // namespace VelicinaProzora
