#pragma once
// The size of the main window from one run to the next: the file "VelicinaProzora.txt" in
// the program folder, one line "width height maximised" (e.g. "900 640 0"), replaced
// through AtomicFile. A missing or damaged file, or a size under the least, means the
// window's own default; it never stops the program.
#include <QByteArray>
#include <QSize>
#include <QString>

#include <optional>

namespace VelicinaProzora {

struct Velicina {
    QSize velicina;      // the normal (not maximised) size
    bool uvecan = false; // maximised when it closed
    bool operator==(const Velicina&) const = default;
};

QString Datoteka();

// The size in `tekst`; none unless it is one well-formed line with a size from `najmanja`
// up to 10000 × 10000.
std::optional<Velicina> Procitaj(const QByteArray& tekst, QSize najmanja);
QByteArray Tekst(const Velicina& v);

// The program folder's file.
std::optional<Velicina> Ucitaj(QSize najmanja);
bool Sacuvaj(const Velicina& v, QString* greska = nullptr);

} // namespace VelicinaProzora
