#pragma once
// Writes a printed document as a PDF file: one PDF page per printed page, each the page's picture
// filling a page of the same physical size (pixels at the document's dots per inch).
// Main thread only.

#include "platform/gdi/Printer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The PDF file's bytes. Throws CFileException(generic) when the document has no page, a page has
// no pixels or the writer fails.
std::vector<uint8_t> EncodePdf(const PrintedDocument& document);
// Writes the PDF through a temporary file and a rename, so the file is whole or absent. Throws
// CFileException.
void SavePdf(const std::string& hostPath, const PrintedDocument& document);

} // namespace platform
