/*
 * Registers every subsystem's screens with the same main frame, one call per subsystem in a fixed
 * order, with the frame's own screens last.
 */
#include "ui/screens.h"

#include "ui/app/framescreens.h"
#include "ui/assets/assetsscreens.h"
#include "ui/cashflow/cashflowscreens.h"
#include "ui/ledger/ledgerscreens.h"
#include "ui/login/loginscreens.h"
#include "ui/masterdata/chartscreens.h"
#include "ui/masterdata/dictionaryscreens.h"
#include "ui/payroll/payrollscreens.h"
#include "ui/period/postingscreens.h"
#include "ui/period/reviewscreens.h"
#include "ui/reports/reportscreens.h"
#include "ui/voucher/voucherscreens.h"

void registerScreens(Frame &frame)
{
    registerLoginScreens(frame);
    registerChartScreens(frame);
    registerDictionaryScreens(frame);
    registerVoucherScreens(frame);
    registerPostingScreens(frame);
    registerReviewScreens(frame);
    registerLedgerScreens(frame);
    registerCashFlowScreens(frame);
    registerPayrollScreens(frame);
    registerReportScreens(frame);
    registerAssetScreens(frame);
    registerFrameScreens(frame);
}
