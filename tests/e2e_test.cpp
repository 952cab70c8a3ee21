// The end-to-end cases of the report; end_to_end.hpp says how they run.
#include "e2e_notes.hpp"
#include "end_to_end.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace end_to_end;

// The note after the report of utf8_export.
const Said utf8_note = utf8_rows_note("3");

TEST_F(EndToEnd, ReportsWhateverStdinHolds)
{
    for (const std::string &stdin_redirect : {std::string("<&-"), std::string("</dev/null"), one_key()}) {
        SCOPED_TRACE(stdin_redirect);
        place(sample_export);
        expect_report(run(stdin_redirect), sample_report);
    }
}

TEST_F(EndToEnd, WaitsForAKeyAfterItsLastWord)
{
    const struct {
        const char *what;
        std::optional<std::string> bytes;
        std::string out, err;
        int status;
    } cases[] = {
        {"a report", sample_export, sample_report, "", 0},
        {"a missing file", std::nullopt, "",
         said({alike(shown_prefix() + reason(Reason::file_not_found)), where_it_goes(shown_in_account("Desktop"))}), 1},
        {"an export saved as UTF-8", utf8_export, "", said({utf8_note}), 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        place(c.bytes);
        const fs::path out = work_ / "out", err = work_ / "err";
        Started program("exec " + env("POWERSCREEN_CMD") + " >'" + out.string() + "' 2>'" + err.string() + "'");
        const std::string want_out = host_lines(c.out), want_err = host_lines(c.err);
        bool said = false;
        for (int tries = 0; tries < 3000 && !said && program.running(); ++tries) {
            said = read(out) == want_out && read(err) == want_err;
            if (!said)
                usleep(10000);
        }
        EXPECT_TRUE(said) << "stdout:\n" << hexdump(read(out)) << "\nstderr:\n" << read(err);
        bool waits = false;
        for (int tries = 0; tries < 3000 && !waits && program.running(); ++tries) {
            waits = program.reads_key();
            if (!waits)
                usleep(10000);
        }
        EXPECT_TRUE(waits) << "it ended, or never read its stdin, without waiting for a key";
        EXPECT_EQ(program.press_key(), c.status);
    }
}

TEST_F(EndToEnd, ReportsEachExport)
{
    const std::string row = "2021-06-01 00:00:00,";
    const struct {
        const char *what;
        std::string bytes, report, err = {};
    } cases[] = {
        {"lone final token", "h\r\n" + row + "195.2,kW,A," + P + "\r\n2021-06-01\r\n", "195.200000\n1 \n"},
        {"conversions",
         "h\r\nd t,0x1A,u,v," + P + " d t,+5,u,v," + P + " d t,inf,u,v," + P + " d t,-INFINITY,u,v," + P +
             " d t,nan,u,v," + P + " d t,-nan(12),u,v," + P + " d t,1e400,u,v," + P + " d t,-1e400,u,v," + P +
             " d t,1e-400,u,v," + P + " d t,12.5kW,u,v," + P + " d t,0x1p-1074,u,v," + P,
         "26.000000\n5.000000\ninf\n-inf\nnan\n-nan\ninf\n-inf\n0.000000\n12.500000\n0.000000\n"
         "0 \n0 \n1 \n0 \n0 \n0 \n1 \n0 \n0 \n0 \n0 \n",
         // The two nan are no numbers, and said so.
         said({{"powerscreen: 2 readings are not numbers and count as 0", "powerscreen: 2 条读数不是数字，按 0 处理",
                "powerscreen: 2 筆讀數不是數字，視為 0"}})},
        {"halfway readings round as strtod rounds them",
         "h\r\nd t,9007199254740993" + std::string(300, '0') + "1e-301,u,v," + P + " d t,+9007199254740993" +
             std::string(300, '0') + "1e-301,u,v," + P + " d t,+9007199254740993,u,v," + P,
         "9007199254740994.000000\n9007199254740994.000000\n9007199254740992.000000\n1 \n1 \n1 \n"},
        {"300-digit reading", "h\r\nd t," + std::string(300, '1') + "." + std::string(100, '7') + ",u,v," + P,
         lf(std::strtod((std::string(300, '1') + "." + std::string(100, '7')).c_str(), nullptr)) + "\n1 \n"},
        {"zero and 0x1A bytes",
         "h\r\nd t,191,u,v," + P + std::string("\0junk", 5) + "\r\nd t,192\x1A,u,v," + P + "\r\nd t,193,u,v," + P +
             "\x1A\r\n",
         "191.000000\n192.000000\n1 \n1 \n"},
        {"16 MiB tokens",
         "h " + std::string(16 << 20, 'x') + " t,195.2,u,v," + P + " d t,200,u,v," + P + "," +
             std::string(16 << 20, 'y'),
         "195.200000\n200.000000\n1 \n1 \n"},
        {"5000-byte quantity", "h d t,300,u,v," + P + std::string(4992, 'q') + " d t,150,u,v," + P, "150.000000\n0 \n"},
        {"a million commas", "h d " + std::string(1000000, ',') + "t,191,u,v," + P + std::string(1000000, ','),
         "191.000000\n1 \n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        place(c.bytes);
        expect_report(run(), c.report, c.err);
    }
}

TEST_F(EndToEnd, ReportsAllOfAnExportPastTheTablesSegments)
{
    place(generated::export_bytes(generated::past_two_segments));
    expect_report(run(), generated::report(generated::past_two_segments));
}

TEST_F(EndToEnd, TellsAFailedWrite)
{
    place(sample_export);
    const Result full = run("<&-", ">/dev/full");
    EXPECT_EQ(full.err, said({write_failed(Reason::disk_full)}));
    EXPECT_EQ(full.status, 1);

    // Wine hands a program whose stdout the shell closed a stdout of its own.
    if (!under_wine()) {
        const Result closed = run("<&-", ">&-");
        EXPECT_EQ(closed.err, "powerscreen: write error: Bad file descriptor\n");
        EXPECT_EQ(closed.status, 1);
    }
}

TEST_F(EndToEnd, ReadsAnExportPast2GiB)
{
    if (env("POWERSCREEN_LARGE_FILE_TESTS").empty())
        GTEST_SKIP() << "needs 2.2 GiB of disk; set POWERSCREEN_LARGE_FILE_TESTS=1";
    place(std::nullopt);
    // 2.2 GiB of blank lines, then two rows, which only a reader past 2 GiB sees.
    const std::string make =
        "{ printf 'h\\r\\n'; yes '                                                               ' | "
        "head -c 2362232012; printf 'd t,195.2,u,v," +
        octal(P) + "\\r\\nd t,150,u,v," + octal(P) + "\\r\\n'; } >'" + input_.string() + "'";
    ASSERT_EQ(std::system(make.c_str()), 0);
    ASSERT_GT(fs::file_size(input_), std::uintmax_t{2} << 30);
    expect_report(run(), "195.200000\n150.000000\n1 \n0 \n");
}

TEST_F(EndToEnd, TellsABrokenPipe)
{
    place(generated::export_bytes(100000)); // more report than a pipe holds
    const fs::path err = work_ / "err", status = work_ / "status";
    const std::string command = "{ " + env("POWERSCREEN_CMD") + " <&- 2>'" + err.string() + "'; echo $? >'" +
                                status.string() + "'; } | head -c 1 >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    if (under_wine()) {
        EXPECT_EQ(from_crlf(read(err)), said({write_failed(Reason::closed_pipe)}));
        EXPECT_EQ(read(status), "1\n");
    } else { // SIGPIPE ends it, as it ends other Unix filters.
        EXPECT_EQ(read(err), "");
        EXPECT_EQ(read(status), "141\n");
    }
}

// One write(2) that strace logged with -f -xx: its process, descriptor and bytes.
struct LoggedWrite {
    std::string pid, fd, bytes;
};

// The writes of an strace log, a call cut by another thread included.
std::vector<LoggedWrite> logged_writes(const std::string &log)
{
    std::vector<LoggedWrite> writes;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        const std::size_t call = line.find(" write(");
        const std::size_t quote = line.find(", \"", call);
        if (call == std::string::npos || quote == std::string::npos)
            continue;
        LoggedWrite write{line.substr(0, call), line.substr(call + 7, quote - call - 7), {}};
        for (std::size_t i = quote + 3; line.compare(i, 2, "\\x") == 0; i += 4)
            write.bytes += static_cast<char>(std::stoi(line.substr(i + 2, 2), nullptr, 16));
        writes.push_back(write);
    }
    return writes;
}

