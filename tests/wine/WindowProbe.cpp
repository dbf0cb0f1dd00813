// A Win32 look at a running window program, for the checks that start Orvane.exe under Wine:
//
//   window-probe TITLE SECONDS [PICTURE.bmp] [--close]
//
// Waits up to SECONDS for a visible framed top-level window whose title is TITLE, prints its class,
// title and size, with PICTURE writes what the screen shows of it as a 24-bit bitmap file, and
// with --close then asks it to close (WM_CLOSE, as the title bar's close button does).
// Exit status 0 when the window was found (and the picture written), 1 when it was not, 2 for
// a usage error, 3 when the picture could not be made.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::wstring Wide(const char* text)
{
    const int length = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    std::wstring wide(length > 0 ? size_t(length) : 1, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), length);
    wide.resize(wcslen(wide.c_str()));
    return wide;
}

bool WritePicture(HWND window, const char* path)
{
    RECT rect;
    if (!GetWindowRect(window, &rect))
        return false;
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0)
        return false;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;  // bottom-up, as bitmap files store their rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bool done = false;
    if (bitmap && bits) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        // From the window's own device context: what the window drew, whatever covered it.
        HDC source = GetWindowDC(window);
        done = source && BitBlt(memory, 0, 0, width, height, source, 0, 0, SRCCOPY) != 0;
        if (source)
            ReleaseDC(window, source);
        GdiFlush();
        SelectObject(memory, old);
    }
    const DWORD stride = (DWORD(width) * 3 + 3) & ~3u;
    const DWORD imageSize = stride * DWORD(height);
    if (done) {
        BITMAPFILEHEADER file = {};
        file.bfType = 0x4D42;
        file.bfOffBits = sizeof file + sizeof info.bmiHeader;
        file.bfSize = file.bfOffBits + imageSize;
        info.bmiHeader.biSizeImage = imageSize;
        FILE* out = fopen(path, "wb");
        done = out && fwrite(&file, sizeof file, 1, out) == 1 &&
               fwrite(&info.bmiHeader, sizeof info.bmiHeader, 1, out) == 1 &&
               fwrite(bits, 1, imageSize, out) == imageSize;
        if (out && fclose(out) != 0)
            done = false;
    }
    if (bitmap)
        DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return done;
}

// A visible top-level window with the title, with a caption or without one (the splash, which
// shows the same title for a moment at the start).
HWND FindShownWindow(const std::wstring& title, bool framed)
{
    HWND window = nullptr;
    while ((window = FindWindowExW(nullptr, window, nullptr, title.c_str()))) {
        const bool hasCaption = (GetWindowLongW(window, GWL_STYLE) & WS_CAPTION) == WS_CAPTION;
        if (IsWindowVisible(window) && hasCaption == framed)
            return window;
    }
    return nullptr;
}

}  // namespace

int main(int argc, char** argv)
{
    bool close = false;
    if (argc > 3 && strcmp(argv[argc - 1], "--close") == 0) {
        close = true;
        --argc;
    }
    if (argc < 3 || argc > 4) {
        fprintf(stderr, "usage: window-probe TITLE SECONDS [PICTURE.bmp] [--close]\n");
        return 2;
    }
    const std::wstring title = Wide(argv[1]);
    const DWORD limit = DWORD(atoi(argv[2])) * 1000;
    const DWORD start = GetTickCount();
    HWND window = nullptr;
    while (!(window = FindShownWindow(title, true))) {
        if (GetTickCount() - start > limit) {
            fprintf(stderr, "window-probe: no visible window \"%s\" within %s seconds\n", argv[1], argv[2]);
            return 1;
        }
        Sleep(200);
    }
    // The splash goes after its time; then a moment for the window's first paint.
    while (FindShownWindow(title, false) && GetTickCount() - start < limit)
        Sleep(200);
    // Without a window manager nothing tells the window to paint what the splash covered: a
    // change of size and back makes it paint itself whole.
    RECT shown = {};
    GetWindowRect(window, &shown);
    const UINT flags = SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE;
    SetWindowPos(window, nullptr, 0, 0, shown.right - shown.left + 1, shown.bottom - shown.top, flags);
    Sleep(300);
    SetWindowPos(window, nullptr, 0, 0, shown.right - shown.left, shown.bottom - shown.top, flags);
    Sleep(1000);
    wchar_t className[256] = {};
    GetClassNameW(window, className, 256);
    RECT rect = {};
    GetWindowRect(window, &rect);
    printf("class %ls\ntitle %s\nsize %ldx%ld\n", className, argv[1], rect.right - rect.left, rect.bottom - rect.top);
    fflush(stdout);
    if (argc == 4 && !WritePicture(window, argv[3])) {
        fprintf(stderr, "window-probe: the picture %s cannot be made\n", argv[3]);
        return 3;
    }
    if (close)
        PostMessageW(window, WM_CLOSE, 0, 0);
    return 0;
}
