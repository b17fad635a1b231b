// Interfaces to the platform. The logic talks only to these; the desktop shell implements them
// over Qt and Linux, the tests and the headless decoder with in-memory adapters.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/controls.h"

namespace sv {

// ---- Wave input ---------------------------------------------------------------------------

// Capture format: 16-bit mono PCM at a chosen rate.
struct WaveFormat {
  uint16_t formatTag = 1;  // PCM
  uint16_t channels = 1;
  uint32_t samplesPerSec = 0;
  uint32_t avgBytesPerSec = 0;
  uint16_t blockAlign = 2;
  uint16_t bitsPerSample = 16;
  uint16_t cbSize = 0;
};

constexpr uint32_t kWaveHeaderDone = 1;  // the done flag in WaveHeader::flags

// Header of the single capture buffer. The device fills `data` completely, sets
// `bytesRecorded` and then raises kWaveHeaderDone in `flags`.
struct WaveHeader {
  uint8_t* data = nullptr;
  uint32_t bufferLength = 0;
  uint32_t bytesRecorded = 0;
  uint32_t flags = 0;
};

// Result codes of the wave-input calls; 0 is success.
enum WaveError : int {
  kWaveOk = 0,
  kWaveErrorUnspecified = 1,
  kWaveBadDeviceId = 2,  // no such device (gone, or an index beyond the list)
  kWaveDeviceBusy = 4,   // the device is in use by another program
  kWaveNoDriver = 6,     // no audio server or driver to talk to
  kWaveNoMemory = 7,
  kWaveNotOpen = 5,        // the call needs an open device
  kWaveBadFormat = 32,     // the device does not take this format or rate
  kWaveStillPlaying = 33,  // the buffer is still queued
  kWaveUnprepared = 34,    // the header was not prepared
};

// One wave-input device. All calls come from the user-interface thread; the device fills a
// queued buffer on its own (as events are dispatched) and raises the header's done flag.
class WaveInput {
 public:
  virtual ~WaveInput() = default;
  // Text of entry 0 of the device list: the system's default input.
  virtual std::string defaultDeviceText() const = 0;
  // Product names of the input devices, by device id 0, 1, ...
  virtual std::vector<std::string> deviceNames() = 0;
  // deviceIndex -1 opens the system's default input.
  virtual int open(int deviceIndex, const WaveFormat& format) = 0;
  virtual int prepareHeader(WaveHeader& header) = 0;
  virtual int start() = 0;
  // Queues the buffer; the device fills it completely and then sets the done flag.
  virtual int addBuffer(WaveHeader& header) = 0;
  // Stops recording and returns the queued buffer marked done.
  virtual int reset() = 0;
  virtual int stop() = 0;
  virtual int unprepareHeader(WaveHeader& header) = 0;
  virtual int close() = 0;
  // A human sentence for a result code.
  virtual std::string errorText(int code) const = 0;
  // A device that records on while no buffer is queued keeps only the newest of that sound, so
  // that a late loop shows fresh sound; asked to keep every sample, it keeps a backlog of a few
  // seconds instead, which the next buffers take in order. A device that loses nothing (a file)
  // or keeps nothing (a single-buffer sound card) has nothing to change.
  virtual void keepEverySample(bool) {}
};

// ---- Time -------------------------------------------------------------------------------

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds since an arbitrary start, as a signed 32-bit reading.
  virtual int32_t tickCount() = 0;
  // Time of day in seconds since midnight.
  virtual double secondsSinceMidnight() = 0;
};

// Dispatching of pending events: the yield of the processing loop.
class EventPump {
 public:
  virtual ~EventPump() = default;
  // Runs every pending event handler, then returns.
  virtual void dispatchPending() = 0;
  // Waits for the next event (audio data, user input, a timer) and dispatches it.
  virtual void waitForEvent() = 0;
  // Dispatches events over and over until `ms` milliseconds have passed.
  virtual void dispatchFor(int ms) = 0;
};

// ---- Drawing ------------------------------------------------------------------------------

