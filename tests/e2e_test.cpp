// Runs the built program as a user would, on a fixture at the path it reads.
// The environment names the program and its input:
//   POWERSCREEN_CMD         the command that starts it
//   POWERSCREEN_INPUT       the host file behind its fixed path
//   POWERSCREEN_SHOWN_PATH  that path as its messages name it
//   POWERSCREEN_UNDER_WINE  set when it is the Windows program under Wine,
//                           whose lines end in CR LF
//   POWERSCREEN_SANITIZED   set when it is built with sanitizers
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "bytes.hpp"
#include "generated_export.hpp"
#include "line_ends.hpp"
#include "same_text.hpp"

namespace {

namespace fs = std::filesystem;

std::string env(const char *name)
{
    const char *value = std::getenv(name);
    return value != nullptr ? value : "";
}

bool under_wine() { return !env("POWERSCREEN_UNDER_WINE").empty(); }

const std::string P = gbk_active_power;

// Bytes as printf(1) escapes.
std::string octal(const std::string &bytes)
{
    std::string out;
    char escape[8];
    for (const char c : bytes) {
        std::snprintf(escape, sizeof escape, "\\%03o", static_cast<unsigned char>(c));
        out += escape;
    }
    return out;
}

struct Result {
    std::string out, err;
    int status;
};

class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Run bare, with nothing to test, the binary fails rather than passes.
        ASSERT_NE(env("POWERSCREEN_CMD"), "") << "POWERSCREEN_CMD is not set";
        input_ = env("POWERSCREEN_INPUT");
        std::string dir = (fs::temp_directory_path() / "powerscreen-e2e-XXXXXX").string();
        ASSERT_NE(mkdtemp(dir.data()), nullptr);
        work_ = dir;
        std::ofstream(work_ / "key") << "x";
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(work_, ignored);
        if (!input_.empty())
            fs::remove_all(input_, ignored);
    }

    // Puts bytes at the input path, or nothing when there are none.
    void place(const std::optional<std::string> &bytes)
    {
        fs::remove_all(input_);
        fs::create_directories(input_.parent_path());
        if (bytes)
            std::ofstream(input_, std::ios::binary) << *bytes;
    }

    void place_directory()
    {
        fs::remove_all(input_);
        fs::create_directories(input_);
    }

    // Runs the program with these shell redirections of stdin and stdout.
    Result run(const std::string &stdin_redirect = "<&-", const std::string &stdout_redirect = "")
    {
        return run_command(env("POWERSCREEN_CMD"), stdin_redirect, stdout_redirect);
    }

    Result run_command(const std::string &program, const std::string &stdin_redirect = "<&-",
                       const std::string &stdout_redirect = "")
    {
        const fs::path out = work_ / "out", err = work_ / "err";
        const std::string command = program + " " + stdin_redirect + " " +
                                    (stdout_redirect.empty() ? ">'" + out.string() + "'" : stdout_redirect) + " 2>'" +
                                    err.string() + "'";
        const int status = std::system(command.c_str());
        Result result{read(out), read(err), WIFEXITED(status) ? WEXITSTATUS(status) : -1};
        if (under_wine()) {
            result.out = from_crlf(result.out);
            result.err = from_crlf(result.err);
        }
        return result;
    }

    // Stdin holding one key press.
    std::string one_key() const { return "<'" + (work_ / "key").string() + "'"; }

    static std::string read(const fs::path &path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    static void expect_report(const Result &got, const std::string &report)
    {
        EXPECT_TRUE(same_text(got.out, report));
        EXPECT_EQ(got.err, "");
        EXPECT_EQ(got.status, 0);
    }

    // A run that ran out of memory: it says so and prints no part of the
    // report.
    static void expect_out_of_memory(const Result &got)
    {
        EXPECT_EQ(got.out.size(), 0U) << "a part of the report was printed";
        EXPECT_EQ(got.err, "powerscreen: out of memory\n");
        EXPECT_EQ(got.status, 1);
    }

    // Text with the line ends that the program under test writes.
    static std::string host_lines(const std::string &text)
    {
        if (!under_wine())
            return text;
        std::string crlf;
        for (const char c : text)
            crlf += c == '\n' ? "\r\n" : std::string(1, c);
        return crlf;
    }

    static std::string shown_prefix() { return "powerscreen: " + env("POWERSCREEN_SHOWN_PATH") + ": "; }

    fs::path input_, work_;
};

