#include "ReportPreview.h"

#include "ReportRender.h"

#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>

namespace Report {

PreviewWidget::PreviewWidget(QWidget* parent) : QScrollArea(parent)
{
    setObjectName(QStringLiteral("frPreview1"));
    canvas = new QLabel;
    canvas->setAlignment(Qt::AlignCenter);
    setWidget(canvas);
    setWidgetResizable(false);
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setBackgroundRole(QPalette::Dark);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void PreviewWidget::setReport(const PreparedReport& report)
{
    prepared = report;
    page = 0;
    redraw();
}

void PreviewWidget::setPage(int index)
{
    if (prepared.pages.isEmpty())
        return;
    index = qBound(0, index, prepared.pageCount() - 1);
    if (index == page && canvas->pixmap().isNull() == false)
        return;
    page = index;
    redraw();
    verticalScrollBar()->setValue(0);
}

void PreviewWidget::setZoom(double zoom)
{
    factor = qBound(0.25, zoom, 4.0);
    redraw();
}

void PreviewWidget::fitWidth()
{
    const double available = viewport()->width() - 20;
    if (available > 50)
        setZoom(available / prepared.pageSize.width());
}

void PreviewWidget::redraw()
{
    const double dpi = 96.0 * factor * devicePixelRatioF();
    QImage image = renderPage(prepared, page, dpi);
    image.setDevicePixelRatio(devicePixelRatioF());
    canvas->setPixmap(QPixmap::fromImage(image));
    canvas->resize(canvas->sizeHint());
    emit pageChanged(page, prepared.pageCount());
}

bool printReport(const PreparedReport& report, QPrinter& printer)
{
    if (report.pages.isEmpty())
        return false;
    int from = 1, to = report.pageCount();
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = qMax(1, printer.fromPage());
        to = qMin(report.pageCount(), printer.toPage() > 0 ? printer.toPage() : to);
    } else if (printer.printRange() == QPrinter::CurrentPage) {
        // The caller sets the range to the page on screen before printing.
    }
    printer.setFullPage(true);
    QPainter p;
    if (!p.begin(&printer))
        return false;
    const double dpi = printer.resolution();
    for (int i = from; i <= to; ++i) {
        if (i > from)
            printer.newPage();
        paintPage(p, report.pages[i - 1], dpi);
    }
    return p.end();
}

} // namespace Report
