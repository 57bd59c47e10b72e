// The search tools: a keyword search (one to three keywords of the keyword
// table) and a text search (up to four words or phrases in the records'
// text), each optionally within a range of record dates. The dialog keeps
// its choices in the settings row, so it opens as it was left; the hits go
// to the main window's search-results list, and a click there shows one.
#pragma once

#include <functional>
#include <string>

#include "platform/dao/data_control.h"
#include "platform/ui/bars.h"
#include "platform/ui/basic_controls.h"
#include "platform/ui/form.h"
#include "platform/ui/list_controls.h"

namespace mainwin {

// The dialog is loaded: the main window's focus sink hands the focus to it.
extern bool gfSearchToolsOpen;
// Which date the date dialog edits: "From", "To", "GridFrom", "GridTo" (the
// search's dates) or "Main" (the current record's date).
extern std::string gsDateTarget;

class frmSearchForm : public ui::Form {
public:
    frmSearchForm();

    ui::SSTab SSTab1;
    // Tab 0: keywords.
    ui::OptionButton Option1, Option2, Option3;
    ui::Label lbl1st, lbl2nd, lbl3rd;
    ui::DBCombo cbo1stKeyword, cbo2ndKeyword, cbo3rdKeyword;
    ui::CheckBox chkDate;
    ui::Label lblFrom, lblTo;
    ui::TextBox txtDate1, txtDate2;
    ui::CommandButton cmdStartSearch, cmdHelp, cmdClose;
    ui::Label lblHint1, lblHint2, lblHint3, lblHint4;
    // Tab 1: text.
    ui::TextBox str1, str2, str3, str4;
    ui::CheckBox chkWholeWord, chkGdate;
    ui::Label lblGFrom, lblGTo;
    ui::TextBox txtGDate1, txtGDate2;
    ui::CommandButton cmdStartGsearch, cmdG_Help, cmdGClose;
    ui::Label lblGHint1, lblGHint2, lblGHint3;
    // The keywords the boxes list.
    dao::Data Data1;

    void Form_Load() override;
    void Form_Activate() override;
    void Form_KeyPress(int& KeyAscii) override;
    void Form_Unload(int& Cancel) override;

    void Option_Click(int n);
    void chkDate_Click();
    void chkGdate_Click();
    void chkWholeWord_Click();
    void DateBox_Click(const char* target);
    void Help(const char* topic);

    // The two searches (the Search buttons, Enter on their tab).
    void KeywordSearch();
    void GridSearch();
    // Runs the statement the search left in gstrSearch and shows its rows.
    void ShowSearch();
    // The keyword boxes let go of the database (it is being closed); the
    // next load lists the keywords again.
    void ReleaseData();

private:
    ui::TextBox* PhraseBox(int i);
};

extern ui::FormRef<frmSearchForm> frmSearch;

// Opens the dialog, or brings the open one forward.
void ShowSearchTools();

// Shows a topic of the program's help ("KeywordList.htm", "SearchGrid.htm");
// the help subsystem fills it.
std::function<void(const std::string& topic)>& SearchHelp();

void RegisterSearch();

}  // namespace mainwin
