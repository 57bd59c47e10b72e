// The one stand-in of the main window for the tests of a single layer below
// it (the record store, the child windows, their navigation and their
// desktop view): the MDI frame "Form1" the child windows open in, captioned
// as the program's frame is. A test that needs the header's boxes adds them
// in a class of its own on top of this one; the whole program's tests use
// the real main window instead.
#pragma once

#include "platform/ui/form.h"

namespace standin {

class MainFrame : public ui::MDIForm {
public:
    MainFrame() : ui::MDIForm("Form1") { Caption("eNotra"); }
};

}  // namespace standin
