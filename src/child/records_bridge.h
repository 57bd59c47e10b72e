#pragma once

namespace child {

// Answers the child windows' record hooks (the current row, find by record
// number, retitle, header display, record checks) with the record store.
void ConnectRecordStore();

}  // namespace child
