/*
 * Maps each operator right number to the menu components it enables, and turns an operator row
 * into a table from component to enabled state. The administrator-only entries are kept apart from
 * the gates and are not decided by that table.
 */
#include "core/context/rights.h"

#include <QVariant>

namespace Rights {

const QList<Gate> &gates()
{
    static const QList<Gate> table = {
        {1, {"mnPzNew", "N73"}},
        {2, {"N71", "N85", "N86", "N87", "N88"}},
        {3, {"mnPzFuhe", "N4", "N6"}},
        {4, {"mnPzDengzhang", "N83", "mnPzMonthReC", "N84"}},
        {5, {"mnPzKmTatal", "mnPzPingHeng"}},
        {12, {"N3", "N90", "N91"}},
        {17, {"mnOutReport"}},
        {6, {"N93", "N94", "N95", "N96", "N98", "N99", "N100", "N101"}},
        {7, {"MenuItem45", "MenuItem46", "MenuItem40", "MenuItem41"}},
        {8, {"MenuItem42", "MenuItem43", "MenuItem44"}},
        {9,
         {"MenuItem59", "MenuItem61", "MenuItem62", "MenuItem53", "MenuItem54", "MenuItem52",
          "MenuItem48", "MenuItem49", "MenuItem50"}},
        {11, {"MenuItem55", "MenuItem56", "MenuItem57", "MenuItem58", "MenuItem60"}},
        {13, {"MenuItem18", "MenuItem20", "MenuItem17", "MenuItem19", "MenuItem21", "MenuItem22"}},
        {14, {"MenuItem63"}},
        {15, {"MenuItem65"}},
        {16, {"MenuItem67"}},
    };
    return table;
}

const QStringList &administratorOnly()
{
    // 数据恢复 makes a new set just as 建立新帐套 does.
    static const QStringList entries = {QStringLiteral("mnNewZt"), QStringLiteral("mnDelZt"),
                                        QStringLiteral("MenuItem64")};
    return entries;
}

QHash<QString, bool> menuStates(const QSqlRecord &operatorRow)
{
    QHash<QString, bool> states;
    for (const Gate &gate : gates()) {
        // The right number picks the column: right 3 reads bz3 of the operator row.
        const QVariant value = operatorRow.value(QStringLiteral("bz%1").arg(gate.right));
        // A missing column or a NULL reads as not granted. Only the value 1 grants, so 2 or -1 do
        // not.
        const bool granted = !value.isNull() && value.toInt() == 1;
        for (const QString &component : gate.components)
            states.insert(component, granted);
    }
    return states;
}

} // namespace Rights
