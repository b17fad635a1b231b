/*
 * Turns wave-input result codes into fixed English sentences through a stateless switch, with a
 * separate sentence for a machine that has no input at all.
 */
#include "platform/wave_error_text.h"

#include "core/ports.h"

namespace sv {

std::string WaveErrorText(int code) {
  switch (code) {
    case kWaveOk:
      return "The sound input command was carried out.";
    case kWaveErrorUnspecified:
      return "The sound input device reported an unspecified error.";
    case kWaveBadDeviceId:
      return "The chosen sound input device was not found. It may have been removed; choose "
             "another one under Setup.";
    case kWaveDeviceBusy:
      return "The sound input device is in use by another program or has been removed.";
    case kWaveNotOpen:
      return "The sound input device is not open.";
    case kWaveNoDriver:
      return "No audio server is running (PulseAudio or PipeWire). Start it, then choose the "
             "input under Setup.";
    case kWaveNoMemory:
      return "There is not enough memory for the sound buffer.";
    case kWaveBadFormat:
      return "The sound input device does not support this sample rate.";
    case kWaveStillPlaying:
      return "The sound buffer is still being filled by the input device.";
    case kWaveUnprepared:
      return "The sound buffer was not prepared for recording.";
    default:
      // A value without a case of its own lands here, so its number is the only clue the operator
      // gets to the cause.
      return "Unknown sound input error (code " + std::to_string(code) + ").";
  }
}

// Takes no code: the caller must already know that no device exists, since the kWaveBadDeviceId
// sentence would tell the operator to choose another one.
std::string NoInputDeviceText() {
  return "No sound input device was found. Connect a microphone or line input, then choose it "
         "under Setup.";
}

}  // namespace sv
