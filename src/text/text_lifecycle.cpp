/*
 * Text start-up and shutdown hooks that take the engine and change nothing.
 */
#include "text/text_lifecycle.hpp"

namespace qalen::text {

void initText(Engine&) {}
void shutdownText(Engine&) {}

}  // namespace qalen::text
