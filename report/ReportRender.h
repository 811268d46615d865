#pragma once
// Drawing prepared pages: on any painter, into images, into a PDF file.
#include "ReportEngine.h"

#include <QImage>

class QPainter;

namespace Report {

// Draws `page` with the painter's origin at the page's top left corner; `dpi` is the
// resolution of the painter's device (report units are 1/96 inch).
void paintPage(QPainter& painter, const PreparedPage& page, double dpi);
// The page as a white image at `dpi`.
QImage renderPage(const PreparedReport& report, int page, double dpi);
// Writes every page to `path`; false with `error` naming the file when it cannot.
bool writePdf(const PreparedReport& report, const QString& path, QString* error);

} // namespace Report
