/*
 * Shows prepared report pages on screen and sends them to a printer or a PDF file. PreviewWidget
 * keeps its own copy of the prepared report and renders only the current page, at a resolution
 * made of the zoom and the screen's pixel ratio. It announces each redraw through pageChanged.
 * PreviewDialog wraps the widget with buttons, window shortcuts and a zoom box, and updates its
 * page label from that signal. previewTemplate loads and prepares a template before showing the
 * dialog, and the printing and PDF helpers work from the same prepared pages the widget shows.
 */
#include "ReportPreview.h"

#include "ReportRender.h"

#include "YUDlg.h"

#include <QCoreApplication>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStandardPaths>
#include <QToolButton>
#include <QVBoxLayout>

namespace Report {

PreviewWidget::PreviewWidget(QWidget* parent) : QScrollArea(parent)
{
    setObjectName(QStringLiteral("frPreview1"));
    canvas = new QLabel;
    canvas->setAlignment(Qt::AlignCenter);
    setWidget(canvas);
    // The label keeps the rendered page's own size, so a zoomed page larger than the view scrolls
    // instead of shrinking.
    setWidgetResizable(false);
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setBackgroundRole(QPalette::Dark);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void PreviewWidget::setReport(const PreparedReport& report)
{
    prepared = report;
    // A new report always starts at its first page, because the old index could lie beyond the new
    // page count.
    page = 0;
    redraw();
}

void PreviewWidget::setPage(int index)
{
    // With no pages the clamp below would have an upper bound of -1, so nothing is done.
    if (prepared.pages.isEmpty())
        return;
    // Out-of-range requests are clamped: with 5 pages, 7 becomes 4 and -1 becomes 0, so next and
    // previous stay put at the ends.
    index = qBound(0, index, prepared.pageCount() - 1);
    // The same page is redrawn only when nothing is shown yet, so nextPage on the last page costs
    // nothing.
    if (index == page && canvas->pixmap().isNull() == false)
        return;
    page = index;
    redraw();
    // A newly chosen page is shown from its top, not at the previous page's scroll position.
    verticalScrollBar()->setValue(0);
}

void PreviewWidget::setZoom(double zoom)
{
    // Zoom is held between a quarter and four times the page's size, which bounds the size of the
    // rendered image.
    factor = qBound(0.25, zoom, 4.0);
    redraw();
}

void PreviewWidget::fitWidth()
{
    // 20 pixels are left around the page. For example, an 814-pixel viewport gives 794 / 794 =
    // zoom 1.0 for the default page width. A viewport of 50 or fewer usable pixels leaves the zoom
    // unchanged.
    const double available = viewport()->width() - 20;
    if (available > 50)
        setZoom(available / prepared.pageSize.width());
}

void PreviewWidget::redraw()
{
    // The page is rendered at physical pixels: zoom 1.25 on a screen with pixel ratio 2 gives 240
    // dpi. Marking the image with that ratio then shows it at its logical size.
    const double dpi = 96.0 * factor * devicePixelRatioF();
    QImage image = renderPage(prepared, page, dpi);
    image.setDevicePixelRatio(devicePixelRatioF());
    canvas->setPixmap(QPixmap::fromImage(image));
    // The widget is not resizable, so the label must be sized to the new pixmap by hand.
    canvas->resize(canvas->sizeHint());
    // Emitted on every redraw, zoom changes included, so listeners always see the current page and
    // count.
    emit pageChanged(page, prepared.pageCount());
}

bool printReport(const PreparedReport& report, QPrinter& printer)
{
    if (report.pages.isEmpty())
        return false;
    // Pages are numbered from 1 here, as in the print dialog. A range is clamped to the report:
    // 3–99 on a 5-page report prints 3 to 5, and a range with no end prints to the last page.
    int from = 1, to = report.pageCount();
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = qMax(1, printer.fromPage());
        to = qMin(report.pageCount(), printer.toPage() > 0 ? printer.toPage() : to);
    } else if (printer.printRange() == QPrinter::CurrentPage) {
        // The caller sets the range to the page on screen before printing.
    }
    // Full-page mode puts the painter's origin at the paper's corner, which matches paintPage's
    // origin at the page's top left.
    printer.setFullPage(true);
    QPainter p;
    if (!p.begin(&printer))
        return false;
    // paintPage scales report units by this resolution over 96.
    const double dpi = printer.resolution();
    for (int i = from; i <= to; ++i) {
        // A new sheet is started only between pages; starting one before the first page would
        // leave a blank sheet.
        if (i > from)
            printer.newPage();
        paintPage(p, report.pages[i - 1], dpi);
    }
    return p.end();
}

void printWithDialog(const PreparedReport& report, QWidget* parent)
{
    if (report.pages.isEmpty())
        return;
    // Checked before the dialog opens, because the dialog is of no use without a printer; the
    // message points to saving as PDF instead.
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        YUMessageDlg(QCoreApplication::translate("Report", "Na ovom računaru nije instaliran nijedan štampač. "
                                    "Izveštaj možete sačuvati kao PDF (dugme \"Sačuvaj PDF\")."),
                     mtInformation, mbOK, 0);
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(report.title);
    // Both the range and the dialog's bounds are set to the report's pages, so no page outside the
    // report can be chosen.
    printer.setFromTo(1, report.pageCount());
    QPrintDialog dialog(&printer, parent);
    dialog.setMinMax(1, report.pageCount());
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (!printReport(report, printer))
        YUMessageDlg(QCoreApplication::translate("Report", "Štampanje nije uspelo: štampač nije dostupan."), mtWarning, mbOK, 0);
}

QString suggestedPdfPath(const PreparedReport& report)
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QString name = report.title;
    // Characters other than word characters, spaces and hyphens are removed so the title can serve
    // as a file name: "Report: 12/3" becomes "Report 123".
    name.replace(QRegularExpression(QStringLiteral("[^\\w -]")), QString());
    name = name.trimmed();
    // Falls back to the home folder when no documents folder is known, and to a fixed name when
    // nothing of the title is left.
    return QDir(documents.isEmpty() ? QDir::homePath() : documents)
        .filePath((name.isEmpty() ? QStringLiteral("Izveštaj") : name) + QStringLiteral(".pdf"));
}

