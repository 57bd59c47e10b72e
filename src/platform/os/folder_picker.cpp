/*
 * Asks the ui dialog service for a folder, rejects an answer that is not one and resolves links in
 * the rest.
 */
#include "platform/os/folder_picker.h"

#include "platform/os/files.h"
#include "platform/ui/services.h"

namespace os {

std::string BrowseForFolder(const std::string& title, const std::string& initialFolder) {
    std::string chosen = ui::BrowseForFolder(title, initialFolder);
    if (chosen.empty() || !FolderExists(chosen)) return {};
    return CanonicalPath(chosen);
}

}  // namespace os
