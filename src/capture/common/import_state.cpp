/*
 * Gives the page capture's shared globals their storage, empty, zero or false at start; nothing
 * here resets or locks them.
 */
#include "capture/common/import_state.h"

namespace capture {

std::string msFile;
std::string gFirstWebLine;
std::vector<std::string> gsSavedLinkFiles;
std::int32_t glSavedLinkCount = 0;
std::int32_t mlBrokenLinks = 0;
bool mbLinkFailed = false;
std::int32_t glSelLinks = 0;

}  // namespace capture
