/*
 * Embeds the plug-in's editor in a real window, lets it paint, and judges the result from pixels
 * read back off the screen. checkEditor drives the sequence of creating the view, reading its
 * size, attaching, pumping, capturing and detaching, and reports its findings to the CheckList.
 * The helpers share the calling thread, so the editor's queued messages are dispatched while
 * pumpMessages runs. On other platforms a stub takes its place.
 */
#include "EditorCheck.h"

#include <cstdio>
#include <set>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace quellora::probe
{

using namespace Steinberg;

#if defined(_WIN32)

namespace
{

// Sleeping alone would leave paint and timer messages queued on this thread, so the wait
// alternates between draining the queue and a short pause. The deadline is tested only between
// drains, so a slow handler can stretch the wait.
void pumpMessages(DWORD milliseconds)
{
    const auto until = GetTickCount() + milliseconds;
    while (GetTickCount() < until)
    {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        Sleep(10);
    }
}

HWND createHostWindow(int width, int height)
{
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"QuelloraProbeWindow";
    // What the editor leaves unpainted stays black, the one colour saveClientArea does not count.
    windowClass.hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);
    RegisterClassW(&windowClass);
    // The requested size is that of the client area. AdjustWindowRect adds the borders and title
    // bar around it, which moves left and top below zero, hence the subtractions in the call
    // below.
    RECT frame{0, 0, width, height};
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    return CreateWindowW(windowClass.lpszClassName, L"Quellora", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                         frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                         windowClass.hInstance, nullptr);
}

// Copies the window's client area as the screen shows it; returns the number of distinct
// colours other than the host window's black, or -1 when nothing could be saved.
int saveClientArea(HWND window, int width, int height, const std::string& path)
{
    // The copy is taken from the screen's device context, so the client origin is needed in screen
    // coordinates.
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A positive height makes the rows run bottom-up, as in a BMP file, and 32-bit pixels need no
    // row padding, so the bits can be written out unchanged.
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    int colours = -1;
    if (bitmap != nullptr)
    {
        auto* previous = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, width, height, screen, origin.x, origin.y, SRCCOPY);
        // GDI may batch drawing calls; the copy must be finished before the bits are read
        // directly.
        GdiFlush();
        const auto* pixels = static_cast<const DWORD*>(bits);
        std::set<DWORD> seen;
        // The top byte of each pixel carries no colour and is masked off, so 0x00102030 and
        // 0xFF102030 count as one.
        for (size_t i = 0; i < (size_t)width * (size_t)height; ++i)
            if ((pixels[i] & 0xFFFFFF) != 0)
                seen.insert(pixels[i] & 0xFFFFFF);
        colours = (int)seen.size();

        BITMAPFILEHEADER header{};
        const auto imageBytes = (DWORD)width * (DWORD)height * 4;
        header.bfType = 0x4D42;
        // The pixels follow the two headers, 14 + 40 = 54 bytes in. A 100 x 50 image has 20000
        // bytes of pixels and a file size of 20054.
        header.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
        header.bfSize = header.bfOffBits + imageBytes;
        if (auto* file = std::fopen(path.c_str(), "wb"))
        {
            std::fwrite(&header, sizeof(header), 1, file);
            std::fwrite(&info.bmiHeader, sizeof(info.bmiHeader), 1, file);
            std::fwrite(bits, 1, imageBytes, file);
            std::fclose(file);
        }
        // A bitmap cannot be deleted while it is selected into a device context.
        SelectObject(memory, previous);
        DeleteObject(bitmap);
    }
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return colours;
}

} // namespace

void checkEditor(PluginInstance& instance, int expectedWidth, int expectedHeight, const std::string& bmpPath,
                 CheckList& checks)
{
    // The caller owns the reference createView returns; the release at the end gives it back.
    auto* view = instance.getController().createView(Vst::ViewType::kEditor);
    if (!checks.expect(view != nullptr, "the controller creates an editor view"))
        return;
    checks.expect(view->isPlatformTypeSupported(kPlatformTypeHWND) == kResultTrue,
                  "the editor embeds in an HWND");
    ViewRect size{};
    view->getSize(&size);
    const auto sizeText = std::to_string(size.getWidth()) + " x " + std::to_string(size.getHeight());
    checks.expect(size.getWidth() == expectedWidth && size.getHeight() == expectedHeight,
                  "editor size " + sizeText);

    // The frame is set before attaching, so that the view can already ask for a resize while it is
    // being attached.
    PlugFrame frame;
    view->setFrame(&frame);
    auto* window = createHostWindow(expectedWidth, expectedHeight);
    if (checks.expect(window != nullptr, "host window created") &&
        checks.expect(view->attached(window, kPlatformTypeHWND) == kResultOk,
                      "editor attached to the window"))
    {
        pumpMessages(2000);
        // Asked again because the view may have resized itself through the frame since the first
        // check.
        ViewRect shown{};
        view->getSize(&shown);
        checks.expect(shown.getWidth() == expectedWidth && shown.getHeight() == expectedHeight,
                      "editor keeps its size once shown");
        const auto colours = saveClientArea(window, expectedWidth, expectedHeight, bmpPath);
        // Both 0, an entirely black area, and -1, no bitmap, fail here.
        checks.expect(colours > 0, "the editor painted its window (" + std::to_string(colours) +
                                       " colours), saved to " + bmpPath);
        // Teardown runs in reverse: the view leaves the window, its remaining messages are
        // handled, the frame is cleared and the view released, and only then is the parent window
        // destroyed.
        view->removed();
        pumpMessages(200);
    }
    view->setFrame(nullptr);
    view->release();
    if (window != nullptr)
        DestroyWindow(window);
}

#else

void checkEditor(PluginInstance&, int, int, const std::string&, CheckList&)
{
    // No check is recorded, so the skip changes neither tally.
    std::printf("skip editor check (Windows only)\n");
}

#endif

} // namespace quellora::probe
