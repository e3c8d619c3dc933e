#pragma once

class QWidget;

// A year of sample vouchers for pictures of the ledger windows: the books of the logged-in set
// are moved to open in January, and each month up to the current one gets five posted vouchers
// (a sale to the bank, a cash withdrawal, wages paid in cash, a cash sale with tax, management
// expenses by department) with the matching posted figures in account_ye; 管理费用 is kept by
// department, with departments, an opening and a multi-column ledger definition of its own; each month's sale is
// split over the cash-flow items.
void writeSampleLedger();

// Fills a ledger conditions dialog (and the cash-flow worksheet's) for the whole year so far and
// presses 确定, and presses 确定 on the carry-forward window so that its proposal shows on the
// voucher screen; other windows are left alone.
void runLedgerConditions(QWidget *dialog);
