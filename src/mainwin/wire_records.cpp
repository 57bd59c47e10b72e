/*
 * Joins the record store and the main window through callbacks and pointers. ConnectRecordStore
 * fills hooks that forward to the store and depend on no particular window. AttachRecordHeader
 * points the store's shared header at one Form1Form, and DetachRecordHeader empties it again. The
 * header's pointers and lambdas refer to the form itself, so they must not be used once it is
 * destroyed.
 */
#include "mainwin/wire_records.h"

#include "app/globals.h"
#include "db/dbcommon.h"
#include "db/recstore.h"
#include "mainwin/common.h"
#include "mainwin/form1.h"
#include "mainwin/links.h"
#include "mainwin/navigation.h"
#include "platform/ui/picture.h"

namespace mainwin {

void ConnectRecordStore() {
    Hooks& l = Links();
    l.SaveChanges = [] { records::SaveChanges(); };
    l.ShowKeys = [] { records::ShowKeys(); };
    l.DisableFields = [] { records::DisableFields(); };
    l.SaveText1 = [] { records::SaveText1(); };
    l.UnloadOtherForms = [] { records::UnloadOtherForms(); };
    // The guard flags live in the store; the timer form only clears them.
    l.EndRecordSwitch = [] { records::gfRecSwitching = false; };
    l.EndNewRecord = [] { records::gfNewRecord = false; };
    // Slots() is read when the hook is called, so the result follows later changes; giMaxChild
    // must point to a value by then.
    l.MaxChild = [] { return static_cast<int>(*records::Slots().giMaxChild); };
    Database().FirstStartup = [] { ::FirstStartup(); };
}

void AttachRecordHeader(Form1Form& f) {
    records::RecordHeader& h = records::Header();
    // Starts from an empty header so that nothing of an earlier window survives in a member not
    // set below.
    h = records::RecordHeader{};
    h.Form1 = &f;
    h.txtTitle = &f.txtTitle;
    h.txtURL = &f.txtURL;
    h.txtSource = &f.txtSource;
    h.txtDate = &f.txtDate;
    h.txtSize = &f.txtSize;
    h.txtRecNum = &f.txtRecNum;
    h.txtAddKey = &f.txtAddKey;
    h.lstKeys = &f.lstKeys;
    h.txtRecCount = &f.txtRecCount;
    h.lstAllRecs = &f.lstAllRecs;
    h.Data2 = &f.Data2;
    h.Toolbar1 = &f.Toolbar1;
    h.TreeView1 = &f.TreeView1;
    h.SetRecordCount = [&f](const std::string& s) { f.txtRecCount.Caption(s); };
    h.TreeNodeCount = [&f] { return static_cast<long>(f.TreeView1.Nodes().Count()); };
    h.SetAddress = [&f](const std::string& s) { f.ShowAddress(s); };
    h.AddressTyped = [&f] { return f.AddressTyped(); };
    h.FocusByName = [&f](const std::string& name) {
        ui::Control* c = f.FindControl(name);
        // An unknown name, or a hidden or disabled control, leaves the focus where it is.
        if (c && c->Visible() && c->Enabled()) c->SetFocus();
    };
    h.ShowOffline = [&f] {
        Skip([&f] { f.Picture1.Picture(ui::LoadPicture(gsAppPath + "/greenled.gif")); });
        f.lblImportStatus.Caption("  Offline  (saved)");
        f.rtbDropPad.Visible(false);
    };
    // Typing into the boxes marks the record for saving.
    if (Links().AttachHeaderFields) Links().AttachHeaderFields(f);
    // The record lists, the pane's record buttons and the new-record item.
    AttachNavigation(f);
}

void DetachRecordHeader(Form1Form& f) {
    // If another window has attached since, Form1 points to that one, and the older window's
    // detaching must leave its wiring in place.
    if (records::Header().Form1 == &f) records::Header() = records::RecordHeader{};
}

}  // namespace mainwin
