// Where a started report job sends its pages. The Qt renderer paints them; tests collect them.
#pragma once

#include <memory>
#include <string>

#include "platform/Types.h"

class CReportLayout;

class CReportRenderer {
public:
    virtual ~CReportRenderer() = default;
    // Shows the pages in a preview window that keeps the layout as long as it is open, after
    // the job is gone. FALSE with error.
    virtual BOOL Preview(const std::string& title, int left, int top, int width, int height,
                         std::shared_ptr<CReportLayout> layout, std::string& error) = 0;
    // Prints copies of the pages; documentName names the print job (or the file written in
    // its place). FALSE with error.
    virtual BOOL Print(WORD copies, const std::string& documentName, CReportLayout& layout,
                       std::string& error) = 0;
};
