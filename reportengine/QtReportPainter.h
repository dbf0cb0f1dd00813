// Paints a report's pages on a printer, a PDF writer or a preview's printer, one page at a
// time, in "DejaVu Sans Mono" so that the columns line up: the font is sized so that a page's
// lines and its widest line fit the printable area.
#pragma once

#include "platform/Types.h"

class CReportLayout;
class QPagedPaintDevice;
class QPainter;

class CQtReportPainter {
public:
    static constexpr const char* kFontFamily = "DejaVu Sans Mono";

    // Paints copies times every page of layout on device (the painter is active on it); copies
    // after the first start on a new page. FALSE when the device refuses a new page.
    static BOOL Paint(CReportLayout& layout, QPagedPaintDevice& device, QPainter& painter,
                      int copies);
    // Landscape when the widest line would make the font too small upright.
    static bool WantsLandscape(const CReportLayout& layout);
};
