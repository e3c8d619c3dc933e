// lanx-cli vouchers: entering, importing, listing and deleting vouchers from a script, with the
// checks and messages of the voucher entry screen.

#include "clirun.h"
#include "testbooks.h"

#include "core/db/money.h"
#include "core/db/sql.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

// Fixture that gives every test a fresh account set "lanx2" whose current accounting month is May
// 2024. The CLI writes to it, and the direct connection `m_conn` lets tests check and change the
// stored rows.
class VouchersCliTest : public ::testing::Test
{
protected:
    // Order matters here. The set must be created before `sets init` can fill it, and
    // `m_books.open` can only open "lanx2" once init has succeeded. May 2024 is why a voucher
    // dated 2024-04-30 is refused later as lying before the current month.
    void SetUp() override
    {
        m_connection = m_books.cliConnectionOptions();
        ASSERT_EQ(cli(QStringList{"sets", "create", "--name", "凭证"} + m_books.cliAdministrator())
                      .status,
                  0);
        const CliRun init = cli(
            {"sets", "init", "lanx2", "--year", "2024", "--month", "5", "--levels", "4-3-2-2-2-2"});
        ASSERT_EQ(init.status, 0) << init.err.toStdString();
        m_conn = m_books.open(QStringLiteral("lanx2"));
    }

    // Every call gets the connection options in front. The empty-password warning is cut from
    // standard error, so tests can compare `err` exactly, as the delete prompt check does, and see
    // only the command's own message.
    CliRun cli(const QStringList &arguments) const
    {
        CliRun run = runCli(m_connection + arguments);
        run.err.remove(QStringLiteral("当前密码为空，请尽快修改用户密码\n"));
        return run;
    }
    // `--set` and `--operator` are appended after the subcommand's own arguments. So the CLI must
    // accept options after positionals, as `delete 2024 5 7 --yes` also relies on.
    CliRun vouchers(const QStringList &arguments) const
    {
        return cli(QStringList{"vouchers"} + arguments
                   + QStringList{"--set", "lanx2", "--operator", "管理员"});
    }
    // Counts stored voucher lines in `account`. The `where` text is pasted into the SQL as it is,
    // and the default "1=1" counts every line of every voucher.
    int count(const char *where = "1=1") const
    {
        return Sql::scalar(db(), QStringLiteral("select count(*) from account where %1")
                                     .arg(QLatin1String(where)))
            .toInt();
    }
    QSqlDatabase db() const { return m_conn->db(); }

    // Members are destroyed in reverse order of declaration, so `m_conn` is closed before
    // `m_books` goes.
    TestBooks m_books;
    QStringList m_connection;
    std::unique_ptr<DbConnection> m_conn;
};

