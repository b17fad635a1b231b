/*
 * Typing depends on the last activation: a title that matches no window clears active_, and type
 * then refuses until another activate succeeds. Refused calls leave no event.
 */
#include "adapters/recording_key_sender.h"

#include "core/window_title.h"

namespace sv {

bool RecordingKeySender::activate(const std::string& title) {
  const auto index = PickWindowByTitle(windows, title);
  active_ = index.has_value();
  if (active_) events_.push_back("activate " + windows[*index]);
  return active_;
}

bool RecordingKeySender::type(const std::u16string& text) {
  if (!active_) return false;
  std::string ascii;
  for (char16_t c : text) ascii += c < 128 ? static_cast<char>(c) : '?';
  events_.push_back("type " + ascii);
  return true;
}

}  // namespace sv
