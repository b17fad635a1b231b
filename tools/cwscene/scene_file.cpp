/*
 * Turns scene text into a Scene, line by line: the comment is cut off, the rest is split into
 * words, and the first word decides how the others are read. The helpers report failure as a
 * message and success as an empty string, and ParseScene stops at the first line that fails,
 * putting its number in front. Station pitches are checked after the last line.
 */
#include "cwscene/scene_file.h"

#include <charconv>
#include <sstream>

namespace cwscene {
namespace {

// The whole string must be one number: "25" passes, while "25x", an empty string or a leading plus
// sign fails. On "25x" out has already been set, so use it only when the result is true.
bool ToNumber(const std::string& s, double& out) {
  const char* end = s.data() + s.size();
  const auto [ptr, ec] = std::from_chars(s.data(), end, out);
  return ec == std::errc{} && ptr == end;
}

// Splits a line into words; a double-quoted value keeps its spaces (text="CQ DE K1ABC").
std::vector<std::string> Words(const std::string& line, std::string& error) {
  std::vector<std::string> words;
  std::string word;
  // any records that a word has begun even if it holds no characters yet, so a bare pair of quotes
  // still yields an empty word, while a run of blanks yields none.
  bool quoted = false, any = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if (!quoted && (c == ' ' || c == '\t')) {
      if (any) words.push_back(word);
      word.clear();
      any = false;
    } else {
      word += c;
      any = true;
    }
  }
  if (quoted) error = "a quote is not closed";
  if (any) words.push_back(word);
  return words;
}

std::string ParseField(const std::string& key, const std::string& value, Station& s) {
  double x = 0;
  if (key == "text") {
    s.text = value;
    return "";
  }
  if (key == "call") {
    s.call = value;
    return "";
  }
  if (key == "fade") {
    // fade=20/0.2 splits at the slash into depth 20 and rate 0.2. A depth of zero is accepted, a
    // rate of zero is not.
    const auto slash = value.find('/');
    double rate = 0;
    if (slash == std::string::npos || !ToNumber(value.substr(0, slash), x) ||
        !ToNumber(value.substr(slash + 1), rate) || x < 0 || rate <= 0)
      return "fade is depth/rate, as fade=20/0.2";
    s.fadeDepthDb = x;
    s.fadeRateHz = rate;
    return "";
  }
  // The remaining fields are all numeric, so the value is checked before the name: an unknown
  // field with a non-numeric value is reported as needing a number.
  if (!ToNumber(value, x)) return "'" + key + "' needs a number";
  if (key == "pitch")
    s.pitchHz = x;
  else if (key == "wpm")
    s.wpm = x;
  else if (key == "snr")
    s.snrDb = x;
  else if (key == "start")
    s.startS = x;
  else if (key == "end")
    s.endS = x;
  else if (key == "jitter")
    s.jitter = x;
  else
    return "unknown field '" + key + "'";
  return "";
}

// words must not be empty; ParseScene skips blank lines before calling.
std::string ParseItem(const std::vector<std::string>& words, Scene& scene) {
  const std::string& kind = words[0];
  double x = 0;
  if (kind == "rate" || kind == "seconds" || kind == "seed") {
    if (words.size() != 2 || !ToNumber(words[1], x)) return kind + " needs one number";
    if (kind == "rate") {
      if (x < 4000 || x > 384000) return "rate must be between 4000 and 384000 Hz";
      // The range check comes first so that the value fits an int; a fraction is dropped, 8000.5
      // becoming 8000.
      scene.sampleRate = static_cast<int>(x);
    } else if (kind == "seconds") {
      if (x <= 0 || x > 3600) return "seconds must be between 0 and 3600";
      scene.seconds = x;
    } else {
      scene.seed = static_cast<unsigned>(x);
    }
    return "";
  }
  if (kind == "noise") {
    if (words.size() != 2) return "noise is shaped, white or none";
    if (words[1] == "shaped")
      scene.noise = Noise::Shaped;
    else if (words[1] == "white")
      scene.noise = Noise::White;
    else if (words[1] == "none")
      scene.noise = Noise::None;
    else
      return "noise is shaped, white or none";
    return "";
  }
  if (kind == "station" || kind == "carrier") {
    // Carriers go through the same field parser, so a carrier without a pitch gets the station
    // default of 700 Hz. Only its pitch and snr are kept.
    Station s;
    for (std::size_t i = 1; i < words.size(); ++i) {
      if (words[i] == "repeat") {
        s.repeat = true;
        continue;
      }
      // Only the first equals sign splits the word, so a text may contain more of them.
      const auto eq = words[i].find('=');
      if (eq == std::string::npos) return "'" + words[i] + "' is not field=value";
      const std::string error = ParseField(words[i].substr(0, eq), words[i].substr(eq + 1), s);
      if (!error.empty()) return error;
    }
    if (kind == "carrier") {
      scene.carriers.push_back({s.pitchHz, s.snrDb});
      return "";
    }
    if (s.text.empty()) return "a station needs a text";
    // An end of 0 means no end was set, so it is exempt from the comparison with the start.
    if (s.startS < 0 || (s.endS != 0 && s.endS <= s.startS))
      return "a station ends after it starts";
    scene.stations.push_back(s);
    return "";
  }
  return "unknown item '" + kind + "'";
}

}  // namespace

ParsedScene ParseScene(const std::string& text) {
  ParsedScene parsed;
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    line = line.substr(0, line.find('#'));
    std::string error;
    const std::vector<std::string> words = Words(line, error);
    if (error.empty() && !words.empty()) error = ParseItem(words, parsed.scene);
    if (!error.empty()) {
      parsed.error = "line " + std::to_string(number) + ": " + error;
      return parsed;
    }
  }
  // This waits until all lines are read because a rate line may follow the stations. At rate 8000
  // a pitch must be below 4000 Hz.
  for (const Station& s : parsed.scene.stations)
    if (s.pitchHz <= 0 || s.pitchHz >= parsed.scene.sampleRate / 2.0)
      parsed.error = "a station's pitch must lie between 0 and half the rate";
  return parsed;
}

}  // namespace cwscene
