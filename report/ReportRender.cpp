#include "ReportRender.h"

#include <QDir>
#include <QFileInfo>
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
            QFont f = i.font;
            // The painter's scale already enlarges the text: size it for 96 units an inch.
            f.setPointSizeF(i.font.pointSizeF() * 96.0 / dpi);
            p.setFont(f);
            p.setPen(i.color);
            int flags = int(i.align);
            if (i.wordWrap)
                flags |= Qt::TextWordWrap;
            p.save();
            p.setClipRect(i.rect.adjusted(-1, -1, 1, 1));
            p.drawText(i.rect.adjusted(2, 0, -2, 0), flags, i.text);
            p.restore();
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
