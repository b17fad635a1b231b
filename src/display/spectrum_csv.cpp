#include "display/spectrum_csv.h"

#include <algorithm>
#include <charconv>

#include "core/numbers.h"

namespace sv {

namespace {

// Shortest text that reads back as the same double; never the locale's decimal comma.
void Append(std::string& out, double value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

const char* TraceModeName(const MainForm& form) {
  if (form.optMaxhold.value()) return "Max Hold";
  if (form.optAverage.value()) return "Average";
  return "Normal";
}

}  // namespace

std::string SpectrumCsv(const SpectrumState& spectrum, const MainForm& form,
                        std::string_view time) {
  std::string out = "# Sonavista spectrum; sample rate ";
  Append(out, spectrum.SampleRate);
  out += " Hz; FFT size ";
  Append(out, spectrum.FftSize);
  out += "; trace ";
  out += TraceModeName(form);
  out += "; ";
  out += time;
  out += '\n';
  const bool withTrace2 = spectrum.Trace2Stored;
  out += withTrace2 ? "frequency_hz,trace1_db,trace2_db\n" : "frequency_hz,trace1_db\n";

  const double fMin = LeadingNumber(form.txtFMin.text());
  const double fMax = LeadingNumber(form.txtFMax.text());
  // The plot shows no trace for a range that is empty or upside down; neither does the table.
  if (!(fMax > fMin) || !(spectrum.FftSize > 0) || spectrum.SampleRate <= 0) return out;
  const double binHz = spectrum.SampleRate / spectrum.FftSize;
  const int lastBin = std::min(static_cast<int>(spectrum.FftSize / 2), kTraceSlots - 1);
  for (int i = 0; i <= lastBin; ++i) {
    const double hz = i * binHz;
    if (hz < fMin || hz > fMax) continue;
    Append(out, hz);
    out += ',';
    Append(out, spectrum.Trace1[i]);
    if (withTrace2) {
      out += ',';
      Append(out, spectrum.Trace2[i]);
    }
    out += '\n';
  }
  return out;
}

}  // namespace sv
