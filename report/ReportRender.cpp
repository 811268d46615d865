#include "ReportRender.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

namespace Report {

void paintPage(QPainter& p, const PreparedPage& page, double dpi)
{
    p.save();
    const double scale = dpi / 96.0;
    p.scale(scale, scale);
    // A report uses a handful of fonts over and over.
    QHash<QFont, std::pair<QFont, QFontMetricsF>> fonts;
    for (const PreparedItem& i : page.items) {
        switch (i.kind) {
        case ObjectKind::Text: {
            if (i.fill.isValid())
                p.fillRect(i.rect, i.fill);
            if (i.frame) {
                p.setPen(QPen(i.color, i.lineWidth));
                p.setBrush(Qt::NoBrush);
                p.drawRect(i.rect);
            }
            if (i.text.isEmpty())
                break;
            // The painter's scale already enlarges the text: size it for 96 units an inch.
            auto font = fonts.find(i.font);
            if (font == fonts.end()) {
                QFont f = i.font;
                f.setPointSizeF(i.font.pointSizeF() * 96.0 / dpi);
                font = fonts.insert(i.font, {f, QFontMetricsF(f, p.device())});
            }
            const QFont& f = font->first;
            const QFontMetricsF& fm = font->second;
            p.setFont(f);
            p.setPen(i.color);
            const QRectF box = i.rect.adjusted(2, 0, -2, 0);
            // A single line that fits is placed directly: laying out a paragraph costs far
            // more, and most texts of a report are such lines.
            if (!i.text.contains(QLatin1Char('\n')) && !(i.align & Qt::AlignJustify)) {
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
                    p.drawText(QPointF(x, y), i.text);
                    break;
                }
            }
            int flags = int(i.align);
            if (i.wordWrap)
                flags |= Qt::TextWordWrap;
            // drawText clips to the rectangle itself, and only when the text overflows it.
            p.drawText(box, flags, i.text);
            break;
        }
        case ObjectKind::Line:
            p.setPen(QPen(i.color, i.lineWidth));
            p.drawLine(i.rect.topLeft(), i.rect.bottomRight());
            break;
        case ObjectKind::Rect:
            p.setPen(i.lineWidth > 0 ? QPen(i.color, i.lineWidth) : QPen(Qt::NoPen));
            p.setBrush(i.fill.isValid() ? QBrush(i.fill) : QBrush(Qt::NoBrush));
            p.drawRect(i.rect);
            break;
        case ObjectKind::Picture:
            if (!i.image.isNull()) {
                // Kept in proportion inside its frame.
                QSizeF s = i.image.size();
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
    const QSize size = (report.pageSize * dpi / 96.0).toSize();
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    const int dpm = qRound(dpi / 0.0254);
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    if (page < 0 || page >= report.pages.size())
        return image;
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    paintPage(p, report.pages[page], dpi);
    return image;
}

bool writePdf(const PreparedReport& report, const QString& path, QString* error)
{
    const auto fail = [&](const QString& why) {
        if (error)
            *error = QStringLiteral("PDF %1 ne može da se upiše: %2").arg(QDir::toNativeSeparators(path), why);
        return false;
    };
    if (report.pages.isEmpty())
        return fail(QStringLiteral("izveštaj nema nijednu stranu."));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    {
        QPdfWriter writer(&file);
        constexpr int kDpi = 300;
        writer.setResolution(kDpi);
        writer.setTitle(report.title);
        writer.setCreator(QStringLiteral("Velmar"));
        writer.setPageSize(QPageSize(report.pageSize * 72.0 / 96.0, QPageSize::Point, QString(),
                                     QPageSize::ExactMatch));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter p;
        if (!p.begin(&writer))
            return fail(QStringLiteral("pisanje nije moguće."));
        for (int i = 0; i < report.pages.size(); ++i) {
            if (i > 0)
                writer.newPage();
            paintPage(p, report.pages[i], kDpi);
        }
        p.end();
    }
    if (!file.commit())
        return fail(file.errorString());
    return true;
}

} // namespace Report
