#pragma once
#include <string>

typedef struct _TTF_Font TTF_Font;

namespace vt {

/// DejaVu Sans, found at run time among the system's font folders (never shipped with the
/// game), opened once per weight and pixel size.
class FontLibrary {
 public:
  /// Null (logged once) when the fonts are not installed.
  static TTF_Font* Get(bool bold, int pixelSize);
  /// The folder the fonts were found in, or empty.
  static const std::string& Folder();
};

}  // namespace vt
