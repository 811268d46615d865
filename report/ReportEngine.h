#pragma once
// Preparation of a template over its data into pages, and the display formats.
#include "ReportData.h"
#include "ReportTemplate.h"

#include <QFont>
#include <QHash>
#include <QImage>
#include <QList>

namespace Report {

// One thing drawn on a prepared page, in report units from the page's top left corner.
struct PreparedItem {
    ObjectKind kind = ObjectKind::Text;
    QRectF rect;
    QString text;
    QFont font; // point size as in the template
    Qt::Alignment align;
    bool wordWrap = true;
    QColor color;
    QColor fill;
    double lineWidth = 1;
    bool frame = false;
    QImage image;
};

struct PreparedPage {
    QList<PreparedItem> items;
};

struct PreparedReport {
    QString title;
    QSizeF pageSize{794, 1123};
    QList<PreparedPage> pages;
    int pageCount() const { return int(pages.size()); }
    // Every text of a page, in drawing order (for search and tests).
    QStringList texts(int page) const;
};

// Data sources by the dataset names the bands use (compared without regard to case), and
// values for [name] placeholders that are no field (a laboratory's name, ...); a variable
// named DATE or TIME replaces the current date or time. Images are what a picture's
// `source` names (also without regard to case), drawn for this print only.
struct Data {
    QHash<QString, DataSource*> sources;
    QHash<QString, QString> variables;
    QHash<QString, QImage> images;
    void add(const QString& name, DataSource* source) { sources.insert(name.toLower(), source); }
    DataSource* find(const QString& name) const { return sources.value(name.toLower()); }
    void addImage(const QString& name, const QImage& image) { images.insert(name.toLower(), image); }
    // At most this many objects are drawn on all pages together, so that a template of many
    // objects over many rows ends in a message, not in exhausted memory.
    qint64 maxItems = kMaxPreparedItems;
    static constexpr qint64 kMaxPreparedItems = 2'000'000;
};

// Walks the master rows (and for each the detail rows) and lays the bands out on pages.
// False with `error` set when a dataset is missing or cannot be read; a master without
// rows gives no pages. Pages and drawn objects are capped (Data::maxItems) so that a damaged
// or overgrown template cannot run away; a band whose rows would pass the cap is refused
// before its rows are laid out.
bool prepare(const Template& t, const Data& data, PreparedReport& out, QString* error);

// A number in a display format of the form ",0.00;-,0.00" (positive;negative;zero
// sections, "0" a digit always shown, "#" a digit when needed, "," thousands, "." the
// decimal point; other characters printed as they are). The decimal point is always ".".
QString formatNumber(double value, const QString& format);
// A value as an object shows it: numbers through `format`, "date" shows an ISO date in the
// system's short date format, a whole double without decimals.
QString displayValue(const QVariant& value, const QString& format);

} // namespace Report
