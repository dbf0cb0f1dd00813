// The report templates shipped with the program, compiled in from reports/templates, so that
// tools can lay them out where the program looks for them (the demo share's Reports folder).
#pragma once

#include <cstddef>

struct CShippedTemplate {
    const char* name;  // the file name, "outgoing.rpt"
    const char* text;
    size_t length;
};

class CShippedTemplates {
public:
    static const CShippedTemplate* GetAll(size_t& count);
};
