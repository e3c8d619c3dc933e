#pragma once

class Frame;

// The conditions dialogs of the trial balance, the account summary, the journal, the detail
// ledger and the general ledger behind their menu entries.
void registerLedgerScreens(Frame &frame);
