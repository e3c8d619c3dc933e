/*
 * Reads, validates, writes and deletes fixed-asset cards in `gdzc_kp`, and builds row sets for a
 * listing and for a single card sheet. `Columns` fixes one column order shared by reading
 * (`cardOf` indexes) and writing (`valuesOf`, the insert and the update). `save` runs `check` and
 * then inserts, or updates when an old code is given. When the code changes, `save` renames the
 * code in the dependent tables too. A null `oldCode` always means a new card. `remove` refuses a
 * card that has depreciation rows.
 */
#include "core/assets/assetcards.h"

#include "core/assets/assetdictionaries.h"
#include "core/assets/depreciation.h"
#include "core/assets/rate.h"
#include "core/db/sql.h"
#include "core/db/textfields.h"
#include "core/db/transaction.h"
#include "core/masterdata/departments.h"

namespace AssetCards {
namespace {

// The order here is load-bearing: `cardOf` reads positions 0..19, while `valuesOf` and the insert
// use only the first 19, leaving `zxyf` out.
const QString Columns = QStringLiteral(
    "gzbh,gzmc,lbbm,ggxh,bmbm,zjbm,zkbm,gzyz,ljzj,cfwz,rq,rzyf,zjff,yjczl,yjyf,ytyf,yzjl,yzje,"
    "dykm,zxyf");

// `first` skips leading columns of a wider row, e.g. a join; the row must hold at least `first` +
// 20 values.
AssetCard cardOf(const QVariantList &row, int first)
{
    const QVariantList r = row.mid(first);
    AssetCard c;
    c.gzbh = r.at(0).toString();
    c.gzmc = r.at(1).toString();
    c.lbbm = r.at(2).toString();
    c.ggxh = r.at(3).toString();
    c.bmbm = r.at(4).toString();
    c.zjbm = r.at(5).toString();
    c.zkbm = r.at(6).toString();
    c.gzyz = Money::fromSqlValue(r.at(7));
    c.ljzj = Money::fromSqlValue(r.at(8));
    c.cfwz = r.at(9).toString();
    c.rq = Sql::dateOf(r.at(10));
    c.rzyf = r.at(11).toInt();
    c.zjff = r.at(12).toString();
    c.yjczl = Rate::fromSqlValue(r.at(13));
    c.yjyf = r.at(14).toInt();
    c.ytyf = r.at(15).toInt();
    c.yzjl = Rate::fromSqlValue(r.at(16));
    c.yzje = Money::fromSqlValue(r.at(17));
    c.dykm = r.at(18).toString();
    c.zxyf = r.at(19).toInt();
    return c;
}

// `condition` is pasted into the SQL text, and `values` bind its placeholders; results are always
// ordered by code.
QList<AssetCard> cardsWhere(const QSqlDatabase &db, const QString &condition,
                            const QVariantList &values)
{
    QList<AssetCard> cards;
    for (const QVariantList &r : Sql::rows(
             db, QStringLiteral("select %1 from gdzc_kp %2 order by gzbh").arg(Columns, condition),
             values))
        cards.append(cardOf(r, 0));
    return cards;
}

// Existence means `Sql::scalar` returned a valid value for the statement.
bool exists(const QSqlDatabase &db, const QString &statement, const QVariantList &values)
{
    return Sql::scalar(db, statement, values).isValid();
}

// Loads the whole list (filtered by `onlyKind`) and compares codes exactly, without trimming.
bool dictionaryHas(const QSqlDatabase &db, AssetDictionaries::Kind kind, const QString &code,
                   const QString &onlyKind = {})
{
    const QList<AssetDictionaries::Entry> entries = AssetDictionaries::list(db, kind, onlyKind);
    return std::any_of(entries.cbegin(), entries.cend(),
                       [&](const AssetDictionaries::Entry &e) { return e.code == code; });
}

// A department qualifies only if it exists in `bmbm` and has no child departments.
bool isLeafDepartment(const QSqlDatabase &db, const QString &bmbm)
{
    return exists(db, QStringLiteral("select 1 from bmbm where bmbm=?"), {bmbm})
           && !Departments::hasChildren(db, bmbm);
}

// The descriptive texts must fit their columns and hold no control characters.
std::optional<Refused> checkTexts(const AssetCard &card)
{
    // The entries hold references to the card's strings, so the array must not outlive `card`; the
    // first failing field is reported.
    const struct
    {
        const char *column;
        const char *label;
        const QString &text;
        Field field;
    } texts[] = {{"gzmc", "固资名称", card.gzmc, Field::Name},
                 {"ggxh", "规格型号", card.ggxh, Field::Name},
                 {"cfwz", "存放地点", card.cfwz, Field::Name},
                 {"dykm", "对应折旧科目", card.dykm, Field::Account}};
    for (const auto &t : texts) {
        const Status ok = TextFields::check(QStringLiteral("gdzc_kp"), QLatin1String(t.column),
                                            QString::fromUtf8(t.label), t.text);
        if (!ok)
            return Refused{t.field, ok.message()};
    }
    return std::nullopt;
}

// Checks of our own, beyond the editor's, that keep impossible values out of the books: a
// salvage rate outside 0..100 or months already depreciated below 0 would make the run
// depreciate below zero or past the value.
std::optional<Refused> checkRanges(const AssetCard &card)
{
    // `Rate::One` is one percent in the card's rate unit, so the upper bound is 100 %.
    if (card.yjczl < 0 || card.yjczl > 100 * Rate::One)
        return Refused{Field::SalvageRate, QStringLiteral("预计残值率应在0到100之间。   ")};
    if (card.ytyf < 0)
        return Refused{Field::Done, QStringLiteral("已计提月份不能小于0。   ")};
    if (!Money::inRange(card.gzyz) || !Money::inRange(card.ljzj))
        return Refused{Field::Value, Money::outOfRangeMessage()};
    return std::nullopt;
}

// Returns 19 values in `Columns` order; `zxyf` is left out, so `save` never writes it.
QVariantList valuesOf(const AssetCard &c)
{
    return {c.gzbh,
            c.gzmc,
            c.lbbm,
            c.ggxh,
            c.bmbm,
            c.zjbm,
            c.zkbm,
            c.gzyz.toSqlValue(),
            c.ljzj.toSqlValue(),
            c.cfwz,
            Sql::dateValue(c.rq),
            c.rzyf,
            c.zjff,
            Rate::toSqlValue(c.yjczl),
            c.yjyf,
            c.ytyf,
            Rate::toSqlValue(c.yzjl),
            c.yzje.toSqlValue(),
            c.dykm};
}

} // namespace

// Prefixes every column, e.g. prefix `k.` gives `k.gzbh,k.gzmc,...,k.zxyf`: the first column gets
// the prefix directly, the rest through the join separator.
QString selectColumns(const QString &prefix)
{
    if (prefix.isEmpty())
        return Columns;
    return prefix + Columns.split(QLatin1Char(',')).join(QLatin1Char(',') + prefix);
}

AssetCard fromRow(const QVariantList &row, int first)
{
    return cardOf(row, first);
}

std::optional<AssetCard> find(const QSqlDatabase &db, const QString &gzbh)
{
    // Exact match on the code as given; if several rows matched, the lowest by code is returned.
    const QList<AssetCard> cards = cardsWhere(db, QStringLiteral("where gzbh=?"), {gzbh});
    if (cards.isEmpty())
        return std::nullopt;
    return cards.first();
}

QList<AssetCard> inUse(const QSqlDatabase &db, int period)
{
    // Keeps cards whose `zxyf` is 0 or not before `period`, e.g. `period` 24003 keeps `zxyf` 0 and
    // 24003 but drops 24002.
    return cardsWhere(db, QStringLiteral("where zxyf=0 or zxyf>=?"), {period});
}

QList<AssetCard> all(const QSqlDatabase &db)
{
    return cardsWhere(db, QString(), {});
}

AssetCard newCard(const QDate &today)
{
    AssetCard card;
    card.rq = today;
    return card;
}

// Proposes count + 1 padded to four digits, e.g. 12 cards give "0013". An empty string means that
// code is already taken. From 9999 cards on, the proposal has more digits, since `rightJustified`
// does not truncate here.
QString proposeCode(const QSqlDatabase &db)
{
    const qint64 count =
        Sql::scalar(db, QStringLiteral("select count(*) from gdzc_kp")).toLongLong();
    const QString proposal = QString::number(count + 1).rightJustified(4, QLatin1Char('0'));
    if (exists(db, QStringLiteral("select 1 from gdzc_kp where gzbh=?"), {proposal}))
        return QString();
    return proposal;
}

void recompute(AssetCard &card, const QString &method)
{
    // The workload method has no fixed monthly rate or amount, so both are zeroed instead of
    // calculated.
    if (method == DepreciationMethod::Workload) {
        card.yzjl = 0;
        card.yzje = Money();
        return;
    }
    const Depreciation d = CalcDepreciation(card, method);
    card.yzjl = d.rate;
    card.yzje = d.amount;
}

bool depreciated(const QSqlDatabase &db, const QString &gzbh)
{
    return exists(db, QStringLiteral("select 1 from gdzc_zjlist where gzbh=?"), {gzbh});
}

// Checks run in a fixed order and the first failure is returned with the field to focus. `oldCode`
// null means a new card; otherwise the duplicate test excludes the card's own row.
std::optional<Refused> check(const QSqlDatabase &db, const AssetCard &card, const QString &oldCode)
{
    using Kind = AssetDictionaries::Kind;
    // The trimmed code is what gets tested here and what `save` stores.
    const QString code = card.gzbh.trimmed();
    if (code.isEmpty())
        return Refused{Field::Code, QStringLiteral("请输入固定资产编号。    ")};
    if (const Status ok = TextFields::check(QStringLiteral("gdzc_kp"), QStringLiteral("gzbh"),
                                            QStringLiteral("固资编号"), code);
        !ok)
        return Refused{Field::Code, ok.message()};
    QString duplicate = QStringLiteral("select 1 from gdzc_kp where gzbh=?");
    QVariantList values{code};
    if (!oldCode.isNull()) {
        duplicate += QStringLiteral(" and gzbh<>?");
        values << oldCode;
    }
    if (exists(db, duplicate, values))
        return Refused{Field::Code, QStringLiteral("固定资产编号重复,请重新输入。  ")};
    if (card.gzmc.trimmed().isEmpty())
        return Refused{Field::Name, QStringLiteral("请输入固定资产名称。   ")};
    if (const std::optional<Refused> text = checkTexts(card))
        return text;
    if (!dictionaryHas(db, Kind::Categories, card.lbbm))
        return Refused{Field::Category, QStringLiteral("请输入固定资产类别所属部门。   ")};
    if (!isLeafDepartment(db, card.bmbm))
        return Refused{Field::Department, QStringLiteral("请输入固定资产所属部门。   ")};
    if (!dictionaryHas(db, Kind::Methods, card.zjbm, AssetDictionaries::Increase))
        return Refused{Field::IncreaseMethod, QStringLiteral("请输入固定资产增减方式。   ")};
    if (!dictionaryHas(db, Kind::States, card.zkbm))
        return Refused{Field::UsageState, QStringLiteral("请输入固定资产使用状况。   ")};
    // The original value must be strictly positive, and accumulated depreciation may not exceed
    // it.
    if (card.gzyz <= Money())
        return Refused{Field::Value, QStringLiteral("请输入固定资产入帐原值。   ")};
    if (card.zcjz() < Money())
        return Refused{Field::Value, QStringLiteral("固定资产净值不能小于0。   ")};
    if (!card.rq.isValid())
        return Refused{Field::Date, QStringLiteral("请输入固定资产入帐日期。   ")};
    if (card.zjff.isEmpty())
        return Refused{Field::Method, QStringLiteral("请输入折旧方法。   ")};
    if (!DepreciationMethod::isKnown(card.zjff))
        return Refused{Field::Method, QStringLiteral("折旧方法不正确。   ")};
    if (const std::optional<Refused> range = checkRanges(card))
        return range;
    // The life must be positive before the months-done comparison below means anything.
    if (card.yjyf <= 0)
        return Refused{Field::Life, QStringLiteral("请输入固定资产预计使用月份。   ")};
    if (card.ytyf > card.yjyf)
        return Refused{Field::Done, QStringLiteral("已计提月份不能大于预计使用月份。   ")};
    if (card.dykm.trimmed().isEmpty())
        return Refused{Field::Account, QStringLiteral("请输入对应折旧科目。   ")};
    // A card depreciated for its full life must have a net value equal to the salvage value to the
    // cent, e.g. value 1000.00 at 5 % needs net 50.00.
    if (card.ytyf == card.yjyf && card.zcjz() != card.yjcz())
        return Refused{Field::Done,
                       QStringLiteral("已达到计提使用月份,但净值不等于预计净残值。   ")};
    return std::nullopt;
}

Result<AssetCard> save(const QSqlDatabase &db, AssetCard card, const QString &oldCode)
{
    // The checks' reads and the writes share one transaction; the early refusal returns without
    // committing.
    Transaction transaction(db);
    if (const std::optional<Refused> refused = check(db, card, oldCode))
        return Refusal{refused->message};
    card.gzbh = card.gzbh.trimmed();
    // `rzyf` is always derived from the date, replacing whatever the card held, e.g. a date in
    // March 2000 gives 24003.
    card.rzyf = monthNumber(card.rq);
    QVariantList values = valuesOf(card);
    if (oldCode.isNull()) {
        // Inserts the first 19 columns, matching the 19 values and placeholders; `zxyf` is left to
        // the table.
        Sql::exec(db,
                  QStringLiteral("insert into gdzc_kp (%1) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,"
                                 "?,?,?,?)")
                      .arg(Columns.section(QLatin1Char(','), 0, 18)),
                  values);
    } else {
        // Dependent rows are renamed first so they keep pointing at the card under its new code.
        if (card.gzbh != oldCode) {
            for (const char *table : {"gdzc_zjlist", "gdzc_gzl", "gdzc_jiansao"})
                Sql::exec(
                    db,
                    QStringLiteral("update %1 set gzbh=? where gzbh=?").arg(QLatin1String(table)),
                    {card.gzbh, oldCode});
        }
        // The extra value binds the final `where gzbh=?` to the stored code.
        values << oldCode;
        Sql::exec(db,
                  QStringLiteral("update gdzc_kp set gzbh=?,gzmc=?,lbbm=?,ggxh=?,bmbm=?,zjbm=?,"
                                 "zkbm=?,gzyz=?,ljzj=?,cfwz=?,rq=?,rzyf=?,zjff=?,yjczl=?,yjyf=?,"
                                 "ytyf=?,yzjl=?,yzje=?,dykm=? where gzbh=?"),
                  values);
    }
    transaction.commit();
    return card;
}

Status checkRemove(const QSqlDatabase &db, const QString &gzbh)
{
    // Any row in `gdzc_zjlist` blocks deletion; only the other tables are cleared by `remove`.
    if (depreciated(db, gzbh))
        return Refusal{QStringLiteral("已使用不能删除。  ")};
    return Done{};
}

Status remove(const QSqlDatabase &db, const QString &gzbh)
{
    Transaction transaction(db);
    if (const Status allowed = checkRemove(db, gzbh); !allowed)
        return allowed;
    // A card's reduction and workload rows go with it.
    for (const char *table : {"gdzc_gzl", "gdzc_jiansao", "gdzc_kp"})
        Sql::exec(db, QStringLiteral("delete from %1 where gzbh=?").arg(QLatin1String(table)),
                  {gzbh});
    transaction.commit();
    return Done{};
}

// Lists cards still in use at `period`; money is shown fixed-point and the salvage rate with four
// decimals.
RowSet listing(const QSqlDatabase &db, int period)
{
    RowSet rows({{QStringLiteral("gzbh"), QStringLiteral("固资编号")},
                 {QStringLiteral("gzmc"), QStringLiteral("固资名称")},
                 {QStringLiteral("ggxh"), QStringLiteral("规格型号")},
                 {QStringLiteral("gzyz"), QStringLiteral("原值")},
                 {QStringLiteral("rq"), QStringLiteral("入帐日期")},
                 {QStringLiteral("yjyf"), QStringLiteral("预计使用月份（工作量）")},
                 {QStringLiteral("yjczl"), QStringLiteral("残值率(%)")}});
    for (const AssetCard &c : inUse(db, period))
        rows.appendRow(
            {c.gzbh, c.gzmc, c.ggxh, c.gzyz.toFixed(), c.rq, c.yjyf, Rate::toText(c.yjczl, 4)});
    return rows;
}

RowSet cardSheet(const QSqlDatabase &db, const AssetCard &c)
{
    // Looks up a display name by code; a missing row gives an empty string.
    const auto name = [&](const char *statement, const QString &code) {
        return Sql::scalar(db, QString::fromUtf8(statement), {code}).toString();
    };
    // Column keys only, without labels; the single row below follows this order.
    RowSet rows({{QStringLiteral("gzbh")},  {QStringLiteral("gzmc")}, {QStringLiteral("lbmc")},
                 {QStringLiteral("ggxh")},  {QStringLiteral("bmmc")}, {QStringLiteral("cfwz")},
                 {QStringLiteral("zjmc")},  {QStringLiteral("zkmc")}, {QStringLiteral("gzyz")},
                 {QStringLiteral("ljzj")},  {QStringLiteral("zcjz")}, {QStringLiteral("rq")},
                 {QStringLiteral("yjczl")}, {QStringLiteral("yjcz")}, {QStringLiteral("zjff")},
                 {QStringLiteral("yjyf")},  {QStringLiteral("ytyf")}, {QStringLiteral("yzjl")},
                 {QStringLiteral("yzje")},  {QStringLiteral("dykm")}});
    rows.appendRow({c.gzbh,
                    c.gzmc,
                    name("select lbmc from gdzc_zcType where lbbm=?", c.lbbm),
                    c.ggxh,
                    name("select bmmc from bmbm where bmbm=?", c.bmbm),
                    c.cfwz,
                    name("select zjmc from gdzc_zjfs where zjbm=?", c.zjbm),
                    name("select zkmc from gdzc_useInfo where zkbm=?", c.zkbm),
                    c.gzyz.toFixed(),
                    c.ljzj.toFixed(),
                    c.zcjz().toFixed(),
                    c.rq,
                    Rate::toText(c.yjczl, 4),
                    c.yjcz().toFixed(),
                    c.zjff,
                    c.yjyf,
                    c.ytyf,
                    Rate::toText(c.yzjl, 4),
                    c.yzje.toFixed(),
                    c.dykm});
    return rows;
}

} // namespace AssetCards
