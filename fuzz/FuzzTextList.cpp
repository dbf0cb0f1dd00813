// Fuzzes the text list with the bytes of a text file (LoadTextFile) and with the bytes of a
// stored block (AssignBlock, as a query file's table list is read).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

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
size_t CountLines(const char* bytes, size_t size)
{
    size_t lines = 0;
    for (size_t i = 0; i < size; ++i) {
        if (bytes[i] == '\n' || bytes[i] == '\r') {
            ++lines;
            if (bytes[i] == '\r' && i + 1 < size && bytes[i + 1] == '\n')
                ++i;
        } else if (i + 1 == size) {
            ++lines;
        }
    }
    return lines;
}

void LoadFile(const uint8_t* data, size_t size)
{
    const std::string path = CFuzzScratch::Get().Write("list.txt", data, size);
    CTextList list;
    list.Append("replaced");
    FUZZ_CHECK(list.LoadTextFile(path.c_str()));
    CheckBlock(list);
    FUZZ_CHECK(list.GetCount() == CountLines(reinterpret_cast<const char*>(data), size));
    for (size_t i = 0; i < list.GetCount(); ++i)
        FUZZ_CHECK(strpbrk(list.GetAt(i), "\r\n") == nullptr);
    CheckCopies(list);
}

// The texts of a stored block: up to the first empty text or the end of the bytes.
size_t CountBlockTexts(const char* bytes, size_t size)
{
    size_t texts = 0;
    for (size_t i = 0; i < size && bytes[i] != 0; ++texts) {
        const void* zero = memchr(bytes + i, 0, size - i);
        i = zero ? size_t(static_cast<const char*>(zero) - bytes) + 1 : size;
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
    FUZZ_CHECK(list.GetCount() == CountBlockTexts(bytes, size));
    CheckCopies(list);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    LoadFile(data, size);
    AssignBlock(data, size);
    return 0;
}
