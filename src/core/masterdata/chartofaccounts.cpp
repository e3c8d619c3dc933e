/*
 * Reads and maintains the chart of accounts in iteminfo, together with the yearly balance rows in
 * account_ye and the department and project openings in bmqc and xmqc, all keyed by account code.
 * ChartOfAccounts holds one connection and the code levels. select and recordOf turn rows into
 * AccountRecord values, draftForCode or draftFor prepare a Draft for the editor, and save checks
 * the draft before writing it. adoptSubAccount runs after a sub-account has been stored, and
 * remove runs checkDeletion before deleting. Each write that touches more than one table runs
 * inside a Transaction and commits at its end.
 */
#include "core/masterdata/chartofaccounts.h"

#include "core/context/syspublic.h"
#include "core/db/money.h"
#include "core/db/sql.h"
#include "core/db/textfields.h"
#include "core/db/transaction.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// The column order here is the index order recordOf reads, so a new column must go at the same
// position in both places.
const QString Columns = QStringLiteral("id, itembm, itemmc, parent, zl, jhd, bmhs, xmhs, wbhs, "
                                       "wbmc, xjyh, xjll, ljzj, kmjc, erpKmcode");

AccountRecord recordOf(const QSqlQuery &row)
{
    AccountRecord account;
    account.id = row.value(0).toInt();
    account.itembm = row.value(1).toString();
    account.itemmc = row.value(2).toString();
    // A null parent marks a level-1 account and becomes -1.
    account.parent = row.value(3).isNull() ? -1 : row.value(3).toInt();
    account.zl = row.value(4).toInt();
    account.jhd = row.value(5).toInt();
    account.bmhs = row.value(6).toInt();
    account.xmhs = row.value(7).toInt();
    account.wbhs = row.value(8).toInt();
    account.wbmc = row.value(9).toString();
    account.xjyh = row.value(10).toInt();
    account.xjll = row.value(11).toInt();
    account.ljzj = row.value(12).toInt();
    account.kmjc = row.value(13).toInt();
    account.erpKmcode = row.value(14).toString();
    return account;
}

// Every amount column of a balance row: opening, accumulated and monthly figures, in home and
// foreign currency.
QStringList balanceColumns()
{
    // Each pass yields 27 names, 54 in all: 'ncye', 'ljjf', 'ljdf', 'jf1', 'df1' through 'df12',
    // then the same names with 'wb' in front.
    QStringList columns;
    for (const QString &prefix : {QString(), QStringLiteral("wb")}) {
        columns << prefix + QStringLiteral("ncye") << prefix + QStringLiteral("ljjf")
                << prefix + QStringLiteral("ljdf");
        for (int month = 1; month <= 12; ++month)
            columns << prefix + QStringLiteral("jf%1").arg(month)
                    << prefix + QStringLiteral("df%1").arg(month);
    }
    return columns;
}

bool exists(const QSqlDatabase &db, const QString &statement, const QVariantList &values)
{
    // A valid scalar means the statement returned a row.
    return Sql::scalar(db, statement, values).isValid();
}

} // namespace

QString categoryName(int zl)
{
    static const QStringList names = {QStringLiteral("资产"), QStringLiteral("负债"),
                                      QStringLiteral("权益"), QStringLiteral("成本"),
                                      QStringLiteral("损益")};
    // zl values 1 to 5 index the list from 0; any other value, 0 included, gives an empty name.
    return zl >= 1 && zl <= names.size() ? names.at(zl - 1) : QString();
}

QString directionName(int jhd)
{
    // Only 1 means debit; any other value reads as credit.
    return jhd == 1 ? QStringLiteral("借") : QStringLiteral("贷");
}

QString auxiliaryAccountingText(int wbhs, int bmhs, int xmhs)
{
    QStringList texts;
    if (wbhs == 1)
        texts << QStringLiteral("外币核算");
    if (bmhs == 1)
        texts << QStringLiteral("部门核算");
    if (xmhs == 1)
        texts << QStringLiteral("项目核算");
    // With wbhs 1 and xmhs 1 the text is '外币核算,项目核算'; when no flag is set the result is an empty
    // string.
    return texts.join(u',');
}

