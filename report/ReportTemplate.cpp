/*
 * Reads and writes report templates as XML. load reads a file of bounded size and hands its bytes
 * to loadFromData. There a Reader walks the root element, the Page element and any number of Band
 * elements with their objects. It checks every number, flag, colour, alignment and count against
 * fixed limits and stops at the first problem with a message that names the file. toXml writes the
 * same structure back, leaving out several attributes when they are unset. save stores that XML
 * through AtomicFile. Lookups by name ignore case, and two tables give reader and writer the same
 * band and object kind names.
 */
#include "ReportTemplate.h"

#include "AtomicFile.h"
#include "RegularFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>

namespace Report {
namespace {
// Bounds that keep a damaged or hostile file from asking for absurd pages or memory.
constexpr int kMaxBands = 500;
// kMaxObjects counts objects over the whole template, not per band.
constexpr int kMaxObjects = 5000;
// kMaxText is in characters of one object's text, kMaxPicture in decoded bytes of one picture, and
// kMaxFile in bytes of the whole file.
constexpr qsizetype kMaxText = 100000;
constexpr qsizetype kMaxPicture = 16 * 1024 * 1024;
constexpr qint64 kMaxFile = 64 * 1024 * 1024;

// The root element's name and the newest format version this reader accepts; toXml always writes
// this version.
const char* const kRoot = "LabReport";
constexpr int kVersion = 1;

struct KindName {
    ObjectKind kind;
    const char* name;
};
// One table serves both reading and writing, so a kind is spelled the same way in both; names are
// compared with case.
constexpr KindName kKinds[] = {{ObjectKind::Text, "Text"}, {ObjectKind::Line, "Line"},
                               {ObjectKind::Rect, "Rect"}, {ObjectKind::Picture, "Picture"}};

struct BandName {
    BandType type;
    const char* name;
};
constexpr BandName kBandTypes[] = {
    {BandType::ReportTitle, "ReportTitle"},   {BandType::PageHeader, "PageHeader"},
    {BandType::MasterHeader, "MasterHeader"}, {BandType::MasterData, "MasterData"},
    {BandType::DetailHeader, "DetailHeader"}, {BandType::DetailData, "DetailData"},
    {BandType::DetailFooter, "DetailFooter"}, {BandType::ReportSummary, "ReportSummary"},
    {BandType::PageFooter, "PageFooter"},
};

// Reads a template from XML in one forward pass. The first failure is kept in message and handed
// out by read. objects counts objects across all bands, so its limit applies to the whole
// template.
class Reader
{
public:
    Reader(const QByteArray& data, const QString& fileName) : xml(data), file(fileName) {}

    bool read(Template& t, QString* error)
    {
        if (!readAll(t)) {
            if (error)
                *error = message;
            return false;
        }
        return true;
    }

private:
    QXmlStreamReader xml;
    QString file;
    QString message;
    int objects = 0;

    bool fail(const QString& what)
    {
        // Names and values quoted from the file are its content: short and printable only.
        constexpr qsizetype kMost = 160;
        // For example, a 200-character value is cut to 160 characters and ends in an ellipsis;
        // non-printable characters become '?'.
        QString shown = what.left(kMost);
        for (QChar& c : shown) {
            if (!c.isPrint())
                c = u'?';
        }
        if (what.size() > kMost)
            shown += QStringLiteral("…");
        // Only the first failure is kept; later calls while unwinding do not overwrite it.
        if (message.isEmpty())
            message = QCoreApplication::translate("Report", "Šablon izveštaja %1 nije ispravan: %2").arg(file, shown);
        return false;
    }

    bool xmlFailed()
    {
        // A file that ends in the middle of an element gets a plain message instead of the
        // parser's.
        if (xml.error() == QXmlStreamReader::PrematureEndOfDocumentError)
            return fail(QStringLiteral("datoteka je prekinuta (nepotpuna)"));
        return fail(QStringLiteral("%1 (red %2)").arg(xml.errorString()).arg(xml.lineNumber()));
    }

