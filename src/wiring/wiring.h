// The whole program's registration: every subsystem fills its entries of the
// start table and its seams, in the order they depend on each other, and the
// record store learns of the child windows. The desktop entry and the
// program's own tests both start through it.
#pragma once

namespace wiring {

void RegisterAll();

// The record store's child-window seam and slot numbers, answered by the
// child-window manager. Entries already filled are kept.
void ConnectChildrenToRecords();

// The navigation handlers' and the record store's seams to the main
// window (header boxes, status label, drop pad, Back/Forward, timers, the
// information window, any record's saved file). Entries already filled are
// kept.
void ConnectWindowHooks();

}  // namespace wiring