ChartOfAccounts::ChartOfAccounts(const QSqlDatabase &db, const CodeLevels &levels)
    : m_db(db)
    , m_levels(levels)
{}

QList<AccountRecord> ChartOfAccounts::select(const QString &condition,
                                             const QVariantList &values) const
{
    QList<AccountRecord> accounts;
    // The condition is pasted into the statement text while its values are bound, so callers pass
    // fixed conditions with ? placeholders.
    QSqlQuery rows = Sql::exec(
        m_db,
        QStringLiteral("select %1 from iteminfo where %2 order by itembm").arg(Columns, condition),
        values);
    while (rows.next())
        accounts.append(recordOf(rows));
    return accounts;
}

QList<AccountRecord> ChartOfAccounts::category(int zl) const
{
    return select(QStringLiteral("zl=?"), {zl});
}

QList<AccountRecord> ChartOfAccounts::upToLevel(int level) const
{
    return select(QStringLiteral("kmjc <= ?"), {level});
}

RowSet ChartOfAccounts::listing(int level) const
{
    // The captions mark the shown columns, and the values appended below must follow this exact
    // column order.
    RowSet rows({{QStringLiteral("itembm"), QStringLiteral("科目编码")},
                 {QStringLiteral("itemmc"), QStringLiteral("科目名称")},
                 {QStringLiteral("erpKmcode"), QStringLiteral("D8AZO科目编码")},
                 {QStringLiteral("jhdmc"), QStringLiteral("方向")},
                 {QStringLiteral("fzhs"), QStringLiteral("辅助核算")},
                 {QStringLiteral("zlmc"), QStringLiteral("类别")},
                 {QStringLiteral("id"), {}},
                 {QStringLiteral("parent"), {}},
                 {QStringLiteral("zl"), {}},
                 {QStringLiteral("jhd"), {}},
                 {QStringLiteral("bmhs"), {}},
                 {QStringLiteral("xmhs"), {}},
                 {QStringLiteral("wbhs"), {}},
                 {QStringLiteral("wbmc"), {}},
                 {QStringLiteral("xjyh"), {}},
                 {QStringLiteral("xjll"), {}},
                 {QStringLiteral("ljzj"), {}},
                 {QStringLiteral("kmjc"), {}}});
    for (const AccountRecord &a : upToLevel(level)) {
        rows.appendRow({a.itembm, a.itemmc, a.erpKmcode, directionName(a.jhd),
                        auxiliaryAccountingText(a.wbhs, a.bmhs, a.xmhs), categoryName(a.zl), a.id,
                        a.parent < 0 ? QVariant() : QVariant(a.parent), a.zl, a.jhd, a.bmhs, a.xmhs,
                        a.wbhs, a.wbmc, a.xjyh, a.xjll, a.ljzj, a.kmjc});
    }
    return rows;
}

