/*
 * Reads pixels and the input focus straight from the X server. Each call opens its own connection,
 * which the unique_ptr closes on every return, so nothing is kept between calls.
 */
#include "ScreenPixels.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>

namespace ScreenPixels
{
    namespace
    {
        struct CloseDisplay { void operator() (Display* d) const { XCloseDisplay (d); } };
        using Connection = std::unique_ptr<Display, CloseDisplay>;
    }

    Area read (int x, int y, int width, int height)
    {
        Area area;
        Connection display (XOpenDisplay (nullptr));
        if (display == nullptr)
            return area;

        XSync (display.get(), False);
        // The rectangle must lie within the screen, or the server answers with a BadMatch error.
        auto* image = XGetImage (display.get(), DefaultRootWindow (display.get()), x, y,
                                 (unsigned) width, (unsigned) height, AllPlanes, ZPixmap);
        if (image == nullptr)
            return area;

        area = { x, y, width, height, {} };
        area.rgb.reserve ((size_t) (width * height));
        // XGetPixel takes the column first, while the rows are stored one after another as
        // Area::at expects.
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column)
                area.rgb.push_back ((std::uint32_t) XGetPixel (image, column, row) & 0xffffffu);
        // Xlib allocated the image on the client's side, so closing the display would not free it.
        XDestroyImage (image);
        return area;
    }

    unsigned long focusedWindow()
    {
        Connection display (XOpenDisplay (nullptr));
        if (display == nullptr)
            return 0;
        Window focus = 0;
        int revertTo = 0;
        // X may also report None (0) or PointerRoot (1), which are no windows.
        XGetInputFocus (display.get(), &focus, &revertTo);
        return focus;
    }
}
