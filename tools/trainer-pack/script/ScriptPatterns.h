#pragma once

#include "trainer-pack/script/ScriptTranslator.h"

// A pattern that found a patched place holds the bytes the patch replaces
// more often than not: a trainer started again while the patch is in would
// not find it. Those bytes become ?? in every expression of the translation
// (its sites, patches and places) when the pattern keeps at least
// kPatternFixedBytes fixed bytes; otherwise it stays as it is.
void keepPatternsFindable(TranslatedScript& out);
