/*
 * Defines the state the capture commands share; everything starts false, zero or empty, and
 * nothing here resets it between captures.
 */
#include "capture/common/cmd_state.h"

namespace capture {

bool gbRecAlreadyAdded = false;
bool gbImageDragPage = false;
std::int16_t giLastLiveBrowser = 0;
bool gbRecAdded = false;
bool gbLocalFile = false;
bool gbPdfCapture = false;
bool gbBrowserCapture = false;
bool gbDropImageUrl = false;
bool gbSkipNextMaximize = false;
bool gbNonIESource = false;
std::string gsUrlFileTarget;

}  // namespace capture