    bool number(const char* attr, double lo, double hi, double& out, bool required = false)
    {
        const QStringView v = xml.attributes().value(QLatin1String(attr));
        // A missing attribute leaves out at its default and succeeds unless it is required. A
        // present one must parse as a finite number within lo..hi: width="50" on a Page, whose
        // range is 100..20000, fails.
        if (v.isNull()) {
            if (required)
                return fail(QStringLiteral("nedostaje %1 u elementu %2").arg(QLatin1String(attr), xml.name()));
            return true;
        }
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!ok || !std::isfinite(d) || d < lo || d > hi)
            return fail(QStringLiteral("neispravna vrednost %1=\"%2\" (red %3)")
                            .arg(QLatin1String(attr), v.toString())
                            .arg(xml.lineNumber()));
        out = d;
        return true;
    }

    bool boolean(const char* attr, bool& out)
    {
        const QStringView v = xml.attributes().value(QLatin1String(attr));
        if (v.isNull())
            return true;
        // Only these four spellings count, with case, so "True" or "yes" fails.
        if (v == QLatin1String("true") || v == QLatin1String("1")) {
            out = true;
        } else if (v == QLatin1String("false") || v == QLatin1String("0")) {
            out = false;
        } else {
            return fail(QStringLiteral("neispravna vrednost %1=\"%2\" (red %3)")
                            .arg(QLatin1String(attr), v.toString())
                            .arg(xml.lineNumber()));
        }
        return true;
    }

    bool color(const char* attr, QColor& out)
    {
        const QStringView v = xml.attributes().value(QLatin1String(attr));
        if (v.isNull())
            return true;
        // QColor::fromString accepts names and hex forms such as "red" or "#ff0000"; anything it
        // cannot read fails.
        const QColor c = QColor::fromString(v);
        if (!c.isValid())
            return fail(QStringLiteral("neispravna boja %1=\"%2\"").arg(QLatin1String(attr), v.toString()));
        out = c;
        return true;
    }

    // An absent attribute gives an empty string.
    QString text(const char* attr) const { return xml.attributes().value(QLatin1String(attr)).toString(); }

    bool readAll(Template& t)
    {
        // The first start element must be the root; an empty or unparsable document fails here.
        if (!xml.readNextStartElement())
            return xml.hasError() ? xmlFailed() : fail(QStringLiteral("datoteka je prazna"));
        if (xml.name() != QLatin1String(kRoot))
            return fail(QCoreApplication::translate("Report", "to nije šablon izveštaja ovog programa (koren <%1>)").arg(xml.name()));
        // A missing version counts as the current one; a version of 2 is refused as newer.
        double version = kVersion;
        if (!number("version", 1, 1000, version))
            return false;
        if (version > kVersion)
            return fail(QCoreApplication::translate("Report", "verzija %1 je novija od one koju program zna").arg(version));
        t.title = text("title");
        bool sawPage = false;
        while (xml.readNextStartElement()) {
            if (xml.name() == QLatin1String("Page")) {
                // Values start from the template's current page, so an attribute left out keeps
                // that value, and a later Page element overrides an earlier one.
                double w = t.pageSize.width(), h = t.pageSize.height();
                double l = t.margins.left(), tp = t.margins.top(), r = t.margins.right(), b = t.margins.bottom();
                if (!number("width", 100, 20000, w) || !number("height", 100, 20000, h) ||
                    !number("marginLeft", 0, 2000, l) || !number("marginTop", 0, 2000, tp) ||
                    !number("marginRight", 0, 2000, r) || !number("marginBottom", 0, 2000, b))
                    return false;
                // The margins must leave room: a width of 794 with left and right margins of 400
                // each fails, since 800 >= 794.
                if (l + r >= w || tp + b >= h)
                    return fail(QCoreApplication::translate("Report", "margine su veće od strane"));
                t.pageSize = QSizeF(w, h);
                t.margins = QMarginsF(l, tp, r, b);
                sawPage = true;
                // The reader uses nothing inside Page. Skipping it places the reader after its end
                // tag, ready for the next sibling.
                xml.skipCurrentElement();
            } else if (xml.name() == QLatin1String("Band")) {
                // Checked before reading, so the 501st band fails.
                if (t.bands.size() >= kMaxBands)
                    return fail(QCoreApplication::translate("Report", "previše traka"));
                Band band;
                if (!readBand(band))
                    return false;
                t.bands << band;
            } else {
                // Any other element under the root is an error; it is not ignored.
                return fail(QStringLiteral("nepoznat element <%1> (red %2)").arg(xml.name()).arg(xml.lineNumber()));
            }
        }
        // readNextStartElement also stops on a parse error, so the end of the loop must be checked
        // for one.
        if (xml.hasError())
            return xmlFailed();
        // A template without a Page element fails even when its bands were read.
        if (!sawPage)
            return fail(QStringLiteral("nedostaje element <Page>"));
        return true;
    }

