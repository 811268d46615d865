/*
 * Draws prepared pages. paintPage draws one page's items on any painter, scaling report units of
 * 1/96 inch to the device's resolution. Text goes either through a fast single-line path or
 * through shownText, which shrinks text that does not fit its box and then cuts it. renderPage
 * paints into a white image for the screen. writePdf paints every page into a PDF at 300 dpi and
 * writes files through QSaveFile, so a failed write does not replace an existing file.
 */
#include "ReportRender.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSaveFile>

namespace Report {

namespace {
// Below this share of its size a text would no longer be read safely.
constexpr double kSmallest = 0.59;
// Shown in place of a single word that cannot fit even at the smallest size, so a number is never
// shown with digits missing.
const QString kCut = QStringLiteral("###");
const QChar kEllipsis(0x2026);

// With the painter scaled by dpi / 96, dividing the size by the same factor brings text out at its
// template size. At 300 dpi the scale is 3.125, so a 10 pt font is set as 3.2 pt.
QFont deviceFont(const QFont& font, double dpi)
{
    // The painter's scale already enlarges the text: size it for 96 units an inch.
    QFont f = font;
    f.setPointSizeF(font.pointSizeF() * 96.0 / dpi);
    return f;
}

bool fits(const QFontMetricsF& fm, const QRectF& box, int flags, const QString& text)
{
    const QRectF need = fm.boundingRect(box, flags, text);
    // Half a unit of slack keeps rounding in the measured size from rejecting text that fits.
    return need.width() <= box.width() + 0.5 && need.height() <= box.height() + 0.5;
}

QRectF textBox(const PreparedItem& i)
{
    // Two report units are kept clear on the left and on the right so that text does not touch a
    // frame.
    return i.rect.adjusted(2, 0, -2, 0);
}
} // namespace

ShownText shownText(const PreparedItem& item, const QPaintDevice* device, double dpi)
{
    ShownText s{deviceFont(item.font, dpi), item.text, int(item.align)};
    if (item.wordWrap)
        s.flags |= Qt::TextWordWrap;
    const QRectF box = textBox(item);
    if (fits(QFontMetricsF(s.font, device), box, s.flags, s.text))
        return s;
    const double size = s.font.pointSizeF();
    // Each step takes 90 % of the full size times the last factor: 0.9, 0.81, 0.729, 0.656, 0.590.
    // The next factor, 0.531, is below kSmallest, so five smaller sizes are tried.
    for (double k = 0.9; k >= kSmallest; k *= 0.9) {
        s.font.setPointSizeF(size * k);
        if (fits(QFontMetricsF(s.font, device), box, s.flags, s.text))
            return s;
    }
    static const QRegularExpression blank(QStringLiteral("\\s"));
    // Text without inner whitespace is a single word. It becomes the mark at its full size again,
    // on one line.
    if (!s.text.trimmed().contains(blank)) {
        s.font.setPointSizeF(size);
        s.text = kCut;
        s.flags &= ~Qt::TextWordWrap;
        return s;
    }
    // The longest beginning that fits with the mark; a long word may break anywhere.
    s.flags |= Qt::TextWrapAnywhere;
    const QFontMetricsF fm(s.font, device);
    // Binary search over prefix lengths, where each candidate is trimmed and gets the ellipsis.
    // mid rounds up, so lo always advances and the loop ends. The search runs at the smallest size
    // tried, since the font is not reset here.
    qsizetype lo = 0, hi = s.text.size();
    while (lo < hi) {
        const qsizetype mid = (lo + hi + 1) / 2;
        if (fits(fm, box, s.flags, s.text.left(mid).trimmed() + kEllipsis))
            lo = mid;
        else
            hi = mid - 1;
    }
    // When not even one character fits with the ellipsis, the mark is shown instead.
    s.text = lo > 0 ? s.text.left(lo).trimmed() + kEllipsis : kCut;
    return s;
}

void paintPage(QPainter& p, const PreparedPage& page, double dpi)
{
    // Painter state is saved and restored so the scale does not compound when one painter draws
    // many pages, as in printing and PDF output.
    p.save();
    const double scale = dpi / 96.0;
    p.scale(scale, scale);
    // A report uses a handful of fonts over and over.
    QHash<QFont, std::pair<QFont, QFontMetricsF>> fonts;
    for (const PreparedItem& i : page.items) {
        switch (i.kind) {
        case ObjectKind::Text: {
            // Fill, then frame, then text, so the text stays on top.
            if (i.fill.isValid())
                p.fillRect(i.rect, i.fill);
            if (i.frame) {
                p.setPen(QPen(i.color, i.lineWidth));
                p.setBrush(Qt::NoBrush);
                p.drawRect(i.rect);
            }
            // An empty text still gets its fill and frame.
            if (i.text.isEmpty())
                break;
            auto font = fonts.find(i.font);
            if (font == fonts.end()) {
                const QFont f = deviceFont(i.font, dpi);
                font = fonts.insert(i.font, {f, QFontMetricsF(f, p.device())});
            }
            const QFont& f = font->first;
            const QFontMetricsF& fm = font->second;
            p.setPen(i.color);
            const QRectF box = textBox(i);
            // A single line that fits is placed directly: laying out a paragraph costs far
            // more, and most texts of a report are such lines.
            if (!i.text.contains(QLatin1Char('\n')) && !(i.align & Qt::AlignJustify)) {
                // Alignment is applied by hand, with left and vertical centre as the defaults. For
                // example, with a box height of 20, a line height of 14 and an ascent of 11, the
                // baseline is y = top + 3 + 11.
                const double w = fm.horizontalAdvance(i.text);
                if (w <= box.width() && fm.height() <= box.height() + 0.5) {
                    double x = box.left();
                    if (i.align & Qt::AlignHCenter)
                        x = box.left() + (box.width() - w) / 2;
                    else if (i.align & Qt::AlignRight)
                        x = box.right() - w;
                    double y = box.top() + (box.height() - fm.height()) / 2 + fm.ascent();
                    if (i.align & Qt::AlignTop)
                        y = box.top() + fm.ascent();
                    else if (i.align & Qt::AlignBottom)
                        y = box.bottom() - fm.descent();
                    p.setFont(f);
                    p.drawText(QPointF(x, y), i.text);
                    break;
                }
            }
            // Multi-line, justified or overflowing text goes through shownText, which may shrink
            // or cut it.
            const ShownText shown = shownText(i, p.device(), dpi);
            p.setFont(shown.font);
            p.drawText(box, shown.flags, shown.text);
            break;
        }
        case ObjectKind::Line:
            p.setPen(QPen(i.color, i.lineWidth));
            // The line runs from corner to corner of its rect, so a horizontal line has a rect of
            // height 0.
            p.drawLine(i.rect.topLeft(), i.rect.bottomRight());
            break;
        case ObjectKind::Rect:
            // A line width of 0 draws no outline, leaving only the fill.
            p.setPen(i.lineWidth > 0 ? QPen(i.color, i.lineWidth) : QPen(Qt::NoPen));
            p.setBrush(i.fill.isValid() ? QBrush(i.fill) : QBrush(Qt::NoBrush));
            p.drawRect(i.rect);
            break;
        case ObjectKind::Picture:
            if (!i.image.isNull()) {
                // Kept in proportion inside its frame.
                QSizeF s = i.image.size();
                // For example, a 200x100 image in a 100x100 frame becomes 100x50 and is moved down
                // by 25 to sit in the middle.
                s.scale(i.rect.size(), Qt::KeepAspectRatio);
                const QRectF target(i.rect.topLeft() + QPointF((i.rect.width() - s.width()) / 2,
                                                               (i.rect.height() - s.height()) / 2), s);
                p.drawImage(target, i.image);
            }
            if (i.frame) {
                p.setPen(QPen(i.color, i.lineWidth));
                p.setBrush(Qt::NoBrush);
                p.drawRect(i.rect);
            }
            break;
        }
    }
    p.restore();
}

QImage renderPage(const PreparedReport& report, int page, double dpi)
{
    // Report units are 1/96 inch, so at 144 dpi a 794x1123 page becomes 1191x1685 pixels.
    const QSize size = (report.pageSize * dpi / 96.0).toSize();
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    // The image carries its resolution: 96 dpi gives 3780 dots per meter.
    const int dpm = qRound(dpi / 0.0254);
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    // An index outside the report gives a blank page rather than a failure.
    if (page < 0 || page >= report.pages.size())
        return image;
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    paintPage(p, report.pages[page], dpi);
    return image;
}

namespace {
// Always returns false, so callers can return its result directly.
bool pdfFailed(const QString& name, const QString& why, QString* error)
{
    if (error)
        *error = QCoreApplication::translate("Report", "PDF %1 ne može da se upiše: %2").arg(QDir::toNativeSeparators(name), why);
    return false;
}
} // namespace

bool writePdf(const PreparedReport& report, QIODevice* device, const QString& name, QString* error)
{
    if (report.pages.isEmpty())
        return pdfFailed(name, QCoreApplication::translate("Report", "izveštaj nema nijednu stranu."), error);
    QPdfWriter writer(device);
    constexpr int kDpi = 300;
    // At 300 dpi paintPage scales report units by 3.125.
    writer.setResolution(kDpi);
    writer.setTitle(report.title);
    writer.setCreator(QStringLiteral("Velmar"));
    // The page size in points is 3/4 of the size in report units, so 794x1123 becomes 595.5x842.25
    // points. With zero margins, the painter's origin is the page's corner.
    writer.setPageSize(QPageSize(report.pageSize * 72.0 / 96.0, QPageSize::Point, QString(), QPageSize::ExactMatch));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter p;
    if (!p.begin(&writer))
        return pdfFailed(name, QCoreApplication::translate("Report", "pisanje nije moguće."), error);
    for (int i = 0; i < report.pages.size(); ++i) {
        if (i > 0)
            writer.newPage();
        paintPage(p, report.pages[i], kDpi);
    }
    p.end();
    return true;
}

bool writePdf(const PreparedReport& report, const QString& path, QString* error)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit. Returning early
    // without a commit leaves any existing file at path unchanged.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return pdfFailed(path, file.errorString(), error);
    if (!writePdf(report, &file, path, error))
        return false;
    if (!file.commit())
        return pdfFailed(path, file.errorString(), error);
    return true;
}

} // namespace Report