TEST_F(VouchersCliTest, AddsListsShowsAndDeletesVouchers)
{
    CliRun add = vouchers({"add", "--date", "2024-05-10", "--attachments", "2", "--line",
                           "提现 'A' \"B\"|1001|1,000.50|", "--line", "提现|1002001||1000.50"});
    ASSERT_EQ(add.status, 0) << add.err.toStdString();
    // The output is a header plus the key given to the new voucher; the first voucher of an empty
    // month gets number 1.
    EXPECT_EQ(add.out, QStringLiteral("kjnf\tkjyf\tpzbh\n2024\t5\t1\n"));
    // A used number becomes the month's maximum + 1; a free one stays.
    add = vouchers({"add", "--date", "2024-05-11", "--number", "1", "--line", "a|1001|5|", "--line",
                    "a|1122||5"});
    // Number 1 is taken and the month's highest is 1, so the voucher becomes 1 + 1 = 2.
    EXPECT_EQ(add.out.split('\n').value(1), QStringLiteral("2024\t5\t2"));
    // Number 7 is unused, so it is kept even though it leaves a gap after 2.
    add = vouchers({"add", "--date", "2024-05-11", "--number", "7", "--line", "a|1001|5|", "--line",
                    "a|1122||5"});
    EXPECT_EQ(add.out.split('\n').value(1), QStringLiteral("2024\t5\t7"));

    const CliRun list = vouchers({"list", "--year", "2024", "--month", "5"});
    ASSERT_EQ(list.status, 0) << list.err.toStdString();
    const QStringList rows = list.out.trimmed().split('\n');
    // One header row plus the three vouchers numbered 1, 2 and 7.
    ASSERT_EQ(rows.size(), 4);
    EXPECT_TRUE(rows[0].startsWith(QStringLiteral("kjnf\tkjyf\tpzbh\trq\tfjs\tlinecount\tjfje")));
    // After the key come the date, 2 attachments, 2 lines, the debit and credit totals (both
    // 1000.50) and the operator.
    EXPECT_TRUE(rows[1].startsWith(
        QStringLiteral("2024\t5\t1\t2024-05-10\t2\t2\t1000.50\t1000.50\t管理员")));

    const CliRun show = vouchers({"show", "2024", "5", "1"});
    ASSERT_EQ(show.status, 0) << show.err.toStdString();
    const QStringList lines = show.out.trimmed().split('\n');
    // A header and one row per voucher line; `second` is the credit line on 1002001.
    ASSERT_EQ(lines.size(), 3);
    const QStringList second = lines[2].split('\t');
    EXPECT_EQ(second.value(6), QStringLiteral("提现"));
    // Field 8 is the account's name path with its parent, not the code; field 10 holds the credit
    // amount.
    EXPECT_EQ(second.value(8), QStringLiteral("银行存款/基本户"));
    EXPECT_EQ(second.value(10), QStringLiteral("1000.50"));
    EXPECT_EQ(second.value(15), QStringLiteral("1001")); // dfkm
    EXPECT_EQ(lines[1].split('\t').value(6), QStringLiteral("提现 'A' \"B\""));

    // Deleting asks; without --yes the question is the refusal.
    CliRun del = vouchers({"delete", "2024", "5", "2"});
    // Status 1 is the refusal status, the same one the entry checks use, and voucher 2 must still
    // be there afterwards.
    EXPECT_EQ(del.status, 1);
    EXPECT_EQ(del.err, QStringLiteral("是否删除当前凭证? \n"));
    del = vouchers({"delete", "--yes", "2024", "5", "2"});
    EXPECT_EQ(del.status, 0) << del.err.toStdString();
    EXPECT_EQ(count("pzbh=2"), 0);
    // Marking voucher 7 as reviewed straight in the database makes deletion refused even with
    // `--yes`, placed last here.
    Sql::exec(db(), QStringLiteral("update account set fhbz=1 where pzbh=7"));
    del = vouchers({"delete", "2024", "5", "7", "--yes"});
    EXPECT_EQ(del.status, 1);
    EXPECT_EQ(del.err, QStringLiteral("已复核或登帐的凭证不能删除 \n"));
}