    bool readBand(Band& band)
    {
        band.name = text("name");
        const QString type = text("type");
        // Band type names must match the table exactly, with case.
        if (!bandTypeFromName(type, &band.type))
            return fail(QStringLiteral("nepoznata vrsta trake \"%1\" (red %2)").arg(type).arg(xml.lineNumber()));
        band.dataset = text("dataset");
        // height is required; visible, newPage and keepTogether keep their defaults when absent.
        if (!number("height", 0, 20000, band.height, true) || !boolean("visible", band.visible) ||
            !boolean("newPage", band.newPage) || !boolean("keepTogether", band.keepTogether))
            return false;
        // Data bands take their rows from a dataset, so they must name one.
        if ((band.type == BandType::MasterData || band.type == BandType::DetailData) && band.dataset.isEmpty())
            return fail(QStringLiteral("traka %1 nema skup podataka").arg(band.name));
        while (xml.readNextStartElement()) {
            Object o;
            bool known = false;
            for (const KindName& k : kKinds) {
                if (xml.name() == QLatin1String(k.name)) {
                    o.kind = k.kind;
                    known = true;
                }
            }
            if (!known)
                return fail(QStringLiteral("nepoznat objekat <%1> (red %2)").arg(xml.name()).arg(xml.lineNumber()));
            // The count rises before the object is read, so the 5001st object in the file fails
            // whichever band it is in.
            if (++objects > kMaxObjects)
                return fail(QCoreApplication::translate("Report", "previše objekata"));
            if (!readObject(o))
                return false;
            band.objects << o;
        }
        // True unless the loop stopped on a parse error.
        return !xml.hasError() || xmlFailed();
    }

