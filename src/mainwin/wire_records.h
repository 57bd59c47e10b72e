// Joins the record store to the main window: the store's header seam gets
// Form1's boxes and lists while Form1 exists, and the main window's
// record-store hooks call the store's routines.
#pragma once

namespace mainwin {

class Form1Form;

// Installs the store's routines in Links() and the first start of a new
// database in Database(). Called from Register().
void ConnectRecordStore();
// Form1's construction and destruction: the store writes to this window's
// boxes, and never to a window that has gone.
void AttachRecordHeader(Form1Form& f);
void DetachRecordHeader(Form1Form& f);

}  // namespace mainwin
