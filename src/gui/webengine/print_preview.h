// The browser's print preview and page setup, on the desktop view: the page
// laid out by the browser itself on the pages the user set up, shown page
// by page before it goes to the printer.
#pragma once

#include <QPageLayout>
#include <functional>

class QWebEnginePage;
class QWidget;

namespace gui {

// The paper and margins a saved or live page prints on, for the whole
// session: the default (Letter, portrait, half an inch all round) until Page
// Setup changes them.
QPageLayout DefaultPrintLayout();
QPageLayout& PagePrintLayout();

// Page Setup: the paper, orientation and margins, in the desktop's own
// dialog. False when the user cancelled (the layout stays as it was).
bool ShowPageSetup(QWidget* parent);

// Print Preview of `page` on the current layout, in a window of its own
// that stays until the user closes it. Its Print button closes it and calls
// `print`; its Page Setup button changes the layout and lays the page out
// again. False when the page cannot be laid out for printing (it is shown in
// no view).
bool ShowPrintPreview(QWebEnginePage* page, const std::function<void()>& print, QWidget* parent);

}  // namespace gui