// A picture box's drawing surface with a user coordinate scale and a persistent image.
class Canvas {
 public:
  virtual ~Canvas() = default;
  // User scale: the box's left/top edges are (left, top); it spans width x height units.
  virtual void setScale(double left, double top, double width, double height) = 0;
  virtual void setBackColor(Color color) = 0;
  // Clears the whole box to the back colour.
  virtual void clear() = 0;
  virtual void setPenWidth(int pixels) = 0;
  virtual void line(double x1, double y1, double x2, double y2, Color color) = 0;
  // Pen position (where a line from the current point starts).
  virtual void moveTo(double x, double y) = 0;
  virtual void lineTo(double x, double y, Color color) = 0;
  // Width of the box in pixels.
  virtual int pixelWidth() const = 0;
  // Shifts the whole image left by `units` of the horizontal scale, filling the vacated columns
  // with the back colour.
  virtual void scrollLeft(double units) = 0;
  // Copies the image of another canvas of the same size into this one.
  virtual void copyImageFrom(const Canvas& other) = 0;
  // A line of small text with its top-left corner at (x, y), for readouts over the plot.
  virtual void text(double x, double y, const std::string& text, Color color) = 0;
};

// ---- Text pane -----------------------------------------------------------------------------

// The rich-text pane: plain text with a colour per character, a caret and a selection.
// Positions count UTF-16 code units from 0 (the decoder writes plain ASCII).
class TextPane {
 public:
  virtual ~TextPane() = default;
  virtual std::u16string text() const = 0;
  virtual void setText(const std::u16string& text) = 0;
  // Caret at `start` with `length` characters selected; refused (false) outside the text.
  virtual bool select(int start, int length) = 0;
  // Caret offset: where the selection starts.
  virtual int caret() const = 0;
  // Colour of the selection, and of text inserted at the caret from now on.
  virtual void setSelectionColor(Color color) = 0;
  // Replaces the selection (inserts at the caret when nothing is selected).
  virtual void replaceSelection(const std::u16string& text) = 0;
};

// ---- Dialogs and windows --------------------------------------------------------------------

struct FontChoice {
  std::string family;
  float pointSize = 0;
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // Modal message box with a single OK button; returns when it is closed.
  virtual void message(const std::string& text, const std::string& title) = 0;
  // The same without an icon, for a plain notice such as the About message.
  virtual void plainMessage(const std::string& text, const std::string& title) {
    message(text, title);
  }
  // Font dialog preset with `preset`; nullopt when cancelled.
  virtual std::optional<FontChoice> chooseFont(const FontChoice& preset) = 0;
  // Save-file dialog offering `suggestedName` with a filter such as "PNG images (*.png)"; the
  // chosen path, or nullopt when cancelled. Hosts without a user to ask always cancel.
  virtual std::optional<std::string> chooseSaveFile(const std::string& title,
                                                    const std::string& suggestedName,
                                                    const std::string& filter) {
    (void)title, (void)suggestedName, (void)filter;
    return std::nullopt;
  }
};

// Activates another program's top-level window by its title and types text into it.
class KeySender {
 public:
  virtual ~KeySender() = default;
  // The window titled exactly `title`, else the first whose title begins with it, becomes the
  // active window. False when there is no such window or it cannot be activated.
  virtual bool activate(const std::string& title) = 0;
  // Types `text` into the active window, each character as itself (a line feed as the Return
  // key), without waiting for the window to process the keys. False when they cannot be sent.
  virtual bool type(const std::u16string& text) = 0;
};

class WindowHost {
 public:
  virtual ~WindowHost() = default;
  virtual void setTopmost(bool on) = 0;
  // Screen height in layout units.
  virtual double screenHeight() const = 0;
};

// A browser showing local HTML pages.
class HelpBrowser {
 public:
  virtual ~HelpBrowser() = default;
  // Shows the page at the absolute `path`, or the browser's own "not found" page.
  virtual void navigate(const std::string& path) = 0;
};

}  // namespace sv