bool savePdf(const PreparedReport& report, QString path)
{
    // An empty path is what a cancelled save dialog returns, so cancelling writes nothing and
    // shows no message.
    if (path.isEmpty() || report.pages.isEmpty())
        return false;
    // The check ignores case, so "a.PDF" is kept as it is, while "a" becomes "a.pdf".
    if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    QString error;
    if (!writePdf(report, path, &error)) {
        // writePdf's message already names the file and the reason.
        YUMessageDlg(error, mtWarning, mbOK, 0);
        return false;
    }
    return true;
}

PreviewDialog::PreviewDialog(const PreparedReport& report, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frPreviewDialog"));
    setWindowTitle(report.title.isEmpty() ? QCoreApplication::translate("Report", "Pregled štampe")
                                          : QCoreApplication::translate("Report", "Pregled štampe – %1").arg(report.title));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(760, 600);
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(8);
    setFont(f);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(2, 2, 2, 2);
    layout->addLayout(bar);
    view = new PreviewWidget;
    layout->addWidget(view, 1);
    // Default prompt: a save dialog that starts at the proposed path and returns an empty string
    // when cancelled.
    askPdfPath = [this](const QString& proposal) {
        return QFileDialog::getSaveFileName(this, QCoreApplication::translate("Report", "Sačuvaj PDF"), proposal, QStringLiteral("PDF (*.pdf)"));
    };
    // Builds one toolbar button. A non-empty key also becomes a window-wide shortcut action that
    // runs the same function, so the F-keys work wherever focus lies in the dialog.
    const auto button = [this, bar](const char* name, const QString& text, const QKeySequence& key,
                                    std::function<void()> run) {
        auto* b = new QToolButton;
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        b->setMinimumSize(100, 45);
        b->setFocusPolicy(Qt::NoFocus);
        bar->addWidget(b);
        connect(b, &QToolButton::clicked, this, run);
        if (!key.isEmpty()) {
            auto* a = new QAction(this);
            a->setShortcut(key);
            a->setShortcutContext(Qt::WindowShortcut);
            addAction(a);
            connect(a, &QAction::triggered, this, run);
        }
    };
    button("btnPrethodni", QCoreApplication::translate("Report", "Prethodna strana\n[F5]"), Qt::Key_F5, [this] { view->previousPage(); });
    button("btnSledeci", QCoreApplication::translate("Report", "Sledeća strana\n[F6]"), Qt::Key_F6, [this] { view->nextPage(); });
    button("btnStampaj", QCoreApplication::translate("Report", "Štampaj\n[F7]"), Qt::Key_F7, [this] { printWithDialog(view->report(), this); });
    button("btnSacuvajPdf", QCoreApplication::translate("Report", "Sačuvaj PDF"), {}, [this] {
        // askPdfPath is a public member that may be emptied; an empty function leaves the button
        // doing nothing.
        if (askPdfPath)
            savePdf(view->report(), askPdfPath(suggestedPdfPath(view->report())));
    });
    // No key is bound here: QDialog itself closes on Escape.
    button("btnZatvori", QCoreApplication::translate("Report", "Zatvori\n[ESC]"), {}, [this] { close(); });
    bar->addStretch();
    auto* zoom = new QComboBox;
    zoom->setObjectName(QStringLiteral("cbxZum"));
    zoom->setFocusPolicy(Qt::NoFocus);
    for (int z : {50, 75, 100, 125, 150, 200})
        zoom->addItem(QStringLiteral("%1 %").arg(z), z);
    // Index 2 is 100 %. It is chosen before the signal is connected, so this first setting does
    // not trigger a redraw.
    zoom->setCurrentIndex(2);
    connect(zoom, &QComboBox::currentIndexChanged, this,
            [this, zoom](int i) { view->setZoom(zoom->itemData(i).toInt() / 100.0); });
    bar->addWidget(zoom);
    pageLabel = new QLabel;
    pageLabel->setObjectName(QStringLiteral("lblStrana"));
    pageLabel->setMinimumWidth(90);
    pageLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    bar->addWidget(pageLabel);
    // Connected before setReport so that the first redraw already fills the page label.
    connect(view, &PreviewWidget::pageChanged, this, &PreviewDialog::showPage);
    view->setReport(report);
}

void PreviewDialog::showPage()
{
    // Pages are shown from 1, so index 0 of 3 reads as page 1 of 3. With no pages the label is
    // cleared.
    pageLabel->setText(view->pageCount() == 0
                           ? QString()
                           : QCoreApplication::translate("Report", "Strana %1 od %2").arg(view->currentPage() + 1).arg(view->pageCount()));
}

bool previewTemplate(const QString& path, const Data& data, QWidget* parent, QString* error)
{
    Template t;
    if (!load(path, t, error))
        return false;
    PreparedReport report;
    if (!prepare(t, data, report, error))
        return false;
    // An empty result is not an error; no window is shown.
    if (report.pages.isEmpty())
        return true;
    PreviewDialog dialog(report, parent);
    dialog.exec();
    return true;
}

} // namespace Report
