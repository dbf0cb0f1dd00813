// Fuzzes the text list with the bytes of a text file (LoadTextFile) and with the bytes of a
// stored block (AssignBlock, as a query file's table list is read); the texts must be the ones
// a small reference splitter kept here finds in the bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzScratch.h"
#include "storage/TextList.h"

namespace {

// The block holds its texts each with its zero and one more zero, and nothing else.
void CheckBlock(const CTextList& list)
{
    FUZZ_CHECK(list.GetAt(list.GetCount()) == nullptr);
    if (list.GetCount() == 0) {
        FUZZ_CHECK(list.GetByteLength() == 0);
        return;
    }
    size_t length = 1;
    for (size_t i = 0; i < list.GetCount(); ++i) {
        const char* text = list.GetAt(i);
        FUZZ_CHECK(text && *text);
        FUZZ_CHECK(text == list.GetBlock() + length - 1);
        length += strlen(text) + 1;
    }
    FUZZ_CHECK(list.GetByteLength() == length);
    FUZZ_CHECK(list.GetBlock()[length - 1] == 0);
}

// A copy, and a list built by appending the same texts, hold the same block.
void CheckCopies(const CTextList& list)
{
    const CTextList copy(list);
    CTextList assigned;
    assigned.Append("before");
    assigned = list;
    CTextList appended;
    for (size_t i = 0; i < list.GetCount(); ++i)
        FUZZ_CHECK(appended.Append(list.GetAt(i)));
    const CTextList* others[] = {&copy, &assigned, &appended};
    for (const CTextList* other : others) {
        FUZZ_CHECK(other->GetCount() == list.GetCount());
        FUZZ_CHECK(other->GetByteLength() == list.GetByteLength());
        FUZZ_CHECK(list.GetByteLength() == 0 ||
                   memcmp(other->GetBlock(), list.GetBlock(), list.GetByteLength()) == 0);
    }
}

// Lines end at "\r\n", a lone "\r" or a lone "\n"; a last line without an ending counts too.
// A zero byte ends a line's text; a line whose text is empty is one blank.
std::vector<std::string> SplitLines(const char* bytes, size_t size)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i <= size; ++i) {
        const bool ending = i < size && (bytes[i] == '\n' || bytes[i] == '\r');
        if (!ending && (i < size || start == size))
            continue;
        std::string line(bytes + start, i - start);
        line.resize(strnlen(line.c_str(), line.size()));
        lines.push_back(line.empty() ? " " : line);
        if (i + 1 < size && bytes[i] == '\r' && bytes[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    return lines;
}

void CheckTexts(const CTextList& list, const std::vector<std::string>& texts)
{
    FUZZ_CHECK(list.GetCount() == texts.size());
    for (size_t i = 0; i < texts.size(); ++i)
        FUZZ_CHECK(list.GetAt(i) == texts[i]);
}

void LoadFile(const uint8_t* data, size_t size)
{
    const std::string path = CFuzzScratch::Get().Write("list.txt", data, size);
    CTextList list;
    list.Append("replaced");
    FUZZ_CHECK(list.LoadTextFile(path.c_str()));
    CheckBlock(list);
    CheckTexts(list, SplitLines(reinterpret_cast<const char*>(data), size));
    CheckCopies(list);
}

// The texts of a stored block: up to the first empty text or the end of the bytes; a last text
// without its zero runs to the end.
std::vector<std::string> SplitBlock(const char* bytes, size_t size)
{
    std::vector<std::string> texts;
    for (size_t i = 0; i < size && bytes[i] != 0;) {
        const size_t length = strnlen(bytes + i, size - i);
        texts.emplace_back(bytes + i, length);
        i += length + 1;
    }
    return texts;
}

void AssignBlock(const uint8_t* data, size_t size)
{
    const char* bytes = reinterpret_cast<const char*>(data);
    CTextList list;
    list.Append("replaced");
    FUZZ_CHECK(list.AssignBlock(bytes, size));
    CheckBlock(list);
    CheckTexts(list, SplitBlock(bytes, size));
    CheckCopies(list);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    LoadFile(data, size);
    AssignBlock(data, size);
    return 0;
}
