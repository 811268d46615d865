/*
 * Reads, checks and writes the first-day setup. Procitaj gathers the headers from the first result
 * template, the port from the port file and the end code from its text file. Proveri and Upisi
 * turn the form into a SnimanjePodesavanja::Izbor through izborOd. That carries the port's other
 * texts and the answer delay over from disk unchanged, so only the port and end code change. Upisi
 * goes through the templates, then the communication files, then the optional code list, recording
 * each success or failure instead of stopping at the first.
 */
#include "settings/UPrviDanPodaci.h"

#include "DbQuery.h"
#include "ProgramFolder.h"
#include "RegularFile.h"
#include "ReportTemplate.h"
#include "ZelvanSettings.h"
#include "database/UDataModule.h"
#include "printing/UStampa.h"
#include "settings/USnimanjePodesavanja.h"

#include <QCoreApplication>

namespace PrviDan {

namespace {
QStringList sabloni()
{
    // Both result templates, asked for with false and then true. Procitaj reads the headers from
    // the first only; Upisi writes both.
    return {Stampa::SablonRezultata(ProgramFolder::path(), false), Stampa::SablonRezultata(ProgramFolder::path(), true)};
}

QByteArray dosadasnjiIni()
{
    // The port file's bytes as they stand now, read no further than kSettingsMax.
    // SnimanjePodesavanja::Upisi keeps their other sections and lines.
    return RegularFile::read(SnimanjePodesavanja::DatotekaPorta(), RegularFile::kSettingsMax).bytes;
}

// The port and the end code chosen; the port's other settings and the delay stay as they are.
SnimanjePodesavanja::Izbor izborOd(const Podaci& p)
{
    SnimanjePodesavanja::Izbor izbor;
    izbor.port = p.port;
    izbor.endCode = p.endCode;
    ZelvanSettings::Port port;
    // The port file is loaded on each call, so Proveri and Upisi each see the texts on disk at
    // that moment.
    ZelvanSettings::loadIni(SnimanjePodesavanja::DatotekaPorta(), port);
    izbor.tekstovi = ZelvanSettings::textsOf(port);
    // The stored delay is turned back into text, so SnimanjePodesavanja::Proveri checks it the
    // same way it checks the dialog's field.
    izbor.vremeOdziva = QString::number(ZelvanSettings::readDelay(SnimanjePodesavanja::DatotekaVremena()));
    return izbor;
}

// The headers of one result template replaced, its other settings kept.
bool upisiZaglavlja(const QString& putanja, const Podaci& p, QString* greska)
{
    Report::Template t;
    // A template that cannot be loaded goes to neupisane with the reason from greska.
    if (!Report::load(putanja, t, greska))
        return false;
    std::optional<Stampa::PodesavanjaSablona> s = Stampa::ProcitajSablon(t);
    if (!s)
        return true; // a template of the laboratory's own without these headers
    s->Tekst1 = p.laboratorija;
    s->Tekst2 = p.ustanova;
    s->Tekst3 = p.adresa;
    // Saving is skipped when applying the headers fails, and the failure's reason is left in
    // greska.
    return Stampa::PrimeniNaSablon(t, *s, greska) && Report::save(t, putanja, greska);
}
} // namespace

bool Potreban()
{
    try {
        // A channel on any of disk sets 1 to 4 means a code list exists. The setup is offered only
        // when all four are empty.
        for (int disketa = 1; disketa <= 4; ++disketa)
            if (!DMSifrarnik::ADOQSifKanFilPoDis(disketa).isEmpty())
                return false;
        return true;
    } catch (const Db::Error&) {
        return false;
    }
}

Podaci Procitaj()
{
    Podaci p;
    Report::Template t;
    QString greska;
    // When the first template cannot be loaded or has no headers, the three header fields stay
    // empty.
    if (Report::load(sabloni().constFirst(), t, &greska)) {
        if (const auto s = Stampa::ProcitajSablon(t)) {
            p.laboratorija = s->Tekst1;
            p.ustanova = s->Tekst2;
            p.adresa = s->Tekst3;
        }
    }
    ZelvanSettings::Port port;
    ZelvanSettings::loadIni(SnimanjePodesavanja::DatotekaPorta(), port);
    p.port = port.name;
    const QByteArray endCode =
        RegularFile::read(SnimanjePodesavanja::DatotekaEndCode(), RegularFile::kSettingsMax).bytes.trimmed();
    // An end code outside the offered list falls back to [ETX], so the combo box always shows a
    // known code.
    p.endCode = SnimanjePodesavanja::EndOfDataCodes().contains(endCode) ? endCode : QByteArray("[ETX]");
    return p;
}

QList<DMSifrarnik::Kanal> StandardniSifrarnik()
{
    struct Test {
        const char* skracenica;
        const char* naziv;
        const char* jedinice;
    };
    static const Test testovi[] = {
        {"GLU", "Glukoza", "mmol/L"},
        {"UREA", "Urea", "mmol/L"},
        {"KREA", "Kreatinin", "µmol/L"},
        {"MK", "Mokraćna kiselina", "µmol/L"},
        {"HOL", "Holesterol", "mmol/L"},
        {"TG", "Trigliceridi", "mmol/L"},
        {"HDL", "HDL holesterol", "mmol/L"},
        {"AST", "Aspartat aminotransferaza", "U/L"},
        {"ALT", "Alanin aminotransferaza", "U/L"},
        {"GGT", "Gama glutamiltransferaza", "U/L"},
        {"ALP", "Alkalna fosfataza", "U/L"},
        {"BILU", "Bilirubin ukupni", "µmol/L"},
        {"BILD", "Bilirubin direktni", "µmol/L"},
        {"PROT", "Ukupni proteini", "g/L"},
        {"ALB", "Albumin", "g/L"},
        {"CA", "Kalcijum", "mmol/L"},
        {"P", "Fosfor", "mmol/L"},
        {"FE", "Gvožđe", "µmol/L"},
        {"LDH", "Laktat dehidrogenaza", "U/L"},
        {"CK", "Kreatin kinaza", "U/L"},
        {"AMIL", "Alfa amilaza", "U/L"},
    };
    QList<DMSifrarnik::Kanal> kanali;
    int broj = 0;
    for (const Test& t : testovi) {
        DMSifrarnik::Kanal k;
        k.disketa = 1;
        // Channels are numbered in array order, from GLU as "1" to AMIL as "21". The print order
        // is the same text.
        k.kanal = QString::number(++broj);
        k.skracenica = QString::fromUtf8(t.skracenica);
        k.naziv = QString::fromUtf8(t.naziv);
        k.jedinice = QString::fromUtf8(t.jedinice);
        k.redosledStampe = k.kanal;
        kanali << k;
    }
    return kanali;
}

QString Proveri(const Podaci& p)
{
    return SnimanjePodesavanja::Proveri(izborOd(p));
}

Upis Upisi(const Podaci& p, const QString& ko)
{
    Upis u;
    // Checked before anything is touched, so a refused choice leaves the templates, the files and
    // the code list alone.
    if (!Proveri(p).isEmpty())
        return u;
    for (const QString& sablon : sabloni()) {
        QString greska;
        if (upisiZaglavlja(sablon, p, &greska))
            u.upisane << sablon;
        else
            u.neupisane << sablon + QStringLiteral(" (") + greska + QLatin1Char(')');
    }

    // The port file is read again here, just before writing, so its other sections are taken as
    // they are at that moment.
    const SnimanjePodesavanja::Upis podesavanja = SnimanjePodesavanja::Upisi(izborOd(p), dosadasnjiIni(), ko);
    u.upisane << podesavanja.upisane;
    u.neupisane << podesavanja.neupisane;

    if (p.standardniSifrarnik) {
        const QString baza = ProgramFolder::file(TDataModule1::fileName());
        try {
            // The base range given to each channel: age from 0 to 200, with "godina" as its time
            // unit.
            DMSifrarnik::Opseg bazni;
            bazni.starostOd = QStringLiteral("0");
            bazni.starostDo = QStringLiteral("200");
            bazni.vremeDo = QStringLiteral("godina");
            int upisano = 0;
            for (const DMSifrarnik::Kanal& k : StandardniSifrarnik())
                upisano += DMSifrarnik::DodajKanal(ko, k, bazni) == DMSifrarnik::Ishod::Upisano;
            u.upisane << QCoreApplication::translate("PrviDan", "%1 (šifrarnik kanala: %2 kanala)").arg(baza).arg(upisano);
        } catch (const Db::Error& e) {
            u.neupisane << QCoreApplication::translate("PrviDan", "%1 (šifrarnik kanala: %2)").arg(baza, QString::fromUtf8(e.what()));
        }
    }
    return u;
}

} // namespace PrviDan
