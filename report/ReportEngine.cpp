/*
 * Lays out a template against its data sources as pages of positioned items, and formats values
 * for printing. prepare builds a Builder whose run first sorts the bands into page-level lists and
 * master/detail groups, then walks each master row and, for each, every detail source opened
 * against that row, placing bands top to bottom. The page state (y, bottom, bodyStart, pageOpen)
 * is shared by startPage, endPage, ensure and put, and a band that does not fit closes the page
 * and repeats the headings on the next. Texts are expanded from bracketed names as they are
 * placed. The total page count is filled in only after every page exists.
 */
#include "ReportEngine.h"

#include "RegionalFormat.h"

#include <QCoreApplication>
#include <QDate>
#include <QRegularExpression>
#include <QTime>

#include <cmath>

namespace Report {

// An index outside the pages gives an empty list; otherwise the page's non-empty text items come
// back in the order they were placed.
QStringList PreparedReport::texts(int page) const
{
    QStringList t;
    if (page < 0 || page >= pages.size())
        return t;
    for (const PreparedItem& i : pages[page].items)
        if (i.kind == ObjectKind::Text && !i.text.isEmpty())
            t << i.text;
    return t;
}

QString formatNumber(double value, const QString& format)
{
    // NaN and infinities skip the pattern entirely.
    if (!std::isfinite(value))
        return QString::number(value);
    const QStringList sections = format.split(QLatin1Char(';'));
    QString section = sections.value(0);
    bool ownSign = false;
    // Only a present, non-empty negative section carries its own sign; otherwise the first section
    // is used and a minus is added at the end.
    if (value < 0 && sections.size() > 1 && !sections[1].isEmpty()) {
        section = sections[1];
        value = -value;
        ownSign = true;
    } else if (value == 0 && sections.size() > 2 && !sections[2].isEmpty()) {
        section = sections[2];
    }
    static const QString placeholders = QStringLiteral("0#.,");
    int start = -1, end = -1;
    // Everything from the first to the last of "0#.," is the number's pattern; text before and
    // after it is kept as prefix and suffix.
    for (int i = 0; i < section.size(); ++i) {
        if (placeholders.contains(section[i])) {
            if (start < 0)
                start = i;
            end = i;
        }
    }
    if (start < 0)
        return section; // a section of literal text only
    const QString body = section.mid(start, end - start + 1);
    const int point = body.indexOf(QLatin1Char('.'));
    const QString intPart = point < 0 ? body : body.left(point);
    const QString decPart = point < 0 ? QString() : body.mid(point + 1);
    // A comma anywhere in the integer part turns on grouping by three; its position is not used.
    const bool thousands = intPart.contains(QLatin1Char(','));
    const int minInt = int(intPart.count(QLatin1Char('0')));
    const int minDec = int(decPart.count(QLatin1Char('0')));
    const int maxDec = minDec + int(decPart.count(QLatin1Char('#')));

    // Rounds to the most decimals allowed, then drops trailing zeros beyond the count of '0's:
    // "0.0#" on 2.5 gives "2.50", then "2.5".
    QString digits = QString::number(std::fabs(value), 'f', maxDec);
    QString whole = digits, frac;
    if (const int p = digits.indexOf(QLatin1Char('.')); p >= 0) {
        whole = digits.left(p);
        frac = digits.mid(p + 1);
    }
    while (frac.size() > minDec && frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    // With no '0' before the point, a zero whole part disappears: "#.00" on 0.5 gives ".50".
    if (whole == QLatin1String("0") && minInt == 0)
        whole.clear();
    while (whole.size() < minInt)
        whole.prepend(QLatin1Char('0'));
    if (thousands) {
        for (int i = int(whole.size()) - 3; i > 0; i -= 3)
            whole.insert(i, QLatin1Char(','));
    }
    QString number = whole;
    if (!frac.isEmpty())
        number += QLatin1Char('.') + frac;
    // The minus is added only if a nonzero digit survived rounding, so -0.001 with "0.00" prints
    // "0.00", not "-0.00".
    const bool zero = !number.contains(QRegularExpression(QStringLiteral("[1-9]")));
    if (value < 0 && !ownSign && !zero)
        number.prepend(QLatin1Char('-'));
    return section.left(start) + number + section.mid(end + 1);
}

// Null or invalid values print as nothing. The "date" format takes a QDate, or parses the first
// ten characters as an ISO date, and formats it with kratakDatum; text that does not parse is
// returned as is. Any other format applies formatNumber to numeric values or to text that parses
// as a number. Without a format, doubles and floats use 12 significant digits, so 0.1+0.2 shows as
// 0.3.
QString displayValue(const QVariant& value, const QString& format)
{
    if (!value.isValid() || value.isNull())
        return {};
    if (format.compare(QLatin1String("date"), Qt::CaseInsensitive) == 0) {
        QDate d = value.typeId() == QMetaType::QDate ? value.toDate()
                                                      : QDate::fromString(value.toString().left(10), Qt::ISODate);
        return d.isValid() ? kratakDatum(d) : value.toString();
    }
    const int type = value.typeId();
    const bool numeric = type == QMetaType::Double || type == QMetaType::Int || type == QMetaType::LongLong ||
                         type == QMetaType::Float || type == QMetaType::UInt || type == QMetaType::ULongLong;
    if (!format.isEmpty()) {
        bool ok = numeric;
        double d = numeric ? value.toDouble() : value.toString().trimmed().toDouble(&ok);
        if (ok)
            return formatNumber(d, format);
        return value.toString();
    }
    if (type == QMetaType::Double || type == QMetaType::Float)
        return QString::number(value.toDouble(), 'g', 12);
    return value.toString();
}

namespace {
// run replaces this character in every item's text with the final page count once all pages exist.
const QChar kTotalPages(0xE000); // stands for the page count until it is known
// Checked before each master and each detail row is placed.
constexpr int kMaxPages = 20000;

// A detail data band together with the detail headers that came just before it in the template.
struct DetailSet {
    QList<const Band*> headers;
    const Band* data = nullptr;
};

// One master data band, the master headers before it, the detail sets after it, and the detail
// footers that follow it until the next master band.
struct Group {
    QList<const Band*> masterHeaders;
    const Band* master = nullptr;
    QList<DetailSet> details;
    QList<const Band*> footers;
};

class Builder
{
public:
    Builder(const Template& tpl, const Data& d, PreparedReport& o) : t(tpl), data(d), out(o) {}

    bool run(QString* error)
    {
        // The output is reset first, so nothing from an earlier preparation is left in it.
        out = PreparedReport();
        out.title = t.title;
        out.pageSize = t.pageSize;
        classify();
        bool ok = true;
        // Without a master band only the summaries are placed, and a page is started even if there
        // are none, so such a report has at least one page.
        if (groups.isEmpty()) {
            for (const Band* b : summaries)
                put(*b);
            if (!pageOpen)
                startPage();
        } else {
            for (const Group& g : groups) {
                if (!runGroup(g)) {
                    ok = false;
                    break;
                }
            }
            // Each summary gets a fit check, so it can move to a new page rather than overrun the
            // footers.
            if (ok && pageOpen) {
                for (const Band* b : summaries) {
                    ensure(b->height);
                    put(*b);
                }
            }
        }
        // On failure every page is discarded and only the first recorded message is reported.
        if (!ok) {
            out.pages.clear();
            if (error)
                *error = message;
            return false;
        }
        if (pageOpen)
            endPage();
        // The page count is final only after the last page is closed.
        const QString total = QString::number(out.pages.size());
        for (PreparedPage& p : out.pages)
            for (PreparedItem& i : p.items)
                if (i.text.contains(kTotalPages))
                    i.text.replace(kTotalPages, total);
        return true;
    }

private:
    const Template& t;
    const Data& data;
    PreparedReport& out;
    QString message;

    QList<const Band*> titles, pageHeaders, pageFooters, summaries;
    QList<Group> groups;
    // Embedded picture bytes are decoded once per object and reused on every row.
    QHash<const Object*, QImage> pictures;
    // Items of one object share its font (and its bold variant) instead of a copy each.
    QHash<std::pair<const Object*, bool>, QFont> fonts;
    // Count of items placed so far, compared with data.maxItems.
    qint64 items = 0;

    bool pageOpen = false;
    bool firstPage = true;
    // y is where the next band goes; bottom is where the page footers begin; bodyStart is y just
    // after the page's repeated headings, which ensure uses to tell an empty page.
    double y = 0, bottom = 0, bodyStart = 0;
    // Sources whose current row answers field names; later entries are searched first.
    QList<const DataSource*> active;
    const Group* currentGroup = nullptr;
    const DetailSet* currentDetail = nullptr;

    // A hidden band takes no room when fits are measured, matching put, which places nothing for
    // it.
    static double height(const Band& b) { return b.visible ? b.height : 0; }

    // One pass in template order: header bands wait in pending lists until their data band claims
    // them, and a master band also drops any unclaimed detail headers. Detail data and footer
    // bands that come before any master are ignored.
    void classify()
    {
        Group* g = nullptr;
        QList<const Band*> pendingMasterHeaders, pendingDetailHeaders;
        for (const Band& b : t.bands) {
            switch (b.type) {
            case BandType::ReportTitle: titles << &b; break;
            case BandType::PageHeader: pageHeaders << &b; break;
            case BandType::PageFooter: pageFooters << &b; break;
            case BandType::ReportSummary: summaries << &b; break;
            case BandType::MasterHeader: pendingMasterHeaders << &b; break;
            case BandType::MasterData:
                groups.append(Group());
                g = &groups.last();
                g->master = &b;
                g->masterHeaders = pendingMasterHeaders;
                pendingMasterHeaders.clear();
                pendingDetailHeaders.clear();
                break;
            case BandType::DetailHeader: pendingDetailHeaders << &b; break;
            case BandType::DetailData:
                if (g) {
                    g->details.append({pendingDetailHeaders, &b});
                    pendingDetailHeaders.clear();
                }
                break;
            case BandType::DetailFooter:
                if (g)
                    g->footers << &b;
                break;
            }
        }
    }

    // Keeps only the first message and returns false, so callers can return fail(...) directly.
    bool fail(const QString& m)
    {
        if (message.isEmpty())
            message = m;
        return false;
    }

    // Checked per row, after earlier rows are placed; roomFor checks a band's rows ahead of time.
    bool tooLarge() const { return items > data.maxItems; }
    QString tooLargeMessage() const
    {
        return QCoreApplication::translate("Report", "Izveštaj je prevelik: na stranama bi bilo više od %1 objekata. Smanjite broj "
                              "objekata u trakama šablona ili broj redova koji se štampaju.")
            .arg(data.maxItems);
    }
    // Refuses, before laying them out, rows of a band that would pass the cap.
    bool roomFor(const Band& b, int rows)
    {
        // Example: 900 items placed, cap 1000, a band with 5 objects and 30 rows: 900 + 150 >
        // 1000, so it fails before any row is laid out. A hidden band always passes; objects
        // hidden one by one still count.
        if (!b.visible || items + qint64(rows) * b.objects.size() <= data.maxItems)
            return true;
        return fail(QCoreApplication::translate("Report", "Izveštaj je prevelik: traka %1 ima %2 objekata i %3 redova, a na stranama može "
                                   "biti najviše %4 objekata. Smanjite broj objekata u traci ili broj redova.")
                        .arg(b.name)
                        .arg(b.objects.size())
                        .arg(rows)
                        .arg(data.maxItems));
    }

    // The page footers' height is reserved first, so bottom already excludes them. The titles go
    // only on the first page, then the page headers, then the headings of the current master and
    // detail, so a detail continuing on a new page is headed again.
    void startPage()
    {
        out.pages.append(PreparedPage());
        pageOpen = true;
        y = t.margins.top();
        double footers = 0;
        for (const Band* b : pageFooters)
            footers += height(*b);
        bottom = t.pageSize.height() - t.margins.bottom() - footers;
        if (firstPage) {
            firstPage = false;
            for (const Band* b : titles)
                put(*b);
        }
        for (const Band* b : pageHeaders)
            put(*b);
        if (currentGroup)
            for (const Band* b : currentGroup->masterHeaders)
                put(*b);
        if (currentDetail)
            for (const Band* b : currentDetail->headers)
                put(*b);
        bodyStart = y;
    }

    void endPage()
    {
        // Page footers are placed from bottom down, without touching the flow position.
        double fy = bottom;
        const double saved = y;
        y = fy;
        for (const Band* b : pageFooters)
            put(*b);
        y = saved;
        pageOpen = false;
    }

    // Starts a new page unless `h` fits; a band taller than an empty page goes on anyway.
    void ensure(double h)
    {
        if (!pageOpen) {
            startPage();
            return;
        }
        // The 0.01 absorbs rounding. Example: bottom 280, bodyStart 40, y 270, h 20: 290 > 280.01
        // and 270 > 40.01, so a new page starts; at y 40 the band would stay.
        if (y + h > bottom + 0.01 && y > bodyStart + 0.01)
            newPage();
    }

    void newPage()
    {
        if (pageOpen)
            endPage();
        startPage();
    }

    bool runGroup(const Group& g)
    {
        // A missing data source fails the whole report, not just this group.
        DataSource* master = data.find(g.master->dataset);
        if (!master)
            return fail(QCoreApplication::translate("Report", "Izveštaj nema skup podataka %1.").arg(g.master->dataset));
        QString why;
        // The master is opened with no parent row.
        if (!master->open(nullptr, &why))
            return fail(why);
        if (!roomFor(*g.master, master->rowCount()))
            return false;
        QList<DataSource*> details;
        for (const DetailSet& d : g.details) {
            DataSource* s = data.find(d.data->dataset);
            if (!s)
                return fail(QCoreApplication::translate("Report", "Izveštaj nema skup podataka %1.").arg(d.data->dataset));
            details << s;
        }
        bool firstRow = true;
        for (master->first(); !master->eof(); master->next()) {
            if (out.pages.size() > kMaxPages)
                return fail(QCoreApplication::translate("Report", "Izveštaj ima više od %1 strana.").arg(kMaxPages));
            if (tooLarge())
                return fail(tooLargeMessage());
            active = {master};
            // With the band's new-page flag, each master row after the first starts a page; the
            // first follows whatever came before.
            if (g.master->newPage && !firstRow && pageOpen)
                newPage();
            // Master headers are placed here once; after that startPage repeats them through
            // currentGroup.
            if (firstRow) {
                for (const Band* b : g.masterHeaders) {
                    ensure(height(*b));
                    put(*b);
                }
            }
            // Set only after the first headers are placed, so a page break while placing them does
            // not put them twice.
            currentGroup = &g;
            firstRow = false;
            // A master row is kept with the headings and the first row of its details.
            double keep = height(*g.master);
            if (!g.details.isEmpty()) {
                for (const Band* b : g.details.first().headers)
                    keep += height(*b);
                keep += height(*g.details.first().data);
            }
            // Example: master 10, detail header 8, first detail row 6 gives ensure(24).
            ensure(keep);
            put(*g.master);
            for (int i = 0; i < g.details.size(); ++i) {
                DataSource* d = details[i];
                // Each master row reopens the detail source against that row.
                if (!d->open(master, &why))
                    return fail(why);
                // A detail with no rows puts neither its headers nor rows.
                if (d->rowCount() == 0)
                    continue;
                if (!roomFor(*g.details[i].data, d->rowCount()))
                    return false;
                for (const Band* b : g.details[i].headers) {
                    // Each detail header needs room for itself and one data row, so a header is
                    // never left alone at the foot of a page.
                    ensure(height(*b) + height(*g.details[i].data));
                    put(*b);
                }
                currentDetail = &g.details[i]; // from here on its headings open every new page
                active = {master, d};
                for (d->first(); !d->eof(); d->next()) {
                    if (out.pages.size() > kMaxPages)
                        return fail(QCoreApplication::translate("Report", "Izveštaj ima više od %1 strana.").arg(kMaxPages));
                    if (tooLarge())
                        return fail(tooLargeMessage());
                    ensure(height(*g.details[i].data));
                    put(*g.details[i].data);
                }
                currentDetail = nullptr;
                active = {master};
            }
            // All footers are fitted as one block so they stay on the same page.
            double footers = 0;
            for (const Band* b : g.footers)
                footers += height(*b);
            ensure(footers);
            for (const Band* b : g.footers)
                put(*b);
        }
        currentGroup = nullptr;
        active.clear();
        return true;
    }

    QString lookup(const QString& name, bool* found) const
    {
        *found = true;
        const QString upper = name.toUpper();
        // Names are matched case-insensitively; PAGE# is the number of pages so far, which is the
        // current page while it is open.
        if (upper == QLatin1String("PAGE#"))
            return QString::number(out.pages.size());
        if (upper == QLatin1String("TOTALPAGES"))
            return QString(kTotalPages);
        if (upper == QLatin1String("DATE"))
            return kratakDatum(QDate::currentDate());
        if (upper == QLatin1String("TIME"))
            return QTime::currentTime().toString(QStringLiteral("HH:mm"));
        *found = false;
        return {};
    }

    bool field(const QString& name, QVariant* v) const
    {
        // "source.field" is looked up in that source, with optional double quotes around the
        // field; if that fails, or the name has no dot after its first character, the whole name
        // is searched in the active sources from the last, so a detail field hides a master field
        // of the same name.
        const int dot = name.indexOf(QLatin1Char('.'));
        if (dot > 0) {
            const DataSource* s = data.find(name.left(dot).trimmed());
            QString f = name.mid(dot + 1).trimmed();
            if (f.size() >= 2 && f.startsWith(QLatin1Char('"')) && f.endsWith(QLatin1Char('"')))
                f = f.mid(1, f.size() - 2);
            if (s && s->hasField(f)) {
                *v = s->value(f);
                return true;
            }
        }
        for (auto it = active.crbegin(); it != active.crend(); ++it) {
            if ((*it)->hasField(name)) {
                *v = (*it)->value(name);
                return true;
            }
        }
        return false;
    }

    QString expand(const QString& text, const QString& format) const
    {
        if (!text.contains(QLatin1Char('[')))
            return text;
        QString result;
        int i = 0;
        while (i < text.size()) {
            // Each [name] is replaced; a '[' with no closing ']' leaves the rest of the text as it
            // is.
            const int open = text.indexOf(QLatin1Char('['), i);
            const int close = open < 0 ? -1 : text.indexOf(QLatin1Char(']'), open + 1);
            if (open < 0 || close < 0) {
                result += text.mid(i);
                break;
            }
            result += text.mid(i, open - i);
            const QString name = text.mid(open + 1, close - open - 1).trimmed();
            QVariant v;
            bool found = false;
            const QString special = lookup(name, &found);
            // A data variable wins over the special names, which win over fields; an unresolved
            // name is copied back with its brackets.
            if (data.variables.contains(name))
                result += data.variables.value(name); // also stands in for DATE and TIME
            else if (found)
                result += special;
            else if (field(name, &v))
                result += displayValue(v, format);
            else if (data.variables.contains(name))
                result += data.variables.value(name);
            else
                result += text.mid(open, close - open + 1);
            i = close + 1;
        }
        return result;
    }

    bool shown(const Object& o) const
    {
        // With a condition, the object shows only if the field exists, is not null, and is not
        // empty, "0" or "false" in any case; "0.0" still shows.
        if (o.showWhen.isEmpty())
            return true;
        QVariant v;
        if (!field(o.showWhen, &v) || v.isNull())
            return false;
        const QString text = v.toString().trimmed();
        return !text.isEmpty() && text != QLatin1String("0") && text.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0;
    }

    // The image a picture's source names: one handed over with the data, else a field of the
    // current rows holding an image or the bytes of a PNG or JPEG file.
    QImage supplied(const QString& name) const
    {
        // Supplied images are looked up under the lower-cased name.
        const auto it = data.images.constFind(name.toLower());
        if (it != data.images.constEnd())
            return *it;
        QVariant v;
        if (!field(name, &v) || v.isNull())
            return {};
        if (v.typeId() == QMetaType::QImage)
            return v.value<QImage>();
        if (v.typeId() == QMetaType::QByteArray)
            return QImage::fromData(v.toByteArray());
        return {};
    }

    void put(const Band& b)
    {
        // A hidden band places nothing and does not move y.
        if (!b.visible)
            return;
        // Opens a page without a fit check; callers use ensure first when a break is wanted.
        if (!pageOpen)
            startPage();
        PreparedPage& page = out.pages.last();
        const QPointF origin(t.margins.left(), y);
        for (const Object& o : b.objects) {
            if (!o.visible || !shown(o))
                continue;
            PreparedItem item;
            item.kind = o.kind;
            // Object rectangles are relative to their band, so they are shifted to the left margin
            // and the current y.
            item.rect = o.rect.translated(origin);
            item.color = o.color;
            item.fill = o.fill;
            item.lineWidth = o.lineWidth;
            item.frame = o.frame;
            item.align = o.align;
            item.wordWrap = o.wordWrap;
            if (o.kind == ObjectKind::Text) {
                item.text = expand(o.text, o.format);
                bool bold = o.bold;
                if (!o.boldWhen.isEmpty()) {
                    QVariant v;
                    // Any non-empty value makes the text bold, including "0", unlike the
                    // visibility rule in shown.
                    if (field(o.boldWhen, &v) && !v.toString().trimmed().isEmpty())
                        bold = true;
                }
                auto font = fonts.find({&o, bold});
                if (font == fonts.end()) {
                    QFont f(o.fontFamily);
                    f.setPointSizeF(o.fontSize);
                    f.setBold(bold);
                    f.setItalic(o.italic);
                    f.setUnderline(o.underline);
                    font = fonts.insert({&o, bold}, f);
                }
                item.font = *font;
            } else if (o.kind == ObjectKind::Picture) {
                if (!o.source.isEmpty())
                    item.image = supplied(o.source);
                // An empty or unresolved source falls back to the picture embedded in the
                // template.
                if (item.image.isNull()) {
                    auto it = pictures.find(&o);
                    if (it == pictures.end())
                        it = pictures.insert(&o, QImage::fromData(o.picture));
                    item.image = *it;
                }
            }
            page.items << item;
            ++items;
        }
        // y advances by the full band height even when every object in it was hidden.
        y += b.height;
    }
};
} // namespace

// On failure it returns false, sets the message if asked, and leaves the output with no pages.
bool prepare(const Template& t, const Data& data, PreparedReport& out, QString* error)
{
    Builder b(t, data, out);
    return b.run(error);
}

} // namespace Report
