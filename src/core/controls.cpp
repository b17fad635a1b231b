/*
 * Setters here compare first, store second, run the subscribed view callbacks third and the
 * logic's handler last, where the control has one. A handler therefore finds the new value already
 * stored and the views already told. Everything runs synchronously inside the setter, so a handler
 * that sets the same control again nests within the first call.
 */
#include "core/controls.h"

#include <algorithm>

namespace sv {

void Control::setRect(const Rect& rect) {
  if (rect == rect_) return;
  rect_ = rect;
  refreshViews();
}

void Control::setVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  refreshViews();
}

void Control::refreshViews() const {
  for (const auto& refresh : views_) refresh();
}

void Captioned::setCaption(const std::string& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  refreshViews();
}

bool ScrollBar::inRange(long long value) const {
  // Sorting the ends first lets a bar built with min 10 and max 2 accept 2 to 10.
  return value >= std::min(min_, max_) && value <= std::max(min_, max_);
}

bool ScrollBar::setValue(long long value) {
  if (!inRange(value)) return false;
  if (value == value_) return true;
  // Narrowing to int is lossless only because the range test ran on the long long.
  value_ = static_cast<int>(value);
  refreshViews();
  if (onChange) onChange();
  return true;
}

bool CheckBox::setValue(long long value) {
  if (value != 0 && value != 1) return false;
  if (value == value_) return true;
  value_ = static_cast<int>(value);
  refreshViews();
  if (onClick) onClick();
  return true;
}

void OptionGroup::deselectOthers(const OptionButton* selected) {
  for (OptionButton* option : options_) {
    if (option != selected && option->value_) {
      option->value_ = false;
      option->refreshViews();
    }
  }
}

void OptionButton::setValue(bool value) {
  if (value == value_) return;
  value_ = value;
  // The group skips this button, so value_ stays true; setting false selects no other button,
  // which can leave the group empty.
  if (value) group_.deselectOthers(this);
  refreshViews();
}

void TextBox::setText(const std::string& text) {
  if (text == text_) return;
  text_ = text;
  refreshViews();
  if (onChange) onChange();
}

void ComboBox::addItem(const std::string& item) {
  items_.push_back(item);
  refreshViews();
}

void ComboBox::clearItems() {
  items_.clear();
  // text_ survives the clearing; only the selection is dropped.
  listIndex_ = -1;
  refreshViews();
}

void ComboBox::setText(const std::string& text) {
  if (text == text_) return;
  text_ = text;
  const auto found = std::find(items_.begin(), items_.end(), text);
  // With duplicate entries the first match wins.
  listIndex_ = found == items_.end() ? -1 : static_cast<int>(found - items_.begin());
  refreshViews();
}

bool ComboBox::choose(int index) {
  if (index < 0 || index >= static_cast<int>(items_.size())) return false;
  listIndex_ = index;
  text_ = items_[static_cast<size_t>(index)];
  refreshViews();
  if (onClick) onClick();
  return true;
}

bool ComboBox::select(int index) {
  if (index < 0 || index >= static_cast<int>(items_.size())) return false;
  // Compares the index, not the text: after setText to an unlisted text the index is -1, so
  // select(0) still runs onClick.
  if (index == listIndex_) return true;
  listIndex_ = index;
  text_ = items_[static_cast<size_t>(index)];
  refreshViews();
  if (onClick) onClick();
  return true;
}

void Lamp::setColor(Color color) {
  if (color == color_) return;
  color_ = color;
  refreshViews();
}

void Timer::setEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  for (const auto& refresh : views_) refresh();
}

}  // namespace sv
