/*
 * Shows a fixed help text in an editable box and hides the window on closing. Opening and closing
 * share the flag loaded_: an opening that finds it clear sets the text and the flag, one that
 * finds it set only shows the window, and closing clears it.
 */
#include "windows/cw_help.h"

namespace sv {

const char* const kCwHelpText =
    "For the spectrum analyzer itself, see\n"
    "Help, \"Spectrum Help\".\n"
    "\n"
    "\"Decode CW\" sets the sample rate, FFT size,\n"
    "scale and frequency range by itself.\n"
    "\n"
    "Setting the level\n"
    "Set dB/div so that the noise just shows at the\n"
    "bottom of the plot without reaching the\n"
    "horizontal red line; 3 to 5 dB per division is\n"
    "usual. A left click on the plot moves the red\n"
    "line. Then turn up the receiver's audio until\n"
    "the signal crosses the red line.\n"
    "\n"
    "Speed\n"
    "Click \"Sync\" when the copy goes wrong. Once the\n"
    "copy is solid, \"Lock Speed\" holds the speed;\n"
    "the < and > arrows under it change it.\n"
    "\n"
    "Frequency\n"
    "\"Lock Freq\" holds the frequency and enables\n"
    "the < and > buttons under it. Left click it for\n"
    "a wide band, right click it for a narrow one.\n"
    "Unlocked, the centre frequency follows the signal.\n"
    "\n"
    "\"Filter\" switches in a narrow filter: with the\n"
    "frequency locked it separates a signal from a\n"
    "close neighbour.\n"
    "\n"
    "\"Freeze\" stops the display. The \"S p a c e\"\n"
    "slider beside the text sets the pause between\n"
    "words: move it down for slow senders. \"AGC\"\n"
    "helps with weak and fading signals.\n"
    "\n"
    "In Setup:\n"
    "\"Gather\" takes stray spaces out of words.\n"
    "\"Seperate\" puts spaces in to make words.\n"
    "\"Slow CPU\" helps slow computers.\n"
    "\"Alt Decode Setup\" gives an extremely narrow\n"
    "band: check it, click \"Decode CW\", right click\n"
    "\"Lock Freq\" once the signal shows, click\n"
    "\"Filter\" and move the frequency to the signal.\n";

CwHelpWindow::CwHelpWindow() {
  // The handler keeps a pointer to this object, so a copied button would still unload the window
  // it was copied from; the header deletes copying.
  form.Command1.onClick = [this] { Unload(); };
}

void CwHelpWindow::HP_Click() {
  // Choosing the command again while the window is open skips this block, so what the user has
  // typed stays.
  if (!loaded_) {
    form.Text1.setText(kCwHelpText);
    loaded_ = true;
  }
  form.CWHelpF.setVisible(true);
}

void CwHelpWindow::Unload() {
  // Hiding alone would keep the edits, because HP_Click would find the flag set and skip setText.
  // A call on a window that is not loaded changes nothing.
  loaded_ = false;
  form.CWHelpF.setVisible(false);
}

}  // namespace sv