TEST_F(VouchersCliTest, RefusesBadInputWithTheScreensMessages)
{
    // `status` separates refusals by the entry checks (1) from input that cannot be read at all
    // (2). An empty `err` means only the status is checked.
    struct Case
    {
        QStringList arguments;
        int status;
        QString err; // the last line of standard error
    };
    // Fields after credit are department, project, foreign amount and rate, going by the messages.
    // For example, 10 × 6.5 = 65 does not equal the base amount 1, so the question is asked and,
    // without `--yes`, refused. Account 1002 is refused as not detailed because 1002001 lies under
    // it. A date that does not exist, three decimals, a 41-character summary and amounts as small
    // as 1000000000000 are unreadable input (2).
    const QList<Case> cases = {
        {{"--date", "2024-05-10", "--line", "a|1001|1|", "--line", "a|1122||2"},
         1,
         QStringLiteral("借方和贷方金额不平")},
        {{"--date", "2024-04-30", "--line", "a|1001|1|", "--line", "a|1122||1"},
         1,
         QStringLiteral("不能录入当前会计月份之前的凭证")},
        {{"--date", "2024-05-10", "--line", "a|1002|1|", "--line", "a|1122||1"},
         1,
         QStringLiteral("第1行 必须是明细科目")},
        {{"--date", "2024-05-10", "--line", "a|1001|1|", "--line", "|1122||1"},
         1,
         QStringLiteral("第2行 必须填写摘要")},
        {{"--date", "2024-05-10", "--line", "a|1001|1|1", "--line", "a|1122||1"},
         1,
         QStringLiteral("第1行 借方和贷方只能有一方不为0")},
        {{"--date", "2024-05-10", "--line", "a|1001|1||||10|6.5", "--line", "a|1122||1"},
         1,
         QStringLiteral("第1行 外币金额乘汇率不等于本位币金额,是否继续？")},
        {{"--date", "2024-05-10", "--number", "0", "--line", "a|1001|1|", "--line", "a|1122||1"},
         1,
         QStringLiteral("凭证号必须大于0")},
        {{"--date", "2024-02-30", "--line", "a|1001|1|", "--line", "a|1122||1"},
         2,
         QStringLiteral("日期无效：2024-02-30")},
        {{"--date", "2024-05-10", "--line", "a|1001|1.005|", "--line", "a|1122||1.005"}, 2, {}},
        {{"--date", "2024-05-10", "--line", "a|1001|99999999999999999|", "--line",
          "a|1122||99999999999999999"},
         2,
         Money::outOfRangeMessage()},
        {{"--date", "2024-05-10", "--line", "a|1001|1234567890123456.78|", "--line",
          "a|1122||1234567890123456.78"},
         2,
         Money::outOfRangeMessage()},
        {{"--date", "2024-05-10", "--line", "a|1001|1000000000000|", "--line",
          "a|1122||1000000000000"},
         2,
         Money::outOfRangeMessage()},
        // Codes the pickers could never produce: refused by the core, not by the database.
        {{"--date", "2024-05-10", "--line", "a|1001|1||ABCDEFGHIJ", "--line", "a|1122||1"},
         1,
         QStringLiteral("第1行 科目1001不核算部门")},
        {{"--date", "2024-05-10", "--line", "a|1001|1|||XX", "--line", "a|1122||1"},
         1,
         QStringLiteral("第1行 科目1001不核算项目")},
        {{"--date", "2024-05-10", "--line", "a\tb|1001|1|", "--line", "a|1122||1"},
         1,
         QStringLiteral("第1行 摘要不能含有制表符、换行等控制字符")},
        {{"--date", "2024-05-10", "--line", QString(41, QChar(0x6458)) + "|1001|1|", "--line",
          "a|1122||1"},
         2,
         {}},
    };
    // Each case adds one voucher by itself, so one case passing cannot hide another.
    for (const Case &c : cases) {
        const CliRun run = vouchers(QStringList{"add"} + c.arguments);
        EXPECT_EQ(run.status, c.status) << c.arguments.join(' ').toStdString();
        if (!c.err.isEmpty()) {
            // Only the end is compared, because earlier lines of standard error may come before
            // the message.
            EXPECT_TRUE(run.err.endsWith(c.err + '\n')) << run.err.toStdString();
        }
    }
    // No refused case may leave a line behind.
    EXPECT_EQ(count(), 0);

    // The foreign-amount question answered yes.
    const CliRun yes = vouchers({"add", "--date", "2024-05-10", "--line", "a|1001|1||||10|6.5",
                                 "--line", "a|1122||1", "--yes"});
    EXPECT_EQ(yes.status, 0) << yes.err.toStdString();
}

TEST_F(VouchersCliTest, ADatabaseFailureIsNoRefusal)
{
    // Dropping the numbering table makes saving fail in the database rather than in the checks.
    // Status 3 is then distinct from 1 and 2, and the message must carry the database's error with
    // the table name.
    Sql::exec(db(), QStringLiteral("drop table pz_numbering"));
    const CliRun run =
        vouchers({"add", "--date", "2024-05-10", "--line", "a|1001|1|", "--line", "a|1122||1"});
    EXPECT_EQ(run.status, 3);
    EXPECT_TRUE(run.err.startsWith(QStringLiteral("凭证保存失败："))) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("pz_numbering"))) << run.err.toStdString();
    // The failed save leaves no partial voucher.
    EXPECT_EQ(count(), 0);
}