// The writes of the report in an strace log: those of the process and
// descriptor that wrote its first line, from that write on.
std::vector<LoggedWrite> report_writes(const std::string &log, const std::string &report)
{
    const std::string first_line = report.substr(0, report.find('\n') + 1);
    const std::vector<LoggedWrite> writes = logged_writes(log);
    const auto first = std::find_if(writes.begin(), writes.end(),
                                    [&](const LoggedWrite &w) { return w.bytes.starts_with(first_line); });
    std::vector<LoggedWrite> report_writes;
    std::copy_if(first, writes.end(), std::back_inserter(report_writes),
                 [&](const LoggedWrite &w) { return w.pid == first->pid && w.fd == first->fd; });
    return report_writes;
}

// The command that runs the program under strace, logging its writes whole.
std::string traced_writes(const std::string &log)
{
    return "ASAN_OPTIONS=detect_leaks=0 strace -f -s 70000 -xx -o '" + log + "' -e trace=write " +
           env("POWERSCREEN_CMD") + " <&-";
}

TEST_F(EndToEnd, WritesTheReportToAConsoleInBlocksThatItTakes)
{
    // Wine gives a program a console when its stdout is a character device;
    // script(1) gives the Linux build a terminal.
    const std::size_t rows = 100000; // 550 kB of report
    place(generated::export_bytes(rows));
    const std::string log = (work_ / "writes").string();
    const std::string command = under_wine()
                                    ? traced_writes(log) + " >/dev/null"
                                    : "script -qec \"" + traced_writes(log) + " >/dev/tty\" /dev/null >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);

    const std::string report = host_lines(generated::report(rows));
    std::string written;
    const std::vector<LoggedWrite> writes = report_writes(read(log), report);
    for (std::size_t i = 0; i < writes.size(); ++i) {
        EXPECT_LE(writes[i].bytes.size(), 32767U) << "write " << i << " is larger than a Windows 7 console takes";
        written += writes[i].bytes;
    }
    EXPECT_TRUE(same_text(written, report));
    EXPECT_LT(writes.size(), 50U) << "the report went out in small writes";
}

