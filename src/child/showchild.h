// The child factory and the routines that keep the main window in line with
// the active child: ShowNewChild opens a child for a target word ("first",
// "next", "blank", "addrec", "frmaddress", "home", "onmousedown", ...),
// GotoMDI makes the record of an activated child current, FinalIconCheck
// brings the status light, icons, address box and fields in line.
#pragma once

#include <cstdint>
#include <string>

namespace child {

// Opens a new child for the target word (case ignored). Returns false when
// the call was turned away or refused (guards, boundary messages, a record
// command that could not move), true when a child was opened.
bool ShowNewChild(const std::string& sTarget, bool fSetSize = false);
// Makes the record of the active child (lDocNum 0) or record lDocNum current
// and shows it in the header.
void GotoMDI(std::int32_t lDocNum);
void FinalIconCheck();
// Drives the live browser child with the address (the address box); opens
// one when there is none.
void ReuseFirstBrowser(const std::string& sTarget);
// Widens the workspace and maximises the live browser child.
void MaximizeBrowser(bool bWorkspaceOnly, int iChild, bool bHome);

// A file address as a path: "file:///C:/A%2520B/c%20d.htm" -> "C:\A B\c d.htm"
// on a drive path, "/home/u/a b.htm" from "file:///home/u/a%20b.htm". With
// bFolderOnly only the folder (ending in the separator), with bKeepName the
// file name keeps its escapes.
std::string FileUrlToPath(const std::string& sUrl, bool bFolderOnly = false, bool bKeepName = false);
// An address for a link text met in a saved page.
std::string BuildUrl(const std::string& sText);

// The text with user name, password and query taken out of any address, as
// it may go into the error log.
std::string RedactForLog(const std::string& text);

// Registers the child windows' routines in the start table.
void Register();

}  // namespace child
