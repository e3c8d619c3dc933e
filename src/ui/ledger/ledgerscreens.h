#pragma once

class Frame;

// The conditions dialogs of the trial balance, the account summary, the journal, the detail
// ledger, the multi-column ledger, the general ledger and the eight department and project
// ledgers behind their menu entries.
void registerLedgerScreens(Frame &frame);
