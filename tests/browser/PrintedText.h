// What a result printer writes, read back: print is given a printer on a temporary file.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "browser/ResultPrinter.h"

template <typename Print>
std::string PrintedText(CResultPrinter::Format format, Print print,
                        CResultPrinter::Controls controls = CResultPrinter::Controls::Kept)
{
    FILE* output = tmpfile();
    EXPECT_NE(output, nullptr);
    if (!output)
        return "";
    CResultPrinter printer(output, format, controls);
    EXPECT_TRUE(print(printer));
    std::string text;
    rewind(output);
    char piece[65536];
    for (size_t read; (read = fread(piece, 1, sizeof piece, output)) > 0;)
        text.append(piece, read);
    fclose(output);
    return text;
}
