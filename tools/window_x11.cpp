// A screenshot of the window as the X server holds it, for the test card's window check: what
// the operator would see, not only what the program drew. Only the test card links libX11. Kept apart because the X11
// headers define short macro names (None, Bool, Status) that clash with ordinary code.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <vector>

namespace testcard {

bool grab_x11_window(void* display, unsigned long window, int& width, int& height, std::vector<std::uint32_t>& rgb) {
    Display* d = static_cast<Display*>(display);
    XSync(d, False);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(d, window, &attributes)) return false;
    width = attributes.width;
    height = attributes.height;
    XImage* image = XGetImage(d, window, 0, 0, width, height, AllPlanes, ZPixmap);
    if (image == nullptr) return false;
    rgb.resize(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            // Scale each channel by its mask to 8 bits: the visual may be 16 or 24 bits deep.
            auto channel = [p](unsigned long mask) {
                if (mask == 0) return 0u;
                unsigned shift = 0;
                while (!(mask & 1)) {
                    mask >>= 1;
                    ++shift;
                }
                return static_cast<unsigned>(((p >> shift) & mask) * 255 / mask);
            };
            rgb[static_cast<std::size_t>(y) * width + x] = 0xFF000000u | (channel(image->red_mask) << 16) |
                                                           (channel(image->green_mask) << 8) |
                                                           channel(image->blue_mask);
        }
    XDestroyImage(image);
    return true;
}

}  // namespace testcard
