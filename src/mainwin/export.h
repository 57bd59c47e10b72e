// Save As: the record shown in the active child written to a text or RTF
// file the user names.
#pragma once

#include <string>

namespace mainwin {

class Form1Form;

// The chosen file name with its extension made right for the kind: the
// repair touches the file name only, never the folders above it.
std::string RepairExportName(const std::string& path, bool rich);

void ExportRecord(Form1Form& form);

}  // namespace mainwin
