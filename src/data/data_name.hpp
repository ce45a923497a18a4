// How a data-file name given by a script is put into the form the lookup searches, and which extensions it
// may be completed with.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qalen::data {

enum class LookupKind { Image = 0, Sound = 1, Exact = 9 };

// '\' becomes '/'; a name holding '.', ':' or '/' is normalised as a path ("./" segments dropped, "../"
// removing the segment before it, one leading "/", ":" or ":/" dropped); then ASCII letters are lower-cased
// and '/' becomes
// '\'. Double-byte characters are never touched.
std::string normaliseDataName(std::string_view requested);

// True when the name already ends in an extension of the kind (always for Exact).
bool hasKindExtension(std::string_view name, LookupKind kind);

// The extensions to try, in order, for a name of the kind without one: the configuration's image order (its
// first seven codes: 1 ".png", 2 ".bmp", 3 ".jpg", 4 ".gif", 5 ".psb", 6 ".webp") or sound order (its first
// two: 1 ".ogg", 2 ".wav"); unknown codes are skipped.
std::vector<std::string_view> completionExtensions(LookupKind kind,
                                                   const std::array<std::uint8_t, 8>& imageOrder,
                                                   const std::array<std::uint8_t, 4>& soundOrder);

}  // namespace qalen::data
