// Qt's AVX2 fill and blend routines (Qt 6.4, x86-64) return with the upper halves of the YMM
// registers still in use. Until a VZEROUPPER clears them, every SSE instruction of the code
// compiled for plain x86-64 runs with a false dependency on those halves: the FFT, the decibel
// conversion and the scaling of the next block ran up to 13 times slower, and so did Qt's own
// line drawing after its first span. Call this whenever Qt may have painted.
#pragma once

namespace sv {

// Clears the upper halves of the vector registers where the processor has them; a no-op
// elsewhere.
void ClearUpperVectorState();

}  // namespace sv
