#pragma once
// A report template: a page with bands, each band with its objects. Positions and sizes
// are report units (1/96 inch); an object's position is relative to the top of its band.
// Files are the XML format of FORMAT.md.
#include <QByteArray>
#include <QColor>
#include <QList>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace Report {

enum class ObjectKind { Text, Line, Rect, Picture };

struct Object {
    ObjectKind kind = ObjectKind::Text;
    QString name;
    QRectF rect;
    QString text;
    QString fontFamily = QStringLiteral("Arial");
    double fontSize = 10;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    bool wordWrap = true;
    bool visible = true;
    QString format;   // display format of numbers (",0.00;-,0.00") or "date"
    QString boldWhen; // a field: while it is not empty the text is bold
    QString showWhen; // a field: the object prints only while it is set (not empty, 0 or false)
    QColor color = Qt::black;
    QColor fill;      // invalid: no fill
    double lineWidth = 1;
    bool frame = false;
    QByteArray picture; // PNG or JPEG bytes
    // Picture: the name of an image handed over with the data, or of a field that holds
    // one (a chart drawn for this print); the bytes above stand in when there is none.
    QString source;
};

enum class BandType {
    ReportTitle,
    PageHeader,
    MasterHeader,
    MasterData,
    DetailHeader,
    DetailData,
    DetailFooter,
    ReportSummary,
    PageFooter,
};

struct Band {
    QString name;
    BandType type = BandType::MasterData;
    double height = 20;
    QString dataset;          // MasterData and DetailData: the rows it walks
    bool visible = true;
    bool newPage = false;     // MasterData: every row after the first starts a new sheet
    bool keepTogether = true; // a band never splits; false is kept for the file only
    QList<Object> objects;
};

struct Template {
    QString title;
    QSizeF pageSize{794, 1123}; // A4 portrait
    QMarginsF margins{38, 38, 38, 38};
    QList<Band> bands;

    // Names compare without regard to letter case; null when there is none.
    Object* findObject(const QString& name);
    const Object* findObject(const QString& name) const;
    Band* findBand(const QString& name);
    const Band* findBand(const QString& name) const;
    // The band holding the object named `name`, null when there is none.
    Band* bandOf(const QString& name);
    // A name not yet used by any band or object, built from `prefix` ("Memo" -> "Memo7").
    QString unusedName(const QString& prefix) const;
};

QString bandTypeName(BandType type);
bool bandTypeFromName(const QString& name, BandType* type);
QString objectKindName(ObjectKind kind);

// Reading and writing. On failure `out` is left as it was and `error` names the file and
// what is wrong with it (missing, empty, truncated, not a report template, a bad value).
bool load(const QString& path, Template& out, QString* error);
bool loadFromData(const QByteArray& data, const QString& fileName, Template& out, QString* error);
QByteArray toXml(const Template& t);
// Replaces the file only once the whole new content is written.
bool save(const Template& t, const QString& path, QString* error);

} // namespace Report
