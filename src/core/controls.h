// Models of the window's controls. A control holds its state; assigning a new value runs the
// logic's handler at once, exactly as a user change would, and assigning the current value runs
// nothing. Views subscribe to follow the model; they hold no state of their own.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace sv {

// Colours in the 0x00BBGGRR layout: 255 is red, 65280 green; a grey of level v is v * 65793.
using Color = uint32_t;
constexpr Color kRed = 255;
constexpr Color kGreen = 65280;
constexpr Color Grey(int level) {
  return static_cast<Color>(level) * 65793u;
}

// Position and size in layout units of 1/1440 inch (15 per pixel at 96 dots per inch).
struct Rect {
  double x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Rect&) const = default;
};

enum class MouseButton { Left = 1, Right = 2, Middle = 4 };

// Base of every control: placement, visibility and the list of views that follow it.
class Control {
 public:
  explicit Control(Rect rect = {}, bool visible = true) : rect_(rect), visible_(visible) {}
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  const Rect& rect() const { return rect_; }
  void setRect(const Rect& rect);
  void setLeft(double x) { setRect({x, rect_.y, rect_.width, rect_.height}); }
  void setTop(double y) { setRect({rect_.x, y, rect_.width, rect_.height}); }
  void setWidth(double w) { setRect({rect_.x, rect_.y, w, rect_.height}); }
  void setHeight(double h) { setRect({rect_.x, rect_.y, rect_.width, h}); }

  bool visible() const { return visible_; }
  void setVisible(bool visible);

  // A view registers here to repaint itself whenever the model changes.
  void subscribe(std::function<void()> refresh) { views_.push_back(std::move(refresh)); }

 protected:
  void refreshViews() const;

 private:
  Rect rect_;
  bool visible_;
  std::vector<std::function<void()>> views_;
};

// A control with a caption text (labels, buttons, frames, check boxes, menu commands).
class Captioned : public Control {
 public:
  Captioned(std::string caption = {}, Rect rect = {}, bool visible = true)
      : Control(rect, visible), caption_(std::move(caption)) {}
  const std::string& caption() const { return caption_; }
  void setCaption(const std::string& caption);

 private:
  std::string caption_;
};

class Label : public Captioned {
 public:
  using Captioned::Captioned;
  std::function<void(MouseButton)> onMouseDown;
  void mouseDown(MouseButton button) {
    if (onMouseDown) onMouseDown(button);
  }
};

using Frame = Captioned;

class Button : public Captioned {
 public:
  using Captioned::Captioned;
  std::function<void()> onClick;
  std::function<void(MouseButton)> onMouseDown;
  void click() {
    if (onClick) onClick();
  }
  void mouseDown(MouseButton button) {
    if (onMouseDown) onMouseDown(button);
  }
};

using MenuCommand = Button;

// Scroll bar: min may lie above max ("10 at the top to 2 at the bottom").
class ScrollBar : public Control {
 public:
  ScrollBar(int min, int max, int value, Rect rect = {}, bool visible = true)
      : Control(rect, visible), min_(min), max_(max), value_(value) {}
  int min() const { return min_; }
  int max() const { return max_; }
  int value() const { return value_; }
  bool inRange(long long value) const;
  // Refuses (returns false, changes nothing) a value outside the range.
  bool setValue(long long value);
  std::function<void()> onChange;
  std::function<void()> onGotFocus;
  void gotFocus() {
    if (onGotFocus) onGotFocus();
  }

 private:
  int min_, max_, value_;
};

class CheckBox : public Captioned {
 public:
  CheckBox(std::string caption, int value, Rect rect = {}, bool visible = true)
      : Captioned(std::move(caption), rect, visible), value_(value) {}
  int value() const { return value_; }
  bool checked() const { return value_ != 0; }
  // 0 unchecked, 1 checked; any other value is refused.
  bool setValue(long long value);
  std::function<void()> onClick;

 private:
  int value_;
};

class OptionButton;
// Option buttons of one frame: selecting one deselects the others.
class OptionGroup {
 public:
  void add(OptionButton* option) { options_.push_back(option); }
  void deselectOthers(const OptionButton* selected);

 private:
  std::vector<OptionButton*> options_;
};

class OptionButton : public Captioned {
 public:
  OptionButton(OptionGroup& group, std::string caption, bool value, Rect rect = {})
      : Captioned(std::move(caption), rect), group_(group), value_(value) {
    group.add(this);
  }
  bool value() const { return value_; }
  void setValue(bool value);

 private:
  friend class OptionGroup;
  OptionGroup& group_;
  bool value_;
};

class TextBox : public Control {
 public:
  explicit TextBox(std::string text = {}, Rect rect = {}, bool visible = true)
      : Control(rect, visible), text_(std::move(text)) {}
  const std::string& text() const { return text_; }
  void setText(const std::string& text);
  std::function<void()> onChange;

 private:
  std::string text_;
};

// Combo box: a list, a text and the list index of the selected entry (-1 = none). Setting the
// text does not run the click handling; choosing an entry does.
class ComboBox : public Control {
 public:
  ComboBox(std::vector<std::string> items, std::string text, bool editable, Rect rect = {},
           bool visible = true)
      : Control(rect, visible),
        items_(std::move(items)),
        text_(std::move(text)),
        editable_(editable) {}
  const std::vector<std::string>& items() const { return items_; }
  void addItem(const std::string& item);
  void clearItems();
  const std::string& text() const { return text_; }
  // Sets the text without running the click handling; the selection follows to the entry with
  // that text, or to none.
  void setText(const std::string& text);
  int listIndex() const { return listIndex_; }
  // Selects entry `index` (as code assigning the list index) and runs the click handling when
  // that changes the selection; an index outside the list is refused.
  bool select(int index);
  // The user picked entry `index` from the list: the click handling always runs.
  bool choose(int index);
  bool editable() const { return editable_; }
  std::function<void()> onClick;

 private:
  std::vector<std::string> items_;
  std::string text_;
  int listIndex_ = -1;
  bool editable_;
};

// Filled circle lamp.
class Lamp : public Control {
 public:
  Lamp(Color color, Rect rect = {}, bool visible = false) : Control(rect, visible), color_(color) {}
  Color color() const { return color_; }
  void setColor(Color color);

 private:
  Color color_;
};

// A picture box: placement and visibility; its drawing goes to a Canvas.
class PictureBox : public Control {
 public:
  using Control::Control;
  // x and y in the picture's user scale.
  std::function<void(MouseButton, double x, double y)> onMouseDown;
  void mouseDown(MouseButton button, double x, double y) {
    if (onMouseDown) onMouseDown(button, x, y);
  }
};

class Timer {
 public:
  Timer(bool enabled, int intervalMs) : enabled_(enabled), intervalMs_(intervalMs) {}
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;
  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);
  int intervalMs() const { return intervalMs_; }
  std::function<void()> onTick;
  void tick() {
    if (onTick) onTick();
  }
  // The shell that schedules ticks follows the timer here.
  void subscribe(std::function<void()> refresh) { views_.push_back(std::move(refresh)); }

 private:
  bool enabled_;
  int intervalMs_;
  std::vector<std::function<void()>> views_;
};

// A top-level window: outer geometry in layout units, caption, visibility.
class WindowModel : public Captioned {
 public:
  using Captioned::Captioned;
};

}  // namespace sv