// clang-format off
const std::string sample_export = "\xCA\xB1\xBC\xE4,\xCA\xFD\xD6\xB5,\xB5\xA5\xCE\xBB,\xCF\xE0,\xC1\xBF\r\n" // header
                                  "2021-06-01 00:00:00,185.5,kW,A," + P + "\r\n"
                                  "2021-06-01 00:00:00,41.7,kvar,A," + gbk_reactive_power + "\r\n"
                                  "2021-06-01 00:00:15,200,kW,A," + P + "\r\n"
                                  "2021-06-01 00:00:15,230.1,V,A," + gbk_voltage + "\r\n"
                                  "2021-06-01 00:00:30,190,kW,A," + P + "\r\n";
// clang-format on
const std::string sample_report = "185.500000\n200.000000\n190.000000\n0 \n1 \n0 \n";

// The sample export saved again as "CSV UTF-8", less the BOM that Excel
// puts before the header: the same names in UTF-8, three of them active
// power.
// clang-format off
const std::string utf8_export = "\xE6\x97\xB6\xE9\x97\xB4,\xE6\x95\xB0\xE5\x80\xBC,\xE5\x8D\x95\xE4\xBD\x8D,\xE7\x9B\xB8,\xE9\x87\x8F\r\n" // header
                                "2021-06-01 00:00:00,185.5,kW,A," + utf8_active_power + "\r\n"
                                "2021-06-01 00:00:00,41.7,kvar,A,\xE6\x97\xA0\xE5\x8A\x9F\xE5\x8A\x9F\xE7\x8E\x87\r\n"
                                "2021-06-01 00:00:15,200,kW,A," + utf8_active_power + "\r\n"
                                "2021-06-01 00:00:15,230.1,V,A,\xE7\x94\xB5\xE5\x8E\x8B\r\n"
                                "2021-06-01 00:00:30,190,kW,A," + utf8_active_power + "\r\n";
// clang-format on
const std::string utf8_note =
    "powerscreen: no active-power rows in GBK, but 3 in UTF-8: the export was saved again as \"CSV UTF-8\"\n";

TEST_F(EndToEnd, ReportsWhateverStdinHolds)
{
    for (const std::string &stdin_redirect : {std::string("<&-"), std::string("</dev/null"), one_key()}) {
        SCOPED_TRACE(stdin_redirect);
        place(sample_export);
        expect_report(run(stdin_redirect), sample_report);
    }
}

// The program, started with a stdin that the test holds open.
class Started {
public:
    explicit Started(const std::string &command)
    {
        int ends[2];
        if (pipe(ends) != 0)
            throw std::runtime_error("no pipe");
        pid_ = fork();
        if (pid_ == 0) {
            dup2(ends[0], STDIN_FILENO);
            close(ends[0]);
            close(ends[1]);
            execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char *>(nullptr));
            _exit(127);
        }
        close(ends[0]);
        key_ = ends[1];
    }
    Started(const Started &) = delete;
    Started &operator=(const Started &) = delete;
    ~Started()
    {
        if (key_ >= 0)
            (void)press_key();
    }

    bool running()
    {
        int status = 0;
        if (status_ == -1 && waitpid(pid_, &status, WNOHANG) == pid_)
            status_ = status;
        return status_ == -1;
    }

    // Sends a line, then waits for the end; the exit status, or -1.
    int press_key()
    {
        // A program that is already gone must not take the test with it.
        struct sigaction ignore {
        }, saved{};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGPIPE, &ignore, &saved);
        (void)!write(key_, "\n", 1);
        sigaction(SIGPIPE, &saved, nullptr);
        close(key_);
        key_ = -1;
        int status = 0;
        if (status_ == -1 && waitpid(pid_, &status, 0) == pid_)
            status_ = status;
        return status_ != -1 && WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
    }

private:
    pid_t pid_;
    int key_ = -1, status_ = -1;
};

TEST_F(EndToEnd, WaitsForAKeyAfterItsLastWord)
{
    const struct {
        const char *what;
        std::optional<std::string> bytes;
        std::string out, err;
        int status;
    } cases[] = {
        {"a report", sample_export, sample_report, "", 0},
        {"a missing file", std::nullopt, "", shown_prefix() + "No such file or directory\n", 1},
        {"an export saved as UTF-8", utf8_export, "", utf8_note, 0},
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
        usleep(300000);
        EXPECT_TRUE(program.running()) << "it ended without waiting for a key";
        EXPECT_EQ(program.press_key(), c.status);
    }
}