TEST_F(EndToEnd, WritesNothingAfterAFailedWrite)
{
    const std::size_t rows = 100000; // many writes' worth, to a device that takes none
    place(generated::export_bytes(rows));
    const std::string log = (work_ / "writes").string(), err = (work_ / "err").string();
    const int status = std::system((traced_writes(log) + " >/dev/full 2>'" + err + "'").c_str());
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1);
    EXPECT_EQ(read(err), host_lines(said({write_failed(Reason::disk_full)})));
    EXPECT_EQ(report_writes(read(log), host_lines(generated::report(rows))).size(), 1U);
}

// The command that starts the program under a wrapper.
std::string wrapped(const std::string &wrapper) { return wrapper + " " + env("POWERSCREEN_CMD"); }

TEST_F(EndToEnd, TellsAReadErrorMidFile)
{
    if (std::system("command -v strace >/dev/null") != 0)
        GTEST_FAIL() << "strace is not installed";
    place(generated::export_bytes(100000)); // 4 MB: the third read is mid-file
    // The reason is the read's own, not a stock one.
    const struct {
        const char *error;
        Reason reason;
    } cases[] = {{"EIO", Reason::io_error}, {"ENOSPC", Reason::disk_full}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.error);
        // LeakSanitizer cannot run under ptrace; -f follows Wine into its loader.
        const Result got =
            run_command(wrapped("ASAN_OPTIONS=detect_leaks=0 strace -f -o /dev/null -P '" + input_.string() +
                                "' -e trace=read -e inject=read:error=" + c.error + ":when=3+"));
        EXPECT_EQ(got.out, "");
        EXPECT_EQ(got.err, said({alike(shown_prefix() + reason(c.reason))}));
        EXPECT_EQ(got.status, 1);
    }
}

TEST_F(EndToEnd, TellsWhenMemoryRunsOut)
{
    if (under_wine()) {
        // A Linux cap does not hold the exe's address space, so the export
        // fills it: 80M rows take 3.2 GB, and the passes' room for them 1.6 GB
        // more, so memory runs out after the load. The first 100,000 rows are
        // active power, more report than one block holds.
        if (env("POWERSCREEN_LARGE_FILE_TESTS").empty())
            GTEST_SKIP() << "a Linux cap does not hold the exe's address space, and filling it needs 4 GiB of "
                            "memory; set POWERSCREEN_LARGE_FILE_TESTS=1";
        place(std::nullopt);
        const std::string make = "{ printf 'h\\r\\n'; yes \"$(printf 'd t,200,u,v," + octal(P) +
                                 "')\" | head -n 100000; yes 'a b' | head -n 79900000; } >'" + input_.string() + "'";
        ASSERT_EQ(std::system(make.c_str()), 0);
        expect_out_of_memory(run());
        return;
    }
    if (!env("POWERSCREEN_SANITIZED").empty())
        GTEST_SKIP() << "a sanitizer reserves more address space than any cap here";
    // Under every cap the run either fits or prints nothing. The caps step up
    // to the first that it fits in, then again, finer, below that one, where
    // memory runs out as the report starts.
    const std::size_t rows = 1000000; // 40 MB of rows, 5.5 MB of report
    place(generated::export_bytes(rows));
    const std::string report = generated::report(rows);
    const auto fits = [&](std::size_t cap) {
        SCOPED_TRACE("under a cap of " + std::to_string(cap >> 10) + " KiB");
        const Result got = run_command("prlimit --as=" + std::to_string(cap) + " " + env("POWERSCREEN_CMD"));
        if (got.status == 0) {
            expect_report(got, report);
            return true;
        }
        expect_out_of_memory(got);
        return false;
    };
    constexpr std::size_t coarse = 4 << 20, fine = 128 << 10;
    std::size_t cap = 16 << 20;
    for (; !fits(cap); cap += coarse)
        ASSERT_LT(cap, std::size_t{256} << 20) << "the run fits in no cap";
    for (std::size_t below = cap - coarse + fine; below < cap; below += fine)
        fits(below);
}

} // namespace