    bool readObject(Object& o)
    {
        o.name = text("name");
        // The rect defaults to 0. left and top may be negative; width and height may not.
        double l = 0, tp = 0, w = 0, h = 0;
        if (!number("left", -20000, 20000, l) || !number("top", -20000, 20000, tp) ||
            !number("width", 0, 20000, w) || !number("height", 0, 20000, h) ||
            !number("size", 1, 400, o.fontSize) || !number("lineWidth", 0, 100, o.lineWidth) ||
            !boolean("bold", o.bold) || !boolean("italic", o.italic) || !boolean("underline", o.underline) ||
            !boolean("wrap", o.wordWrap) || !boolean("visible", o.visible) || !boolean("frame", o.frame) ||
            !color("color", o.color) || !color("fill", o.fill))
            return false;
        o.rect = QRectF(l, tp, w, h);
        // The family is replaced only when the attribute exists, even when it is empty; an absent
        // attribute keeps the Object's own value.
        if (xml.attributes().hasAttribute(QLatin1String("font")))
            o.fontFamily = text("font");
        o.format = text("format");
        o.boldWhen = text("boldWhen");
        o.showWhen = text("showWhen");
        o.source = text("source");
        Qt::Alignment h1 = Qt::AlignLeft, v1 = Qt::AlignVCenter;
        const QString align = text("align"), valign = text("valign");
        // Missing values mean left and vertical centre; any other spelling fails.
        if (align == QLatin1String("center"))
            h1 = Qt::AlignHCenter;
        else if (align == QLatin1String("right"))
            h1 = Qt::AlignRight;
        else if (align == QLatin1String("justify"))
            h1 = Qt::AlignJustify;
        else if (!align.isEmpty() && align != QLatin1String("left"))
            return fail(QStringLiteral("neispravno poravnanje \"%1\"").arg(align));
        if (valign == QLatin1String("top"))
            v1 = Qt::AlignTop;
        else if (valign == QLatin1String("bottom"))
            v1 = Qt::AlignBottom;
        else if (!valign.isEmpty() && valign != QLatin1String("center"))
            return fail(QStringLiteral("neispravno poravnanje \"%1\"").arg(valign));
        // Both parts are combined into one flag set, which alignName and valignName split again
        // when writing.
        o.align = h1 | v1;
        // Reads the element's text and moves past its end tag; a child element inside an object is
        // a parse error.
        const QString content = xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (xml.hasError())
            return xmlFailed();
        // A picture's data is held to the picture's limit, not to a text's.
        if (o.kind != ObjectKind::Picture && content.size() > kMaxText)
            return fail(QCoreApplication::translate("Report", "tekst objekta %1 je predugačak").arg(o.name));
        if (o.kind == ObjectKind::Picture) {
            const QByteArray raw = content.toLatin1();
            // Checked on the encoded form before decoding, at about 4 characters per 3 bytes: the
            // bound is 16 MiB × 4 / 3 + 4 = 22,369,625 characters.
            if (raw.size() > kMaxPicture * 4 / 3 + 4)
                return fail(QStringLiteral("slika %1 je prevelika").arg(o.name));
            // Trimming removes whitespace around the data, such as the indentation of formatted
            // XML; any other character outside Base64 aborts decoding.
            const auto decoded = QByteArray::fromBase64Encoding(raw.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded)
                return fail(QStringLiteral("slika %1 nije ispravno zapisana").arg(o.name));
            o.picture = *decoded;
        } else {
            o.text = content;
        }
        return true;
    }
};

QString alignName(Qt::Alignment a)
{
    // Checked in this order, so a value carrying several horizontal flags is written as the first
    // that matches.
    if (a & Qt::AlignHCenter)
        return QStringLiteral("center");
    if (a & Qt::AlignRight)
        return QStringLiteral("right");
    if (a & Qt::AlignJustify)
        return QStringLiteral("justify");
    return QStringLiteral("left");
}

QString valignName(Qt::Alignment a)
{
    if (a & Qt::AlignTop)
        return QStringLiteral("top");
    if (a & Qt::AlignBottom)
        return QStringLiteral("bottom");
    return QStringLiteral("center");
}

// Ten significant digits: 794 is written as "794", 12.5 as "12.5" and one third as "0.3333333333".
QString num(double d)
{
    return QString::number(d, 'g', 10);
}
} // namespace

// Finds the first object with the name, ignoring case, searching bands in order and objects within
// each band in order.
Object* Template::findObject(const QString& name)
{
    for (Band& b : bands)
        for (Object& o : b.objects)
            if (o.name.compare(name, Qt::CaseInsensitive) == 0)
                return &o;
    return nullptr;
}

const Object* Template::findObject(const QString& name) const
{
    // The const form runs the same search through the non-const one, so the two cannot differ.
    return const_cast<Template*>(this)->findObject(name);
}

Band* Template::findBand(const QString& name)
{
    for (Band& b : bands)
        if (b.name.compare(name, Qt::CaseInsensitive) == 0)
            return &b;
    return nullptr;
}

const Band* Template::findBand(const QString& name) const
{
    return const_cast<Template*>(this)->findBand(name);
}

