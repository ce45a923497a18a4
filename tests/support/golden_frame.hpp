// Golden frames: a picture a window showed, compared pixel for pixel (colour only: the screen shows no alpha)
// with tests/golden/NAME.png. On a mismatch the actual frame and a difference image (differing pixels white
// on black) are written under build/golden-failures/ and named in the failure. QALEN_UPDATE_GOLDEN=1
// rewrites the golden file instead; look at the new picture before committing it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/display.hpp"

namespace qalen::test {

::testing::AssertionResult matchesGoldenFrame(const std::string& name, const platform::BgraImage& frame);

}  // namespace qalen::test
