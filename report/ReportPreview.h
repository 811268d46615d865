#pragma once
// The preview of a prepared report: one page at a time, zoomed, with printing through
// Qt's print dialog.
#include "ReportEngine.h"

#include <QScrollArea>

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

} // namespace Report
