#include "platform/xdo_key_sender.h"

// Qt before X11: the X headers define macros (None, Bool, Status) that clash with Qt's names.
#include <QString>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/window_title.h"

// Debian's xdo.h is a C header without a C++ guard.
extern "C" {
#include <xdo.h>
}
#include <X11/Xatom.h>

namespace sv {

namespace {

// Pause after each key press and each release: time for the target to follow a keymap change,
// which libxdo makes for characters the keyboard layout lacks.
constexpr useconds_t kKeyDelayUs = 12000;
// How long the window manager may take to hand the focus to the activated window. The keys go
// to whatever holds the focus, so without it nothing is typed (it would land in our own pane).
constexpr auto kFocusTimeout = std::chrono::seconds(2);

// Xlib's default error handler ends the program. A window that closes while it is searched,
// activated or typed into (the logger quit a moment ago) must end the pick quietly instead, so
// X errors are counted while a trap is set. Everything runs on the user-interface thread.
class XErrorTrap {
 public:
  explicit XErrorTrap(Display* display) : display_(display) {
    errors_ = 0;
    previous_ = XSetErrorHandler(&Count);
  }
  ~XErrorTrap() {
    XSync(display_, False);
    XSetErrorHandler(previous_);
  }
  XErrorTrap(const XErrorTrap&) = delete;
  XErrorTrap& operator=(const XErrorTrap&) = delete;

  // True once the server has reported an error for a request made since the trap was set.
  bool failed() const {
    XSync(display_, False);
    return errors_ > 0;
  }

 private:
  static int Count(Display*, XErrorEvent*) {
    ++errors_;
    return 0;
  }
  static inline int errors_ = 0;
  Display* display_;
  XErrorHandler previous_;
};

// The search takes an extended regular expression; the title is matched as plain text.
std::string TitlePrefixPattern(const std::string& title) {
  std::string pattern = "^";
  for (char c : title) {
    if (std::string_view(".[]{}()\\*+?^$|").find(c) != std::string_view::npos) pattern += '\\';
    pattern += c;
  }
  return pattern;
}

// True when a window manager takes requests to activate a window (_NET_ACTIVE_WINDOW).
bool WindowManagerActivates(Display* display) {
  const Atom supported = XInternAtom(display, "_NET_SUPPORTED", False);
  const Atom activeWindow = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, remaining = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, DefaultRootWindow(display), supported, 0, 4096, False, XA_ATOM,
                         &type, &format, &count, &remaining, &data) != Success ||
      !data)
    return false;
  const Atom* atoms = reinterpret_cast<const Atom*>(data);
  const bool found = format == 32 && std::find(atoms, atoms + count, activeWindow) != atoms + count;
  XFree(data);
  return found;
}

std::string WindowName(const xdo_t* xdo, Window window) {
  unsigned char* name = nullptr;
  int length = 0;
  int type = 0;
  if (xdo_get_window_name(xdo, window, &name, &length, &type) != XDO_SUCCESS || !name) return {};
  std::string text(reinterpret_cast<const char*>(name), static_cast<size_t>(length));
  XFree(name);
  return text;
}

}  // namespace

std::unique_ptr<XdoKeySender> XdoKeySender::Open() {
  // libxdo would fall back to display :0, which may be another session's.
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) return nullptr;
  xdo_t* xdo = xdo_new(display);
  if (!xdo) return nullptr;
  xdo->quiet = 1;
  return std::unique_ptr<XdoKeySender>(new XdoKeySender(xdo));
}

XdoKeySender::XdoKeySender(xdo_t* xdo) : xdo_(xdo) {}

XdoKeySender::~XdoKeySender() {
  xdo_free(xdo_);
}

std::optional<unsigned long> XdoKeySender::FindWindow(const std::string& title) const {
  // Windows that close during the search are no candidates; their errors are no failure.
  XErrorTrap trap(xdo_->xdpy);
  // Every window whose name begins with the title (the search ignores case), at any depth:
  // a window manager puts the program's window inside a frame of its own.
  const std::string pattern = TitlePrefixPattern(title);
  xdo_search_t search{};
  search.winname = pattern.c_str();
  search.searchmask = SEARCH_NAME;
  search.max_depth = -1;
  search.require = xdo_search_t::SEARCH_ANY;
  Window* found = nullptr;
  unsigned int count = 0;
  if (xdo_search_windows(xdo_, &search, &found, &count) != XDO_SUCCESS) count = 0;
  const std::vector<Window> windows(found, found + count);
  free(found);
  std::vector<std::string> titles;
  for (Window window : windows) titles.push_back(WindowName(xdo_, window));
  const auto chosen = PickWindowByTitle(titles, title);
  if (!chosen) return std::nullopt;
  return windows[*chosen];
}

bool XdoKeySender::activate(const std::string& title) {
  target_ = 0;
  const auto window = FindWindow(title);
  if (!window) return false;

  XErrorTrap trap(xdo_->xdpy);
  // The window manager activates (and restores a minimised window); without one the window is
  // raised and given the focus directly.
  if (!WindowManagerActivates(xdo_->xdpy) || xdo_activate_window(xdo_, *window) != XDO_SUCCESS) {
    xdo_raise_window(xdo_, *window);
    xdo_focus_window(xdo_, *window);
  }
  if (!WaitForFocus(*window) || trap.failed()) return false;
  target_ = *window;
  return true;
}

bool XdoKeySender::WaitForFocus(unsigned long window) const {
  const auto deadline = std::chrono::steady_clock::now() + kFocusTimeout;
  for (;;) {
    Window focused = 0;
    // The focus may sit on a child of the program's window; this reports the window itself.
    if (xdo_get_focused_window_sane(xdo_, &focused) == XDO_SUCCESS && focused == window)
      return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

bool XdoKeySender::type(const std::u16string& text) {
  if (!target_) return false;
  XErrorTrap trap(xdo_->xdpy);
  auto enter = [this](std::u16string_view run) {
    const QByteArray utf8 = QString::fromUtf16(run.data(), std::ssize(run)).toUtf8();
    return xdo_enter_text_window(xdo_, CURRENTWINDOW, utf8.constData(), kKeyDelayUs) == XDO_SUCCESS;
  };
  // libxdo would type a line feed as the Linefeed key, which programs ignore: a line break is
  // typed as the Return key, and so is a carriage return.
  const std::u16string_view all(text);
  size_t start = 0;
  while (start < all.size()) {
    const size_t end = std::min(all.find_first_of(u"\r\n", start), all.size());
    if (end > start && !enter(all.substr(start, end - start))) return false;
    if (end < all.size() &&
        xdo_send_keysequence_window(xdo_, CURRENTWINDOW, "Return", kKeyDelayUs) != XDO_SUCCESS)
      return false;
    start = end + 1;
  }
  return !trap.failed();
}

}  // namespace sv
