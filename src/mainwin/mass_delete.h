// The mass delete: every record but the tutorial record 1, a range of record
// numbers or a range of dates, deleted in one run after a checked copy of
// the database is made. The rows go in one transaction, with their keywords,
// pictures and favourites links; Stop (or No after an error) keeps what was
// deleted so far; the record folders go once the rows are gone for good.
#pragma once

#include <cstdint>

#include "platform/ui/basic_controls.h"
#include "platform/ui/form.h"

namespace mainwin {

class frmMassDeleteForm : public ui::Form {
public:
    frmMassDeleteForm();
    ui::Shape shpTitle;
    ui::Label lblTitle;
    ui::Frame fraAll, fraRange, fraDate;
    ui::CheckBox chkDeleteAll, chkDeleteByRecordNumber, chkDeleteByDate;
    ui::Label lblFirst, lblLast, lblStart, lblEnd;
    ui::TextBox txtFirstRecNum, txtLastRecNum, txtStartDate, txtEndDate;
    ui::CommandButton cmdStartDelete, cmdStopDelete, cmdCancelDelete;
    ui::Label lblBackingUp, lblDelRecord, lblDelRecNum, lblTotalDel, lblDelTotalNum;

    // Stop was clicked and not yet answered.
    bool mbStopDelete = false;
    bool Running() const { return running_; }

    void Form_Load() override;
    void Form_QueryUnload(int& Cancel, int UnloadMode) override;
    void Form_Unload(int& Cancel) override;
    void cmdStartDelete_Click();
    void cmdStopDelete_Click() { mbStopDelete = true; }
    void cmdCancelDelete_Click();

private:
    enum class Mode { None, All, Numbers, Dates };
    void Check(ui::CheckBox& clicked);
    void Run(Mode mode, std::int32_t first, std::int32_t last, double from, double to);
    bool running_ = false;
};

extern ui::FormRef<frmMassDeleteForm> frmMassDelete;

// Edit > Delete Multiple Records.
void mnuEditDeleteMultiple_Click();

}  // namespace mainwin