TEST_F(VouchersCliTest, ImportsAWholeFileOrNothing)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("vouchers.csv"));
    // `ASSERT_TRUE` inside the lambda returns only from the lambda, so a file that cannot be
    // opened fails the test but does not stop it. Truncate lets each step replace the previous
    // file.
    const auto write = [&path](const QString &text) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
    };
    // A quoted field may hold commas and doubled quotes, and is stored as 购料, 含"运费". The six lines
    // make three vouchers: two in May and one numbered 1 in June, which does not clash with May's
    // number 1.
    write(QStringLiteral("rq,pzbh,pzzy,itembm,jfje,dfje\n"
                         "2024-05-03,1,\"购料, 含\"\"运费\"\"\",1403,300,\n"
                         "2024-05-03,1,购料,2202,,300\n"
                         "2024-05-04,2,收款,1001,50,\n"
                         "2024-05-04,2,收款,1122,,50\n"
                         "2024-06-01,1,预收,1002001,10,\n"
                         "2024-06-01,1,预收,2203,,10\n"));
    CliRun run = vouchers({"import", path});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, QStringLiteral("vouchers\tlines\n3\t6\n"));
    // Only the four lines of the two May vouchers are in month 5.
    EXPECT_EQ(count("kjyf=5"), 4);
    EXPECT_EQ(Sql::scalar(db(), QStringLiteral("select pzzy from account where pzfl=1 and "
                                               "kjyf=5 and pzbh=1"))
                  .toString(),
              QStringLiteral("购料, 含\"运费\""));

    // Numbers already used move above the month; a refused voucher stops the whole file.
    write(QStringLiteral("2024-05-05,1,再购,1403,1,\n2024-05-05,1,再购,2202,,1\n"
                         "2024-05-06,9,错,1001,1,\n2024-05-06,9,错,1122,,2\n"));
    run = vouchers({"import", path});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.endsWith(QStringLiteral("借方和贷方金额不平\n"))) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("第3行起"))) << run.err.toStdString();
    EXPECT_EQ(count(), 6);

    write(QStringLiteral("2024-05-05,1,再购,1403,1,\n2024-05-05,1,再购,2202,,1\n"));
    run = vouchers({"import", path});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    // Alone, the same voucher is saved as 2 + 1 = 3.
    EXPECT_EQ(count("kjyf=5 and pzbh=3"), 2);

    write(QStringLiteral("2024-05-05,1,再购,1403,1.001,\n"));
    // Three decimals cannot be read, status 2, before any check is made.
    EXPECT_EQ(vouchers({"import", path}).status, 2);
    write(QStringLiteral("rq,pzbh\n2024-13-05,1,再购,1403,1,\n"));
    run = vouchers({"import", path});
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.err.contains(QStringLiteral("第2行"))) << run.err.toStdString();

    // Read and written two lines at a time, a file whose last line is wrong leaves nothing.
    QString longer;
    // Ten days of two lines each make twenty valid lines. The twenty-first has "x" as its credit.
    for (int day = 10; day < 20; ++day)
        longer += QStringLiteral("2024-05-%1,1,收款,1001,5,\n2024-05-%1,1,收款,1122,,5\n").arg(day);
    write(longer + QStringLiteral("2024-05-20,1,收款,1001,5,x\n"));
    // `runCli` is called directly to pass `LANX_IMPORT_CHUNK_LINES=2`, since `cli` sets no
    // environment. Standard error here keeps the password warning, so it is only searched.
    run = runCli(
        m_connection
            + QStringList{"vouchers", "import", path, "--set", "lanx2", "--operator", "管理员"},
        {{}, {QStringLiteral("LANX_IMPORT_CHUNK_LINES=2")}, {}});
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.err.contains(QStringLiteral("第21行"))) << run.err.toStdString();
    // Although ten chunks of two valid lines were read before the bad one, the count stays at the
    // 6 + 2 lines saved before.
    EXPECT_EQ(count(), 8);

    // A stray quote makes the rest of the file one field: told at the line where it began,
    // however long the file.
    QString stray = QStringLiteral("rq,pzbh,pzzy,itembm,jfje,dfje\n2024-05-07,1,\"收款,1001,5,\n");
    for (int i = 0; i < 20000; ++i)
        stray += QStringLiteral("2024-05-07,1,收款,1122,,5\n");
    write(stray);
    run = vouchers({"import", path});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, QStringLiteral("第2行：引号没有配对\n"));
    EXPECT_EQ(count(), 8);
}
