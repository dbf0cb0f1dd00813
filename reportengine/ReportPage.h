// One laid-out page of a report: text lines (UTF-8) in a grid of characters that a renderer
// paints in a fixed-pitch font, the footer at the bottom of the page.
#pragma once

#include <string>
#include <vector>

struct CReportLine {
    enum class Style { Normal, Bold, Rule };

    Style style = Style::Normal;
    std::string text;
};

struct CReportPage {
    int number = 0;
    int lines = 0;   // lines the page holds, footer included
    int width = 0;   // characters of the widest line the layout makes
    std::vector<CReportLine> body;
    std::vector<CReportLine> footer;
};