std::optional<AccountRecord> ChartOfAccounts::find(const QString &code) const
{
    const QList<AccountRecord> found = select(QStringLiteral("itembm=?"), {code});
    // A code that is not stored gives nullopt; otherwise the first matching row is returned.
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

bool ChartOfAccounts::hasSubAccounts(const QString &code) const
{
    // With code '1001' this finds '100101', but not '1001' itself or '1002'.
    return exists(m_db,
                  QStringLiteral("select 1 from iteminfo where substr(itembm,1,?)=? and "
                                 "length(itembm)>?"),
                  {int(code.size()), code, int(code.size())});
}

bool ChartOfAccounts::hasVoucherLines(const QString &code) const
{
    return exists(m_db, QStringLiteral("select 1 from account where itembm=?"), {code});
}

QStringList ChartOfAccounts::currencies() const
{
    QStringList names;
    QSqlQuery rows = Sql::exec(m_db, QStringLiteral("select name from moneyhl order by name"));
    while (rows.next())
        names << rows.value(0).toString();
    return names;
}

AccountRecord ChartOfAccounts::newAccount(int category, int level, int parentId)
{
    AccountRecord account;
    account.zl = category;
    // Categories 2 and 3 start as credit (0), and all other categories as debit (1).
    account.jhd = defaultDirection(category);
    account.kmjc = level;
    account.parent = parentId;
    return account;
}

Result<ChartOfAccounts::Draft> ChartOfAccounts::draftForCode(const QString &code,
                                                             int category) const
{
    const int level = m_levels.levelOf(code);
    // levelOf gives 0 for a code whose length matches no level. A code longer than the deepest
    // level is refused as too many levels, and any other such length as a wrong length.
    if (level == 0) {
        if (code.size() > m_levels.codeLength(CodeLevels::MaxLevel))
            return Refusal{TooManyLevels};
        return Refusal{CodeLengthWrong};
    }
    Draft draft;
    draft.parentCode = ParentAccountCode(code, m_levels);
    // The segment is whatever follows the parent code: a parent code '1001' in '100101' leaves
    // '01'.
    draft.segment = code.mid(draft.parentCode.size());
    int parentId = -1;
    if (level > 1) {
        const std::optional<AccountRecord> parent = find(draft.parentCode);
        if (!parent)
            return Refusal{ParentMissing};
        parentId = parent->id;
        // Below level 1, the parent's category overrides the one passed in.
        category = parent->zl;
    }
    draft.account = newAccount(category, level, parentId);
    return draft;
}

ChartOfAccounts::Draft ChartOfAccounts::draftFor(const AccountRecord &account) const
{
    Draft draft;
    draft.account = account;
    // The parent code is the prefix with the length of the level above. originalCode lets save
    // tell a changed code from an unchanged one.
    draft.parentCode = account.itembm.left(m_levels.codeLength(account.kmjc - 1));
    draft.segment = account.itembm.mid(draft.parentCode.size());
    draft.originalCode = account.itembm;
    return draft;
}

namespace {

// The texts of an account against their columns: no control characters, not too long.
Status checkTexts(const AccountRecord &account)
{
    // wbmc is checked only when foreign currency is on, because save clears it otherwise.
    const struct
    {
        const char *column;
        QString label;
        QString text;
    } texts[] = {
        {"itemmc", QStringLiteral("科目名称"), account.itemmc},
        {"wbmc", QStringLiteral("外币名称"), account.wbhs == 1 ? account.wbmc : QString()},
        {"erpKmcode", QStringLiteral("ERP科目编码"), account.erpKmcode},
    };
    for (const auto &field : texts) {
        const Status checked = TextFields::check(
            QStringLiteral("iteminfo"), QString::fromLatin1(field.column), field.label, field.text);
        // The status of the first failing field is returned, and the later fields are not checked.
        if (!checked)
            return checked;
    }
    return Done{};
}

} // namespace

Result<AccountRecord> ChartOfAccounts::save(const Draft &draft, int year) const
{
    const QString segment = draft.segment.trimmed();
    const int segmentLength = m_levels.segmentLength(draft.account.kmjc);
    // A level with no segment length (0 or less) is refused, and so is a segment of the wrong
    // size.
    if (segmentLength <= 0 || segment.size() != segmentLength)
        return Refusal{CodeLengthWrong};
    const bool isNew = draft.account.id == 0;
    const QString code = draft.parentCode + segment;
    // A stored account whose parent code and segment reproduce its original code counts as
    // unchanged, so its digits are not checked again below.
    const bool codeChanged = isNew || code != draft.originalCode;
    // Codes are digits: the proposals, the level arithmetic and the sort order rely on it.
    if (codeChanged && !IsAllDigits(segment))
        return Refusal{CodeLengthWrong};
    if (draft.account.itemmc.trimmed().isEmpty())
        return Refusal{NameMissing};
    if (const Status texts = checkTexts(draft.account); !texts)
        return Refusal{texts.message()};
    // For a stored account, the second form excludes its own original code, so keeping that code
    // does not count as a clash.
    const bool taken =
        isNew ? exists(m_db, QStringLiteral("select 1 from iteminfo where itembm=?"), {code})
              : exists(m_db, QStringLiteral("select 1 from iteminfo where itembm=? and itembm<>?"),
                       {code, draft.originalCode});
    if (taken)
        return Refusal{CodeInUse};
    // Only a leaf without voucher lines may change its code: the lines and sub-accounts name it.
    if (!isNew && codeChanged
        && (hasSubAccounts(draft.originalCode) || hasVoucherLines(draft.originalCode)))
        return Refusal{CodeFixed};

    // Changes go into a copy, and the draft stays as it was.
    AccountRecord account = draft.account;
    account.itembm = code;
    // With foreign currency off, the currency name is stored empty.
    if (account.wbhs != 1)
        account.wbmc.clear();
    // The order matches the insert's column list; the update appends id for its where clause.
    const QVariantList values = {account.itembm, account.itemmc,   account.parent, account.zl,
                                 account.jhd,    account.bmhs,     account.xmhs,   account.wbhs,
                                 account.wbmc,   account.xjyh,     account.xjll,   account.ljzj,
                                 account.kmjc,   account.erpKmcode};
    Transaction transaction(m_db);
    if (isNew) {
        Sql::exec(m_db,
                  QStringLiteral("insert into iteminfo (itembm, itemmc, parent, zl, jhd, bmhs, "
                                 "xmhs, wbhs, wbmc, xjyh, xjll, ljzj, kmjc, erpKmcode) "
                                 "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                  values);
        // The new id is read back by code, which the CodeInUse check has made unique.
        account.id =
            Sql::scalar(m_db, QStringLiteral("select id from iteminfo where itembm=?"), {code})
                .toInt();
    } else {
        Sql::exec(m_db,
                  QStringLiteral("update iteminfo set itembm=?, itemmc=?, parent=?, zl=?, jhd=?, "
                                 "bmhs=?, xmhs=?, wbhs=?, wbmc=?, xjyh=?, xjll=?, ljzj=?, "
                                 "kmjc=?, erpKmcode=? where id=?"),
                  values + QVariantList{account.id});
        // Moves every year's rows in account_ye, plus the openings in bmqc and xmqc, to the new
        // code.
        if (codeChanged) {
            // Balance rows of earlier years and openings stay with the account, so that no
            // later account of the old code inherits them.
            for (const QString &table :
                 {QStringLiteral("account_ye"), QStringLiteral("bmqc"), QStringLiteral("xmqc")})
                Sql::exec(m_db, QStringLiteral("update %1 set itembm=? where itembm=?").arg(table),
                          {code, draft.originalCode});
        }
    }
    // Runs inside the same transaction, so the year's row exists once the account is committed.
    // For a changed code it targets the new code, after the rows have been moved.
    ensureBalanceRow(code, year);
    transaction.commit();
    return account;
}

void ChartOfAccounts::ensureBalanceRow(const QString &code, int year) const
{
    // Inserts only the year and the code, so the amount columns take the table's defaults.
    if (!exists(m_db, QStringLiteral("select 1 from account_ye where kjnf=? and itembm=?"),
                {year, code}))
        Sql::exec(m_db, QStringLiteral("insert into account_ye (kjnf, itembm) values (?,?)"),
                  {year, code});
}

Status ChartOfAccounts::canAddSubAccount(const AccountRecord &parent) const
{
    // MaxLevel is the deepest level, so an account already at that level cannot have children.
    if (parent.kmjc >= CodeLevels::MaxLevel)
        return Refusal{TooManyLevels};
    return Done{};
}

QString ChartOfAccounts::adoptSubAccount(const QString &parentCode, bool parentUsed) const
{
    const int n = int(parentCode.size());
    // The smallest code that extends the parent is taken as the sub-account: if '100102' and
    // '100101' are stored under '1001', '100101' is chosen.
    const QString child =
        Sql::scalar(m_db,
                    QStringLiteral("select min(itembm) from iteminfo where substr(itembm,1,?)=? "
                                   "and length(itembm)>?"),
                    {n, parentCode, n})
            .toString();
    // When no sub-account is stored, nothing changes and an empty code is returned.
    if (child.isEmpty())
        return QString();

    Transaction transaction(m_db);
    // A parent carries no ERP mapping.
    Sql::exec(m_db, QStringLiteral("update iteminfo set erpKmcode='' where itembm=?"),
              {parentCode});
    if (parentUsed) {
        const QStringList columns = balanceColumns();
        QStringList assignments;
        for (const QString &column : columns)
            assignments << column + QStringLiteral("=?");
        const QString update = QStringLiteral("update account_ye set %1 where kjnf=? and itembm=?")
                                   .arg(assignments.join(u','));
        // Column 0 is kjnf; the balance columns follow in balanceColumns order, which the update's
        // assignments share.
        QSqlQuery years = Sql::exec(m_db,
                                    QStringLiteral("select kjnf, %1 from account_ye where "
                                                   "itembm=? order by kjnf")
                                        .arg(columns.join(u',')),
                                    {parentCode});
        QList<QVariantList> copies;
        // All years are collected before any update runs, so the reading query has finished first.
        while (years.next()) {
            QVariantList values;
            for (int i = 0; i < columns.size(); ++i)
                values << Money::fromSqlValue(years.value(i + 1)).toSqlValue();
            // The year and the child's code come last, to fill the where clause kjnf=? and
            // itembm=?.
            values << years.value(0).toInt() << child;
            copies.append(values);
        }
        for (const QVariantList &copy : copies) {
            // The child's row for that year is created first, because the update only changes
            // existing rows. The year sits right after the amounts in each copy.
            ensureBalanceRow(child, copy.at(columns.size()).toInt());
            Sql::exec(m_db, update, copy);
        }
        // The parent's lines and openings become the sub-account's; the parent's balance rows
        // stay and now equal the sums of its only sub-account.
        for (const QString &table :
             {QStringLiteral("account"), QStringLiteral("bmqc"), QStringLiteral("xmqc")})
            Sql::exec(m_db, QStringLiteral("update %1 set itembm=? where itembm=?").arg(table),
                      {child, parentCode});
    }
    // Without parentUsed only the ERP code is cleared, and the lines and balances stay with the
    // parent.
    transaction.commit();
    return child;
}

Status ChartOfAccounts::checkDeletion(const QString &code) const
{
    // The checks run in this order, and the first refusal is returned.
    if (hasSubAccounts(code))
        return Refusal{IsSummaryAccount};
    if (hasVoucherLines(code))
        return Refusal{UsedByVouchers};
    if (exists(m_db, QStringLiteral("select 1 from bmqc where itembm=?"), {code}))
        return Refusal{UsedByDepartments};
    if (exists(m_db, QStringLiteral("select 1 from xmqc where itembm=?"), {code}))
        return Refusal{UsedByProjects};
    return Done{};
}

Status ChartOfAccounts::remove(const QString &code) const
{
    if (const Status allowed = checkDeletion(code); !allowed)
        return allowed;
    Transaction transaction(m_db);
    // Only iteminfo and account_ye are touched, because checkDeletion has already refused codes
    // with voucher lines or with openings in bmqc or xmqc.
    Sql::exec(m_db, QStringLiteral("delete from iteminfo where itembm=?"), {code});
    Sql::exec(m_db, QStringLiteral("delete from account_ye where itembm=?"), {code});
    transaction.commit();
    return Done{};
}

QStringList ChartOfAccounts::duplicateErpCodes() const
{
    QStringList codes;
    // Empty ERP codes are left out, so accounts without a mapping are never reported as
    // duplicates.
    QSqlQuery rows =
        Sql::exec(m_db, QStringLiteral("select erpKmcode from iteminfo where "
                                       "length(erpKmcode)>0 group by erpKmcode "
                                       "having count(erpKmcode)>1 order by erpKmcode"));
    while (rows.next())
        codes << rows.value(0).toString();
    return codes;
}

QString ChartOfAccounts::duplicateErpMessage(const QStringList &codes)
{
    QString message = QStringLiteral("D8AZO的科目：");
    for (const QString &code : codes) {
        // Every code is preceded by a comma, the first one included. An empty list gives the
        // prefix followed directly by the closing text.
        message += u',';
        message += code;
    }
    return message + QStringLiteral("重复设置！");
}
