/*
 * Reads and writes the employee register gz_YGInfo and guards it against the payroll rows in
 * gz_list, which name employees by ygbh. list builds a RowSet whose columns come from fields(),
 * joins bmbm for the department name and sorts by the SQL that orderBy builds. save runs its
 * checks in a fixed order: code, existence, duplicates, name and department, then checkTexts and
 * checkChoices. Only after all of them does it write, moving gz_list rows to a changed code in the
 * same transaction. checkRemove refuses an employee still named in gz_list.
 */
#include "core/payroll/employees.h"

#include "core/db/sql.h"
#include "core/db/textfields.h"
#include "core/db/transaction.h"
#include "core/masterdata/departments.h"

#include <QSqlQuery>

namespace Employees {

namespace {

struct Field
{
    const char *column;
    const char *caption;
};

// The register's columns in the grid's order; bmmc is the department's name.
const QList<Field> &fields()
{
    // This order is the RowSet's column order and must match the select list in list(), which
    // reads values by position. The captions are the grid's headings.
    static const QList<Field> all = {
        {"ygbh", "编号"},       {"name", "姓名"},    {"sex", "性别"},     {"bmmc", "所属部门"},
        {"zw", "职务"},         {"sl", "学历"},      {"ph2", "联系电话"}, {"zz", "在职"},
        {"rzdate", "到岗日期"}, {"email", "邮箱"},   {"sfzh", "身份证"},  {"csdate", "出生日期"},
        {"jg", "籍贯"},         {"zip", "邮编"},     {"ph1", "家庭电话"}, {"addr", "住址"},
        {"bz", "备注"},         {"bmbm", "部门编码"}};
    return all;
}

// The text fields checked on save, with the editor's labels.
struct TextField
{
    const char *column;
    const char *label;
    // Points to the Employee member holding the field's text, so checkTexts can walk this table
    // instead of naming each member.
    QString Employee::*member;
};

const QList<TextField> &textFields()
{
    static const QList<TextField> all = {
        {"ygbh", "编号", &Employee::ygbh},   {"name", "姓名", &Employee::name},
        {"zw", "职务", &Employee::zw},       {"ph2", "联系电话", &Employee::ph2},
        {"email", "邮箱", &Employee::email}, {"sfzh", "身份证号", &Employee::sfzh},
        {"jg", "籍贯", &Employee::jg},       {"zip", "邮编", &Employee::zip},
        {"ph1", "家庭电话", &Employee::ph1}, {"addr", "家庭住址", &Employee::addr},
        {"bz", "备注", &Employee::bz}};
    return all;
}

QString orderBy(const QList<SortKey> &order)
{
    QStringList keys;
    for (const SortKey &key : order) {
        // Only the register's own columns: the department's name sorts by its code.
        const auto known = std::find_if(fields().begin(), fields().end(), [&](const Field &f) {
            return key.column.compare(QLatin1String(f.column), Qt::CaseInsensitive) == 0;
        });
        // A key naming no known column is dropped without error; if every key is dropped, the
        // default order applies.
        if (known == fields().end())
            continue;
        QString column = QString::fromLatin1(known->column);
        // bmmc lives in the joined bmbm table, not in y, so sorting by department name sorts by
        // department code instead.
        if (column == QLatin1String("bmmc"))
            column = QStringLiteral("bmbm");
        keys << QStringLiteral("y.") + column
                    + (key.descending ? QStringLiteral(" DESC") : QString());
    }
    // The default puts active employees (zz 1) first, then orders by code. Example: keys {name,
    // descending} and {bogus} give "y.name DESC".
    return keys.isEmpty() ? QStringLiteral("y.zz DESC, y.ygbh") : keys.join(QStringLiteral(", "));
}

Status checkTexts(const Employee &employee)
{
    for (const TextField &field : textFields()) {
        // Each field is checked trimmed, as write stores it, and the first refusal is returned.
        if (const Status text = TextFields::check(
                QStringLiteral("gz_YGInfo"), QString::fromLatin1(field.column),
                QString::fromUtf8(field.label), (employee.*field.member).trimmed());
            !text)
            return text;
    }
    return Done{};
}

Status checkChoices(const QSqlDatabase &db, const Employee &employee)
{
    bool leaf = false;
    // Every leaf is scanned even after a match. A bmbm that is not a leaf code leaves leaf false.
    for (const Departments::Department &department : Departments::leaves(db))
        leaf = leaf || department.bmbm == employee.bmbm;
    if (!leaf)
        return Refusal{Messages::NotLastLevel};
    // Sex and education may be left empty; otherwise each must be one of the fixed lists in the
    // header.
    if (!employee.sex.isEmpty() && !Sexes.contains(employee.sex))
        return Refusal{Messages::WrongSex};
    if (!employee.sl.isEmpty() && !Educations.contains(employee.sl))
        return Refusal{Messages::WrongEducation};
    return Done{};
}

void write(const QSqlDatabase &db, const Employee &e, const QString &code, bool adding,
           const QString &oldCode)
{
    // The values follow the column order of both statements below. Texts are trimmed; sex, bmbm
    // and sl go in as given, having been matched exactly by checkChoices. zz is stored as 1 or 0.
    const QVariantList values = {code,
                                 e.name.trimmed(),
                                 e.sex,
                                 e.bmbm,
                                 e.zw.trimmed(),
                                 e.sl,
                                 e.ph2.trimmed(),
                                 e.zz ? 1 : 0,
                                 Sql::dateValue(e.rzdate),
                                 e.email.trimmed(),
                                 e.sfzh.trimmed(),
                                 Sql::dateValue(e.csdate),
                                 e.jg.trimmed(),
                                 e.zip.trimmed(),
                                 e.ph1.trimmed(),
                                 e.addr.trimmed(),
                                 e.bz.trimmed()};
    if (adding) {
        Sql::exec(db,
                  QStringLiteral("insert into gz_YGInfo (ygbh, name, sex, bmbm, zw, sl, ph2, zz, "
                                 "rzdate, email, sfzh, csdate, jg, zip, ph1, addr, bz) values "
                                 "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                  values);
        return;
    }
    // The old code goes last, as the where key, so the row is found by its old code while ygbh
    // takes the new one.
    Sql::exec(db,
              QStringLiteral("update gz_YGInfo set ygbh=?, name=?, sex=?, bmbm=?, zw=?, sl=?, "
                             "ph2=?, zz=?, rzdate=?, email=?, sfzh=?, csdate=?, jg=?, zip=?, "
                             "ph1=?, addr=?, bz=? where ygbh=?"),
              values + QVariantList{oldCode});
}

} // namespace

QString Messages::notFound(const QString &code)
{
    return QStringLiteral("员工不存在：%1").arg(code);
}

RowSet list(const QSqlDatabase &db, const QList<SortKey> &order)
{
    QSqlQuery query = Sql::exec(
        db, QStringLiteral("select y.ygbh, y.name, y.sex, b.bmmc, y.zw, y.sl, y.ph2, y.zz, "
                           "y.rzdate, y.email, y.sfzh, y.csdate, y.jg, y.zip, y.ph1, y.addr, y.bz, "
                           "y.bmbm from gz_YGInfo y left join bmbm b on b.bmbm = y.bmbm\n"
                           "ORDER BY %1")
                .arg(orderBy(order)));
    QList<RowSet::Column> columns;
    for (const Field &field : fields())
        columns.append({QString::fromLatin1(field.column), QString::fromUtf8(field.caption)});
    RowSet rows(columns);
    // The date and flag columns are located by name so the loop can convert them; every other
    // value becomes a trimmed string.
    const int rz = rows.column(QStringLiteral("rzdate"));
    const int cs = rows.column(QStringLiteral("csdate"));
    const int zz = rows.column(QStringLiteral("zz"));
    while (query.next()) {
        QVariantList values;
        for (int i = 0; i < rows.columnCount(); ++i) {
            if (i == rz || i == cs)
                values.append(Sql::dateOf(query.value(i)));
            else if (i == zz)
                values.append(query.value(i).toInt());
            else
                values.append(query.value(i).toString().trimmed());
        }
        rows.appendRow(values);
    }
    return rows;
}

std::optional<Employee> find(const QSqlDatabase &db, const QString &code)
{
    const QVariantList r = Sql::row(
        db,
        QStringLiteral("select ygbh, name, sex, bmbm, zw, sl, ph2, zz, rzdate, email, sfzh, "
                       "csdate, jg, zip, ph1, addr, bz from gz_YGInfo where ygbh=?"),
        {code});
    if (r.isEmpty())
        return std::nullopt;
    // Positions follow the select list, which follows Employee's member order for the aggregate
    // initialization below.
    const auto text = [&](int i) { return r.at(i).toString().trimmed(); };
    return Employee{text(0),
                    text(1),
                    text(2),
                    text(3),
                    text(4),
                    text(5),
                    text(6),
                    r.at(7).toInt() == 1,
                    Sql::dateOf(r.at(8)),
                    text(9),
                    text(10),
                    Sql::dateOf(r.at(11)),
                    text(12),
                    text(13),
                    text(14),
                    text(15),
                    text(16)};
}

QString proposeCode(const QSqlDatabase &db)
{
    const QVariant count = Sql::scalar(db, QStringLiteral("select count(*) as aa from gz_YGInfo"));
    // Example: 41 employees give "0042". Padding only widens, so 10000 employees give "10000". A
    // null count gives "0001".
    const QString code = count.isNull()
                             ? QStringLiteral("0001")
                             : QString::number(count.toInt() + 1).rightJustified(4, u'0');
    // After a removal, count plus one can hit a code in use. In that case an empty string is
    // returned and no further code is tried.
    return find(db, code) ? QString() : code;
}

Result<QString> save(const QSqlDatabase &db, const Employee &employee, const QString &oldCode)
{
    const bool adding = oldCode.isNull();
    const QString code = employee.ygbh.trimmed();
    if (code.isEmpty())
        return Refusal{Messages::NoCode};
    // Editing requires the old row to exist before anything else is checked.
    if (!adding && !find(db, oldCode))
        return Refusal{Messages::notFound(oldCode)};
    // When editing with an unchanged code, the row's own code is no duplicate; only a new code is
    // looked up.
    const bool taken = adding ? find(db, code).has_value() : code != oldCode && find(db, code);
    if (taken)
        return Refusal{Messages::Duplicate};
    if (employee.name.trimmed().isEmpty())
        return Refusal{Messages::NoName};
    if (employee.bmbm.isEmpty())
        return Refusal{Messages::NoDepartment};
    if (const Status texts = checkTexts(employee); !texts)
        return Refusal{texts.message()};
    if (const Status choices = checkChoices(db, employee); !choices)
        return Refusal{choices.message()};
    // The gz_list rename and the register write both run between the transaction's creation and
    // commit(), so payroll rows move to the new code together with the employee.
    Transaction transaction(db);
    if (!adding && code != oldCode)
        Sql::exec(db, QStringLiteral("update gz_list set ygbh=? where ygbh=?"), {code, oldCode});
    write(db, employee, code, adding, oldCode);
    transaction.commit();
    return code;
}

Status checkRemove(const QSqlDatabase &db, const QString &code)
{
    if (!find(db, code))
        return Refusal{Messages::notFound(code)};
    // A single gz_list row naming the code is enough to block deletion.
    if (Sql::scalar(db, QStringLiteral("select ygbh from gz_list where ygbh = ?"), {code})
            .isValid())
        return Refusal{Messages::Used};
    return Done{};
}

Status remove(const QSqlDatabase &db, const QString &code)
{
    const Status allowed = checkRemove(db, code);
    if (allowed)
        Sql::exec(db, QStringLiteral("delete from gz_YGInfo where ygbh=?"), {code});
    return allowed;
}

} // namespace Employees