// The band holding the first object of that name, found by the same rules as findObject.
Band* Template::bandOf(const QString& name)
{
    for (Band& b : bands)
        for (const Object& o : b.objects)
            if (o.name.compare(name, Qt::CaseInsensitive) == 0)
                return &b;
    return nullptr;
}

QString Template::unusedName(const QString& prefix) const
{
    // Tries prefix1, prefix2 and so on until neither an object nor a band has the name, ignoring
    // case. With Text1 and Text2 taken, the prefix "Text" gives Text3.
    for (int i = 1;; ++i) {
        const QString n = prefix + QString::number(i);
        if (!findObject(n) && !findBand(n))
            return n;
    }
}

QString bandTypeName(BandType type)
{
    for (const BandName& b : kBandTypes)
        if (b.type == type)
            return QLatin1String(b.name);
    // An unknown type gives an empty string.
    return {};
}

bool bandTypeFromName(const QString& name, BandType* type)
{
    for (const BandName& b : kBandTypes) {
        if (name == QLatin1String(b.name)) {
            *type = b.type;
            return true;
        }
    }
    // No match leaves *type unchanged; matching is case-sensitive.
    return false;
}

QString objectKindName(ObjectKind kind)
{
    for (const KindName& k : kKinds)
        if (k.kind == kind)
            return QLatin1String(k.name);
    return {};
}

bool loadFromData(const QByteArray& data, const QString& fileName, Template& out, QString* error)
{
    // The template is read into a fresh value and copied out only on success, so a failed load
    // leaves out untouched.
    Template t;
    Reader reader(data, fileName);
    if (!reader.read(t, error))
        return false;
    out = t;
    return true;
}

bool load(const QString& path, Template& out, QString* error)
{
    const auto fail = [&](const QString& what) {
        if (error)
            *error = QCoreApplication::translate("Report", "Šablon izveštaja %1 %2").arg(QDir::toNativeSeparators(path), what);
        return false;
    };
    // kMaxFile is passed as the size limit; a missing file gets its own message.
    const RegularFile::Contents f = RegularFile::read(path, kMaxFile);
    if (f.state == RegularFile::Contents::State::Missing)
        return fail(QStringLiteral("ne postoji."));
    if (!f.read()) {
        if (error)
            *error = QCoreApplication::translate("Report", "Šablon izveštaja: ") + f.error;
        return false;
    }
    const QByteArray& data = f.bytes;
    // A file of only whitespace counts as empty before any XML is parsed.
    if (data.trimmed().isEmpty())
        return fail(QStringLiteral("je prazan."));
    // Reader messages show the path in this native form.
    return loadFromData(data, QDir::toNativeSeparators(path), out, error);
}

