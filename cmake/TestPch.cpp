// The translation unit the shared precompiled test header is built from.
