// The committed glyph tables for end-to-end tests, which do not link the run-time library: the
// pictures a real program shows are compared with the same font data the program was built from.
#include "runtime/text/glyph_rows.cpp"