QByteArray toXml(const Template& t)
{
    QByteArray data;
    QXmlStreamWriter w(&data);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(2);
    w.writeStartDocument();
    w.writeStartElement(QLatin1String(kRoot));
    w.writeAttribute(QStringLiteral("version"), QString::number(kVersion));
    if (!t.title.isEmpty())
        w.writeAttribute(QStringLiteral("title"), t.title);
    // Page is always written, because the reader requires it.
    w.writeEmptyElement(QStringLiteral("Page"));
    w.writeAttribute(QStringLiteral("width"), num(t.pageSize.width()));
    w.writeAttribute(QStringLiteral("height"), num(t.pageSize.height()));
    w.writeAttribute(QStringLiteral("marginLeft"), num(t.margins.left()));
    w.writeAttribute(QStringLiteral("marginTop"), num(t.margins.top()));
    w.writeAttribute(QStringLiteral("marginRight"), num(t.margins.right()));
    w.writeAttribute(QStringLiteral("marginBottom"), num(t.margins.bottom()));
    for (const Band& b : t.bands) {
        w.writeStartElement(QStringLiteral("Band"));
        w.writeAttribute(QStringLiteral("name"), b.name);
        w.writeAttribute(QStringLiteral("type"), bandTypeName(b.type));
        w.writeAttribute(QStringLiteral("height"), num(b.height));
        // Written only when set or not at the usual value: an empty dataset, visible=true and
        // newPage=false are left out.
        if (!b.dataset.isEmpty())
            w.writeAttribute(QStringLiteral("dataset"), b.dataset);
        if (!b.visible)
            w.writeAttribute(QStringLiteral("visible"), QStringLiteral("false"));
        if (b.newPage)
            w.writeAttribute(QStringLiteral("newPage"), QStringLiteral("true"));
        for (const Object& o : b.objects) {
            w.writeStartElement(objectKindName(o.kind));
            w.writeAttribute(QStringLiteral("name"), o.name);
            w.writeAttribute(QStringLiteral("left"), num(o.rect.left()));
            w.writeAttribute(QStringLiteral("top"), num(o.rect.top()));
            w.writeAttribute(QStringLiteral("width"), num(o.rect.width()));
            w.writeAttribute(QStringLiteral("height"), num(o.rect.height()));
            if (!o.visible)
                w.writeAttribute(QStringLiteral("visible"), QStringLiteral("false"));
            // Font, size, style flags, alignment, wrap, format and boldWhen are written for text
            // only.
            if (o.kind == ObjectKind::Text) {
                // The font is always written for text, even when empty, so reading it back
                // replaces the family either way.
                w.writeAttribute(QStringLiteral("font"), o.fontFamily);
                w.writeAttribute(QStringLiteral("size"), num(o.fontSize));
                if (o.bold)
                    w.writeAttribute(QStringLiteral("bold"), QStringLiteral("true"));
                if (o.italic)
                    w.writeAttribute(QStringLiteral("italic"), QStringLiteral("true"));
                if (o.underline)
                    w.writeAttribute(QStringLiteral("underline"), QStringLiteral("true"));
                w.writeAttribute(QStringLiteral("align"), alignName(o.align));
                w.writeAttribute(QStringLiteral("valign"), valignName(o.align));
                if (!o.wordWrap)
                    w.writeAttribute(QStringLiteral("wrap"), QStringLiteral("false"));
                if (!o.format.isEmpty())
                    w.writeAttribute(QStringLiteral("format"), o.format);
                if (!o.boldWhen.isEmpty())
                    w.writeAttribute(QStringLiteral("boldWhen"), o.boldWhen);
            }
            if (!o.showWhen.isEmpty())
                w.writeAttribute(QStringLiteral("showWhen"), o.showWhen);
            // The colour is written only when it is not black, and the fill only when it is valid.
            if (o.color != QColor(Qt::black))
                w.writeAttribute(QStringLiteral("color"), o.color.name());
            if (o.fill.isValid())
                w.writeAttribute(QStringLiteral("fill"), o.fill.name());
            // The line width is written for every kind but text, and for text only when it is
            // framed.
            if (o.kind != ObjectKind::Text || o.frame)
                w.writeAttribute(QStringLiteral("lineWidth"), num(o.lineWidth));
            if (o.frame)
                w.writeAttribute(QStringLiteral("frame"), QStringLiteral("true"));
            if (!o.source.isEmpty())
                w.writeAttribute(QStringLiteral("source"), o.source);
            // Picture bytes are written as Base64 text, the form readObject decodes.
            if (o.kind == ObjectKind::Picture)
                w.writeCharacters(QString::fromLatin1(o.picture.toBase64()));
            else if (!o.text.isEmpty())
                w.writeCharacters(o.text);
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    return data;
}

bool save(const Template& t, const QString& path, QString* error)
{
    QString reason;
    if (AtomicFile::write(path, toXml(t), &reason))
        return true;
    // The message names the file in native form together with the reason AtomicFile gave.
    if (error)
        *error = QCoreApplication::translate("Report", "Šablon izveštaja %1 ne može da se sačuva: %2").arg(QDir::toNativeSeparators(path), reason);
    return false;
}

} // namespace Report
