/*
 * Passes the chosen path to ReplaceFile, whose empty result means success; other text becomes the
 * reason in the message box.
 */
#include "app/save_to_file.h"

#include "app/spec_display.h"
#include "core/safe_file.h"

namespace sv {

bool SaveToChosenFile(Dialogs& dialogs, const SaveKind& kind, std::string_view contents) {
  const std::optional<std::string> path =
      dialogs.chooseSaveFile(kind.title, kind.suggestedName, kind.filter);
  // An empty path counts as a cancel, without a message.
  if (!path || path->empty()) return false;
  const std::string error = ReplaceFile(*path, contents);
  if (error.empty()) return true;
  dialogs.message("Cannot save \"" + *path + "\": " + error, kAppTitle);
  return false;
}

}  // namespace sv