TEST_F(EndToEnd, ReportsEachExport)
{
    const std::string row = "2021-06-01 00:00:00,";
    const struct {
        const char *what;
        std::string bytes, report;
    } cases[] = {
        {"no active power", "h\r\n" + row + "230,V,A," + gbk_voltage + "\r\n", ""},
        {"empty file", "", ""},
        {"header only", "time,value\r\n", ""},
        {"lone final token", "h\r\n" + row + "195.2,kW,A," + P + "\r\n2021-06-01", "195.200000\n1 \n"},
        {"conversions",
         "h\r\nd t,0x1A,u,v," + P + " d t,+5,u,v," + P + " d t,inf,u,v," + P + " d t,-INFINITY,u,v," + P +
             " d t,nan,u,v," + P + " d t,-nan(12),u,v," + P + " d t,1e400,u,v," + P + " d t,-1e400,u,v," + P +
             " d t,1e-400,u,v," + P + " d t,12.5kW,u,v," + P + " d t,0x1p-1074,u,v," + P,
         "26.000000\n5.000000\ninf\n-inf\nnan\n-nan\ninf\n-inf\n0.000000\n12.500000\n0.000000\n"
         "0 \n0 \n1 \n0 \n0 \n0 \n1 \n0 \n0 \n0 \n0 \n"},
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
        expect_report(run(), c.report);
    }
}

TEST_F(EndToEnd, SaysWhenAnEmptyReportCameFromAUtf8Export)
{
    const std::string gbk_rows = sample_export.substr(sample_export.find("\r\n") + 2);
    const struct {
        const char *what;
        std::string bytes, out, err;
    } cases[] = {
        {"UTF-8", utf8_export, "", utf8_note},
        {"UTF-8 with the BOM", "\xEF\xBB\xBF" + utf8_export, "", utf8_note},
        {"GBK without active power",
         "h\r\nd t,41.7,kvar,A," + gbk_reactive_power + "\r\nd t,230.1,V,A," + gbk_voltage + "\r\n", "", ""},
        {"GBK and UTF-8 rows", utf8_export + gbk_rows, sample_report, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        place(c.bytes);
        const Result got = run();
        EXPECT_TRUE(same_text(got.out, c.out));
        EXPECT_EQ(got.err, c.err);
        EXPECT_EQ(got.status, 0);
    }
}

TEST_F(EndToEnd, ReportsAllOfAnExportPastTheTablesSegments)
{
    place(generated::export_bytes(generated::past_two_segments));
    expect_report(run(), generated::report(generated::past_two_segments));
}

TEST_F(EndToEnd, TellsAMissingFile)
{
    place(std::nullopt);
    const Result got = run(one_key());
    EXPECT_EQ(got.out, "");
    EXPECT_EQ(got.err, shown_prefix() + "No such file or directory\n");
    EXPECT_EQ(got.status, 1);
}

TEST_F(EndToEnd, TellsADirectoryAtThePath)
{
    place_directory();
    const Result got = run();
    EXPECT_EQ(got.out, "");
    // Linux opens a directory and fails to read it; Windows does not open it.
    EXPECT_EQ(got.err, shown_prefix() + (under_wine() ? "Permission denied\n" : "Is a directory\n"));
    EXPECT_EQ(got.status, 1);
}

TEST_F(EndToEnd, TellsAFailedWrite)
{
    place(sample_export);
    const Result full = run("<&-", ">/dev/full");
    EXPECT_EQ(full.err, "powerscreen: write error: No space left on device\n");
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
        EXPECT_EQ(from_crlf(read(err)), "powerscreen: write error: Broken pipe\n");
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
    EXPECT_EQ(read(err), host_lines("powerscreen: write error: No space left on device\n"));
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
        const char *error, *reason;
    } cases[] = {{"EIO", "Input/output error"}, {"ENOSPC", "No space left on device"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.error);
        // LeakSanitizer cannot run under ptrace; -f follows Wine into its loader.
        const Result got =
            run_command(wrapped("ASAN_OPTIONS=detect_leaks=0 strace -f -o /dev/null -P '" + input_.string() +
                                "' -e trace=read -e inject=read:error=" + c.error + ":when=3+"));
        EXPECT_EQ(got.out, "");
        EXPECT_EQ(got.err, shown_prefix() + c.reason + "\n");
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
