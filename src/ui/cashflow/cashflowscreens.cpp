/*
 * Binds the cash-flow screens to their frame screen codes and installs the split callback on the
 * voucher form. N3 opens the code list once, N90 opens the split dialog on the opening-values key,
 * and N91 shows the worksheet conditions, whose chosen conditions run a query in the worksheet.
 * Every path into Txjllcf depends on AppContext.OpenVoucher* already holding the key to split.
 */
#include "ui/cashflow/cashflowscreens.h"

#include "core/cashflow/cashflowsplit.h"
#include "core/context/appcontext.h"
#include "core/login/openbooks.h"
#include "ui/app/frame.h"
#include "ui/app/syspublicui.h"
#include "ui/cashflow/txjllcf.h"
#include "ui/cashflow/txjllgzdg.h"
#include "ui/cashflow/txjllgzdg1.h"
#include "ui/cashflow/txjllzd.h"
#include "ui/voucher/tzw_kjpz.h"
#include "ui/widgets/messages.h"

namespace {

// Txjllcf reads its voucher key from AppContext.OpenVoucher*, so whoever calls this must have set
// those first.
void splitShownVoucher(QWidget *parent)
{
    Txjllcf dialog(parent);
    dialog.exec();
}

// 现金流量初值: the cash flows of the opening year's months before the books were opened.
void openingValues(QWidget *parent)
{
    // Only the start year and month of the books are filled in; openingKey derives the key from
    // them, or fails with a message.
    OpenBooks books;
    books.startYear = AppContext.StartYear;
    books.startMonth = AppContext.StartMonth;
    const Result<VoucherKey> key = CashFlowSplit::openingKey(books);
    if (!key) {
        ShowInfo(key.message());
        return;
    }
    // Stored in AppContext because Txjllcf takes its key from there in its constructor.
    AppContext.OpenVoucherYear = key->year;
    AppContext.OpenVoucherMonth = key->month;
    AppContext.OpenVoucherNo = key->number;
    Txjllcf dialog(parent);
    dialog.exec();
}

} // namespace

void registerCashFlowScreens(Frame &frame)
{
    Tzw_kjpz::splitCashFlow = splitShownVoucher;
    frame.setScreen(QStringLiteral("N3"), [&frame] {
        // Checked before showOpenOnce, so the window flag, show and centring are applied only to a
        // newly created window.
        const bool wasOpen = FormExists(QStringLiteral("xjllzd"));
        QWidget *window = frame.showOpenOnce(QStringLiteral("xjllzd"), [] { return new Txjllzd; });
        if (!wasOpen) {
            // Placing it as a window of the main window cleared the flag.
            window->setWindowFlag(Qt::WindowStaysOnTopHint, true);
            window->show();
            static_cast<Txjllzd *>(window)->centre();
        }
    });
    frame.setScreen(QStringLiteral("N90"), [&frame] { openingValues(frame.widget()); });
    frame.setScreen(QStringLiteral("N91"), [&frame] {
        Txjllgzdg1::showOnce(frame.widget(), [](const CashFlowWorksheet::Conditions &chosen) {
            // The conditions dialog calls back with the chosen conditions, and the worksheet shown
            // once runs them and returns the result.
            return Txjllgzdg::showOnce()->runQuery(chosen);
        });
    });
}
