#pragma once
// Drawing prepared pages: on any painter, into images, into a PDF file.
#include "ReportEngine.h"

#include <QImage>

class QIODevice;
class QPaintDevice;
class QPainter;

namespace Report {

// How a text item appears on a device of `dpi`: in its own font when it fits its box, else
// smaller, down to about 60 % of its size; what still does not fit is never shown shortened
// without a mark: a single word (a value such as "-12345.678") becomes "###", longer text
// ends in "…" where it is cut. Preview, print and PDF all draw through it.
struct ShownText {
    QFont font; // sized for the device, as the painter's scale expects
    QString text;
    int flags = 0;
};
ShownText shownText(const PreparedItem& item, const QPaintDevice* device, double dpi);

// Draws `page` with the painter's origin at the page's top left corner; `dpi` is the
// resolution of the painter's device (report units are 1/96 inch).
void paintPage(QPainter& painter, const PreparedPage& page, double dpi);
// The page as a white image at `dpi`.
QImage renderPage(const PreparedReport& report, int page, double dpi);
// Writes every page to `path`; false with `error` naming the file when it cannot.
bool writePdf(const PreparedReport& report, const QString& path, QString* error);
// Writes every page as PDF to an open `device`; `name` is what a message calls it.
bool writePdf(const PreparedReport& report, QIODevice* device, const QString& name, QString* error);

} // namespace Report
