#pragma once
// Keeping the application palette and the DIBs' colour tables in agreement: bitmap headers,
// default and identity colour tables, conversions between RGB tables and palette-index tables,
// and the 256-entry logical palette whose ends are the system's static colours and whose other
// entries carry PC_RESERVED so that fades can animate them.
//
// `info` is a BITMAPINFO block: a 40-byte header followed by room for the colour table (4 bytes
// per entry), holding RGBQUADs (DIB_RGB_COLORS) or 16-bit palette indices (DIB_PAL_COLORS) in the
// same space. Routines that return bool report failure by false and then change nothing.
// Main thread only.

#include "engine/foundation/Geometry.h"
#include "platform/classlib/GdiClasses.h"

class TDibHeader;

// 2, 16 or 256 for 1, 4 or 8 bits; 0 for any other depth.
int ColorCountForDepth(int depth);
// biClrUsed when set, else the count for the depth.
int ColorCount(const BITMAPINFO* info);

// Clears the header and fills it for a bitmap of the size (negative height: top-down) and depth.
void InitDibHeader(BITMAPINFO* info, TExtent size, int depth);
// 1 bit: black and white; 4 bits: the first 16 colours of the default palette; 8 bits with
// identity: the palette indices 0, 1, 2 ... Anything else: false.
bool FillDefaultColorTable(BITMAPINFO* info, bool identity);
// The palette's 256 colours as RGBQUADs; false unless the table has 256 entries.
bool CopyPaletteToColorTable(BITMAPINFO* info, const CPalette* palette);
// The table (256 entries) becomes RGB colours: direct, the palette's colours in order; otherwise
// each 16-bit index of the table is replaced by the palette's colour at that index.
bool ColorTableToRgb(BITMAPINFO* info, const CPalette* palette, bool direct);
// To RGB: ColorTableToRgb(info, palette, flag). To indices (256 entries): with flag the identity
// indices, without it the palette's nearest index for each colour.
bool ConvertColorTable(BITMAPINFO* info, bool toIndices, const CPalette* palette, bool flag);
// An 8-bit header with RGB colours gives them to a palette object that has no GDI palette yet.
bool EnsurePaletteFromHeader(const TDibHeader* header, CPalette* palette);

// Writes the system's static colours (flags 0) into a 256-entry array, leaving the middle alone.
// dc may be null or without handle: an information context for the display is used.
bool FillStaticColors(PALETTEENTRY* entries, int count, CDC* dc);
// A 256-entry palette from n RGBQUADs (black beyond them, all PC_RESERVED) with the static
// colours at both ends: animates the palette object to it when it has a GDI palette, else
// creates that palette. quads may be null (all black).
bool MakePaletteFromColors(const RGBQUAD* quads, int n, CPalette* palette, CDC* dc);
