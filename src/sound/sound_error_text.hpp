// The texts of the sound thread's fatal errors, chosen by the internal code.
#pragma once

#include <string>

namespace qalen::sound {

// The caption of every sound-thread error box.
inline constexpr const char* kSoundErrorCaption = "DEBUG Message";

// The UTF-8 text for an internal code (negative): the number is shown without its sign; codes without a text
// of their own get the internal-error text.
std::string soundErrorText(int code);

}  // namespace qalen::sound
