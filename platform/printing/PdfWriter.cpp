/*
 * Turns palette-indexed page pictures into a PDF held in memory. EncodePdf checks the whole
 * document first, then opens one Cairo PDF surface whose output callback appends to a byte vector,
 * and for each page converts the pixels to an RGB image and paints it scaled from pixels to
 * points. Failures leave through Fail as exceptions, and the smart pointers release the Cairo
 * objects on the way out.
 */
#include "platform/printing/PdfWriter.h"

#include "platform/base/Exceptions.h"
#include "platform/base/HostFiles.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <memory>

namespace pdf_writer {

cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length) {
    auto* out = static_cast<std::vector<uint8_t>*>(closure);
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextDeleter {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
using ContextPtr = std::unique_ptr<cairo_t, ContextDeleter>;

[[noreturn]] void Fail(const std::string& why) { throw CFileException(CFileException::generic, -1, {}, "PDF: " + why); }

// The page as a Cairo image in its own colours.
SurfacePtr PageImage(const platform::PrinterPage& page) {
    const platform::Surface8& pixels = page.pixels;
    // Cairo hands back an error surface rather than null on failure, so the status is what has to
    // be tested.
    SurfacePtr image(cairo_image_surface_create(CAIRO_FORMAT_RGB24, pixels.Width(), pixels.Height()));
    if (cairo_surface_status(image.get()) != CAIRO_STATUS_SUCCESS)
        Fail("cannot make the page image");
    cairo_surface_flush(image.get());
    unsigned char* data = cairo_image_surface_get_data(image.get());
    const int stride = cairo_image_surface_get_stride(image.get());
    for (int y = 0; y < pixels.Height(); ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
        const uint8_t* src = pixels.Row(y);
        for (int x = 0; x < pixels.Width(); ++x) {
            const platform::RGBColor& c = page.palette[src[x]];
            // RGB24 keeps a pixel in a native-endian 32-bit word with the top byte unused: red
            // 255, green 128, blue 0 becomes 0x00FF8000.
            row[x] = (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | uint32_t(c.b);
        }
    }
    // Tells Cairo the pixels were changed directly; the flush above is the matching step before
    // the writing.
    cairo_surface_mark_dirty(image.get());
    return image;
}

} // namespace pdf_writer

namespace platform {

std::vector<uint8_t> EncodePdf(const PrintedDocument& document) {
    using namespace pdf_writer;
    if (document.pages.empty())
        Fail("the document has no page");
    if (document.dpi <= 0)
        Fail("the document has no resolution");
    for (const PrinterPage& page : document.pages)
        if (page.pixels.Width() <= 0 || page.pixels.Height() <= 0)
            Fail("a page has no pixels");
    // PDF lengths are in points, 72 to the inch: at 300 dpi a pixel is 0.24 points, so 2550 pixels
    // give 612 points, or 8.5 inches.
    const double points = 72.0 / document.dpi;
    // Declared outside the block so that it outlives the surface, which appends to it until
    // finished or destroyed.
    std::vector<uint8_t> bytes;
    {
        const PrinterPage& first = document.pages.front();
        SurfacePtr pdf(cairo_pdf_surface_create_for_stream(AppendBytes, &bytes, first.pixels.Width() * points,
                                                           first.pixels.Height() * points));
        if (cairo_surface_status(pdf.get()) != CAIRO_STATUS_SUCCESS)
            Fail("cannot start the file");
        if (!document.title.empty())
            cairo_pdf_surface_set_metadata(pdf.get(), CAIRO_PDF_METADATA_TITLE, document.title.c_str());
        for (const PrinterPage& page : document.pages) {
            // The size has to be set before anything is drawn on the page; pages of one document
            // may differ in size.
            cairo_pdf_surface_set_size(pdf.get(), page.pixels.Width() * points, page.pixels.Height() * points);
            SurfacePtr image = PageImage(page);
            ContextPtr cr(cairo_create(pdf.get()));
            cairo_scale(cr.get(), points, points);
            cairo_set_source_surface(cr.get(), image.get(), 0, 0);
            // Whole screen pixels: the printed screen keeps its crisp edges.
            cairo_pattern_set_filter(cairo_get_source(cr.get()), CAIRO_FILTER_NEAREST);
            cairo_paint(cr.get());
            cairo_show_page(cr.get());
            if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS)
                Fail(cairo_status_to_string(cairo_status(cr.get())));
        }
        // Finishing writes the rest of the file, so the bytes are complete, and a late error is
        // visible, once this call returns.
        cairo_surface_finish(pdf.get());
        if (cairo_surface_status(pdf.get()) != CAIRO_STATUS_SUCCESS)
            Fail(cairo_status_to_string(cairo_surface_status(pdf.get())));
    }
    return bytes;
}

// Encoding ends before the writer is called, so a document that fails to encode leaves an existing
// file untouched.
void SavePdf(const std::string& hostPath, const PrintedDocument& document) { WriteHostFileAtomic(hostPath, EncodePdf(document)); }

} // namespace platform
