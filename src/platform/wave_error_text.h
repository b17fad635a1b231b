// The sentences shown in the capture error message box, one per wave-input result code.
#pragma once

#include <string>

namespace sv {

// A human sentence for a wave-input result code (WaveError), telling the operator what went
// wrong and what to do about it. Unknown codes get a sentence that names the code.
std::string WaveErrorText(int code);

// The sentence for kWaveBadDeviceId when there is no input device at all.
std::string NoInputDeviceText();

}  // namespace sv
