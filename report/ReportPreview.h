#pragma once
// The preview of a prepared report: one page at a time, zoomed, with printing through
// Qt's print dialog.
#include "ReportEngine.h"

#include <QDialog>
#include <QScrollArea>

#include <functional>

class QLabel;
class QPrinter;

namespace Report {

class PreviewWidget : public QScrollArea
{
    Q_OBJECT
public:
    explicit PreviewWidget(QWidget* parent = nullptr);

    void setReport(const PreparedReport& report);
    const PreparedReport& report() const { return prepared; }
    int pageCount() const { return prepared.pageCount(); }
    int currentPage() const { return page; } // from 0
    double zoom() const { return factor; }   // 1.0 is the page's own size on screen

public slots:
    void setPage(int index);
    void nextPage() { setPage(page + 1); }
    void previousPage() { setPage(page - 1); }
    void setZoom(double zoom);
    // Zooms so that the page's width fills the view.
    void fitWidth();

signals:
    void pageChanged(int index, int count);

private:
    void redraw();
    PreparedReport prepared;
    QLabel* canvas = nullptr;
    int page = 0;
    double factor = 1.0;
};

// Prints the pages the printer's range asks for (all by default).
bool printReport(const PreparedReport& report, QPrinter& printer);
// Prints through Qt's print dialog. With no printer installed it says so (the report can
// still be saved as PDF) and prints nothing.
void printWithDialog(const PreparedReport& report, QWidget* parent);
// Where "Sačuvaj PDF" proposes to write: the documents folder, a name after the title.
QString suggestedPdfPath(const PreparedReport& report);
// Writes the PDF (".pdf" added when missing); a failure is shown as a message naming it.
bool savePdf(const PreparedReport& report, QString path);

// The engine's own preview window: F5/F6 previous/next page, F7 print, "Sačuvaj PDF",
// zoom, the page count, Esc closes. The archive viewer shows its report here.
class PreviewDialog : public QDialog
{
    Q_OBJECT
public:
    explicit PreviewDialog(const PreparedReport& report, QWidget* parent = nullptr);
    PreviewWidget* preview() const { return view; }
    // Asks where to write the PDF; tests replace it.
    std::function<QString(const QString& proposal)> askPdfPath;

private:
    void showPage();
    PreviewWidget* view = nullptr;
    QLabel* pageLabel = nullptr;
};

// Loads the template at `path`, prepares it over `data` and shows the pages in a
// PreviewDialog, modally. False with `error` (naming the file) when the template cannot be
// read or the data cannot be; true without a window when there is nothing to print.
bool previewTemplate(const QString& path, const Data& data, QWidget* parent, QString* error);

} // namespace Report
