#include "font_warmup.h"

#if VATRO_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace platform {

namespace {

#if VATRO_HAVE_FONTCONFIG
// The configuration files are parsed and the font caches mapped: the costly
// part of the first font lookup. Listing the fonts once also loads every
// cache file the toolkit's own listing reads next.
void LoadFontConfiguration() {
  if (FcInit() == FcFalse) return;
  FcPattern* all = FcPatternCreate();
  FcObjectSet* fields = FcObjectSetBuild(FC_FAMILY, FC_FILE, static_cast<char*>(nullptr));
  if (all != nullptr && fields != nullptr) {
    if (FcFontSet* fonts = FcFontList(nullptr, all, fields)) FcFontSetDestroy(fonts);
  }
  if (fields != nullptr) FcObjectSetDestroy(fields);
  if (all != nullptr) FcPatternDestroy(all);
}
#endif

}  // namespace

FontWarmup::FontWarmup() {
#if VATRO_HAVE_FONTCONFIG
  thread_ = std::thread(LoadFontConfiguration);
#endif
}

FontWarmup::~FontWarmup() { Wait(); }

void FontWarmup::Wait() {
  if (thread_.joinable()) thread_.join();
}

}  // namespace platform
