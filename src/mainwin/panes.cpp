// The navigation pane's favourites view: the tree shown in place of the
// lists, and the button that chooses it.
#include "app/sounds.h"
#include "mainwin/common.h"
#include "mainwin/form1.h"

namespace mainwin {

void Form1Form::ShowFavorites() {
    Skip([this] { cmdAllRecs.Value(0); });
    Skip([this] { cmdSearchResults.Value(0); });
    Skip([this] { cmdIEFavs.Value(0); });
    Skip([this] { lstSearchResults.Visible(false); });
    Skip([this] { lstAllRecs.Visible(false); });
    Skip([this] { TreeView1.Visible(true); });
    Skip([this] { TV.Visible(false); });
    Skip([this] { txtRecCount.Caption(std::to_string(TreeView1.Nodes().Count())); });
}

void Form1Form::cmdFavorites_Click() {
    Skip([] { PlayClick(); });
    if (cmdFavorites.Value() == 0) {
        // The pressed button clicked again: the view stays, only the focus
        // moves.
        Skip([this] { Picture1.SetFocus(); });
        return;
    }
    Skip([this] { cmdAllRecs.Value(0); });
    Skip([this] { cmdSearchResults.Value(0); });
    Skip([this] { cmdIEFavs.Value(0); });
    ShowFavorites();
    Skip([] { StorePref("Pref15", vb::Variant(true)); });
    Skip([this] { Picture1.SetFocus(); });
}

// A favourites node dragged out of the tree onto the window's client area:
// the tree stops scrolling by itself.
void Form1Form::MDIForm_DragOver(ui::Control* Source, float, float, int) {
    Skip([this, Source] {
        if (Source && SameText(Source->Name(), "TreeView1")) Timer42.Enabled(false);
    });
}

}  // namespace mainwin
