// The shared services read the current row of the records recordset (the
// error log prints its record number, the flow log files a capture's trace
// under it, the folder removal refuses the current record's folder). The
// recordset itself belongs to the database; it lends these services a view
// of its current row while it is open.
#pragma once

#include <string>

#include "platform/vb/variant.h"

namespace app {

class RecordsView {
public:
    virtual ~RecordsView() = default;
    // Whether the recordset object exists now (it may come and go behind
    // a view that stays registered).
    virtual bool Exists() const { return true; }
    // A field of the current row; raises the engine's error (3021 and the
    // like) when there is no current row.
    virtual vb::Variant Field(const std::string& name) = 0;
    // Edits the current row, sets the field and updates the row.
    virtual void SetField(const std::string& name, const vb::Variant& value) = 0;
};

// The view of the records recordset, or nullptr while no recordset object
// exists (before the database opens, after it closes, or while the view
// says it does not exist).
RecordsView* Records();
// The database registers its view when the recordset opens and clears it
// (nullptr) when it closes.
void SetRecords(RecordsView* view);

// The record number of the current row as text; empty when there is none.
std::string CurrentDocNumText();

}  // namespace app
