// A multi-line text box with a vertical scroll bar and a font of its own (the Notes window's
// text area, the CW help text).
#pragma once

#include <string>
#include <string_view>

#include "core/controls.h"
#include "core/ports.h"

namespace sv {

// Font sizes a text box takes, in points. Smaller ones cannot be read; larger ones are beyond
// what the desktop's font dialogs offer.
constexpr double kMinFontPoints = 1;
constexpr double kMaxFontPoints = 1638;
// Longest font name kept, in bytes.
constexpr size_t kMaxFontNameBytes = 255;

// A name a text box can take: not empty, without control characters, not overly long. Whether
// the desktop has such a font does not matter here: the name is kept, and the view shows the
// closest installed font.
bool UsableFontName(std::string_view name);
bool UsableFontSize(double points);

class TextArea : public TextBox {
 public:
  TextArea(std::string text, Rect rect, FontChoice font)
      : TextBox(std::move(text), rect), font_(std::move(font)) {}
  const FontChoice& font() const { return font_; }
  // Both refuse (return false, change nothing) a name or size the text box cannot take.
  bool setFontName(const std::string& name);
  bool setFontSize(double points);

 private:
  FontChoice font_;
};

}  // namespace sv
