// The installed scalable font families, as fontconfig knows them.
#pragma once

#include <vector>

#include "text/face_aliases.hpp"

namespace qalen::text {

// Every scalable family once (a family installed under several file names, as Debian's compatibility links
// do, is listed once), with its regular face: the upright face whose weight is nearest to regular, the first
// file name winning a tie so that the choice does not depend on the order fontconfig reports them in. A
// family whose name has no CP932 spelling is left out. Empty when fontconfig cannot be initialised.
std::vector<InstalledFamily> list_installed_families();

}  // namespace qalen::text
