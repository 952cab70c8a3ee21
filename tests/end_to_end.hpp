#pragma once

// Runs the built program as a user would, on a fixture at the path it reads.
// The environment names the program and its input:
//   POWERSCREEN_CMD         the command that starts it
//   POWERSCREEN_INPUT       the host file behind its fixed path
//   POWERSCREEN_SHOWN_PATH  that path as its messages name it
//   POWERSCREEN_UNDER_WINE  set when it is the Windows program under Wine,
//                           whose lines end in CR LF
//   POWERSCREEN_LANGUAGE    under Wine, the language of the user whom it
//                           plays, as tests/languages.txt names it
//   POWERSCREEN_WINE_LANGUAGE  under Wine, the language of Windows' own
//                           texts (the reasons of failed calls) for that user
//   POWERSCREEN_CODE_PAGE   under Wine, that user's ANSI code page, in
//                           which the program writes its messages to a file
//   POWERSCREEN_HOLDER      hold_export.exe, which holds a file open under Wine
//   POWERSCREEN_SANITIZED   set when it is built with sanitizers
#include <iconv.h>
#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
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
#include "platform/user_language.hpp"
#include "same_text.hpp"

namespace end_to_end {

namespace fs = std::filesystem;

inline std::string env(const char *name)
{
    const char *value = std::getenv(name);
    return value != nullptr ? value : "";
}

inline bool under_wine() { return !env("POWERSCREEN_UNDER_WINE").empty(); }

inline constexpr std::size_t languages = static_cast<std::size_t>(Language::count);

// Each language as tests/languages.txt names it, at its place in Language.
inline constexpr std::array<std::string_view, languages> language_names = {"english", "simplified_chinese",
                                                                           "traditional_chinese"};
static_assert(std::none_of(language_names.begin(), language_names.end(),
                           [](std::string_view name) { return name.empty(); }),
              "a name for every language");

// The language of the user whom the program under test serves: the one
// that Wine plays, and English on Linux.
inline Language language_named(const char *variable)
{
    const std::string name = env(variable);
    for (std::size_t i = 0; i < languages; ++i)
        if (under_wine() && language_names[i] == name)
            return static_cast<Language>(i);
    if (under_wine() && !name.empty())
        throw std::runtime_error("no language named " + name);
    return Language::english;
}
inline Language language() { return language_named("POWERSCREEN_LANGUAGE"); }

// The language of Windows' own texts under Wine, which has none of some
// regions: English for Hong Kong.
inline Language wine_language() { return language_named("POWERSCREEN_WINE_LANGUAGE"); }

// A line of the program's own in each of its languages, UTF-8, at the place
// of the language in Language; a text for every one of them.
class Said {
public:
    template <typename... Texts>
    requires(sizeof...(Texts) == languages) Said(Texts &&...texts) : texts_{std::string(std::forward<Texts>(texts))...}
    {
    }
    const std::string &in(Language language) const { return texts_[static_cast<std::size_t>(language)]; }
    // The line as the user under test reads it.
    const std::string &shown() const { return in(language()); }

    friend Said operator+(Said a, const Said &b)
    {
        for (std::size_t i = 0; i < languages; ++i)
            a.texts_[i] += b.texts_[i];
        return a;
    }

private:
    Said() = default;
    friend Said alike(const std::string &text);
    std::array<std::string, languages> texts_;
};

// A line that reads alike in every language.
inline Said alike(const std::string &text)
{
    Said said;
    said.texts_.fill(text);
    return said;
}

// UTF-8 text in a code page of Chinese, each character as glibc's iconv
// converts it, and '?' for one that the code page lacks, as Windows writes
// it (a Simplified Chinese name of the export's in Big5).
inline std::string to_code_page(const std::string &utf8, const std::string &code_page)
{
    const iconv_t to = iconv_open(("CP" + code_page).c_str(), "UTF-8");
    if (reinterpret_cast<std::intptr_t>(to) == -1)
        throw std::runtime_error("no iconv from UTF-8 to code page " + code_page);
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        std::size_t size = 1;
        while (i + size < utf8.size() && (static_cast<unsigned char>(utf8[i + size]) & 0xC0) == 0x80)
            ++size;
        std::string in = utf8.substr(i, size), bytes(8, '\0');
        char *from = in.data(), *to_bytes = bytes.data();
        std::size_t in_left = in.size(), out_left = bytes.size();
        const bool converted = iconv(to, &from, &in_left, &to_bytes, &out_left) != static_cast<std::size_t>(-1);
        out += converted ? bytes.substr(0, bytes.size() - out_left) : "?";
        i += size;
    }
    iconv_close(to);
    return out;
}

// UTF-8 text in code page 1252, which has no Chinese: '?' for each
// character past ASCII (which the English lines hold only in a path).
inline std::string to_cp1252(const std::string &utf8)
{
    std::string out;
    for (const char c : utf8)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            out += static_cast<unsigned char>(c) < 0x80 ? c : '?';
    return out;
}

// UTF-8 text in the bytes that the program under test writes to a file:
// UTF-8 on Linux, the user's ANSI code page under Wine.
inline std::string as_written(const std::string &utf8)
{
    if (!under_wine())
        return utf8;
    const std::string code_page = env("POWERSCREEN_CODE_PAGE");
    return code_page == "1252" || code_page.empty() ? to_cp1252(utf8) : to_code_page(utf8, code_page);
}

// What stderr holds after these lines: the user's language, in the bytes
// that the program under test writes to a file, one line each.
inline std::string said(std::initializer_list<Said> lines)
{
    std::string out;
    for (const Said &line : lines)
        out += as_written(line.shown()) + '\n';
    return out;
}

// Why a call failed, as the host says it: glibc's strerror on Linux, and
// Windows' own text under Wine, in the user's language.
enum class Reason {
    file_not_found,
    path_not_found,
    is_a_directory,
    io_error,
    disk_full,
    closed_pipe,
    sharing_violation
};

inline std::string reason(Reason why)
{
    // Wine's texts, in each language at its place in Language.
    struct Texts {
        std::string_view linux_text;
        std::array<std::string_view, languages> wine;
    };
    static constexpr Texts texts[] = {
        {"No such file or directory", {"File not found.", "找不到文件。", "找不到檔案。"}},
        {"No such file or directory", {"Path not found.", "找不到路径。", "找不到路徑。"}},
        {"Is a directory", {"Access denied.", "访问被拒绝。", "存取被拒。"}},
        {"Input/output error", {"Not ready.", "未就绪。", "未就緒。"}},
        {"No space left on device", {"Disk full.", "磁盘满。", "磁碟已滿。"}},
        {"", {"Pipe not connected.", "管道未连接。", "管線未連接。"}},
        {"", {"Sharing violation.", "共享冲突。", "共享違規。"}},
    };
    static_assert(std::all_of(std::begin(texts), std::end(texts),
                              [](const Texts &t) {
                                  return std::none_of(t.wine.begin(), t.wine.end(),
                                                      [](std::string_view w) { return w.empty(); });
                              }),
                  "Wine's text in every language");
    const Texts &text = texts[static_cast<std::size_t>(why)];
    return std::string(!under_wine() ? text.linux_text : text.wine[static_cast<std::size_t>(wine_language())]);
}

// The line of a failed write to stdout.
inline Said write_failed(Reason why)
{
    return Said{"powerscreen: write error: ", "powerscreen: 无法输出报告：", "powerscreen: 無法輸出報告："} +
           alike(reason(why));
}

inline const std::string P = gbk_active_power;

// Bytes as printf(1) escapes.
inline std::string octal(const std::string &bytes)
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
        clear_account();
    }

    // Removes every file that a test put in the account folders.
    void clear_account()
    {
        if (input_.empty())
            return;
        std::error_code ignored;
        fs::remove_all(input_.parent_path(), ignored);
        for (const char *folder : {"OneDrive", "OneDrive - Contoso", "OneDriveTemp", "Downloads", "桌面"})
            fs::remove_all(account_folder() / folder, ignored);
        fs::remove_all(own_folder("Desktop") / "s1.csv", ignored);
        fs::remove_all(own_folder("Downloads") / "s1.csv", ignored);
    }

    // The account folder of the input, C:\Users\Zemlor, on the host.
    fs::path account_folder() const { return input_.parent_path().parent_path(); }

    // A folder of the account that Wine runs as, Desktop or Downloads, a
    // folder of the prefix in place of Wine's link to the home folder.
    fs::path own_folder(const std::string &name) const
    {
        const passwd *user = getpwuid(getuid());
        fs::path folder = account_folder().parent_path() / (user != nullptr ? user->pw_name : "") / name;
        if (fs::is_symlink(folder)) {
            fs::remove(folder);
            fs::create_directories(folder);
        }
        return folder;
    }

    // Puts bytes at a path below the account folder, named with '/'.
    void place_in_account(const std::string &name, const std::string &bytes = "h")
    {
        const fs::path path = account_folder() / name;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }

    // A path below the account folder, named with '/', as the program's
    // messages name it.
    static std::string shown_in_account(const std::string &name)
    {
        const std::string input = env("POWERSCREEN_SHOWN_PATH");
        const char separator = under_wine() ? '\\' : '/';
        std::string shown = input.substr(0, input.rfind(separator, input.rfind(separator) - 1) + 1) + name;
        std::replace(shown.begin(), shown.end(), '/', separator);
        return shown;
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

    // A run that reported: these bytes on stdout and these lines on stderr
    // (a note, or none), and exit status 0.
    static void expect_report(const Result &got, const std::string &report, const std::string &err = "")
    {
        EXPECT_TRUE(same_text(got.out, report));
        EXPECT_EQ(got.err, err) << hexdump(got.err);
        EXPECT_EQ(got.status, 0);
    }

    // A run that gave no report: these lines on stderr, and exit status 1.
    static void expect_failure(const Result &got, const std::string &err)
    {
        EXPECT_EQ(got.out, "");
        EXPECT_EQ(got.err, err) << hexdump(got.err);
        EXPECT_EQ(got.status, 1);
    }

    // A run that ran out of memory: it says so and prints no part of the
    // report.
    static void expect_out_of_memory(const Result &got)
    {
        EXPECT_EQ(got.out.size(), 0U) << "a part of the report was printed";
        EXPECT_EQ(got.err, said({{"powerscreen: out of memory", "powerscreen: 内存不足", "powerscreen: 記憶體不足"}}));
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
inline const std::string sample_export = "\xCA\xB1\xBC\xE4,\xCA\xFD\xD6\xB5,\xB5\xA5\xCE\xBB,\xCF\xE0,\xC1\xBF\r\n" // header
                                  "2021-06-01 00:00:00,185.5,kW,A," + P + "\r\n"
                                  "2021-06-01 00:00:00,41.7,kvar,A," + gbk_reactive_power + "\r\n"
                                  "2021-06-01 00:00:15,200,kW,A," + P + "\r\n"
                                  "2021-06-01 00:00:15,230.1,V,A," + gbk_voltage + "\r\n"
                                  "2021-06-01 00:00:30,190,kW,A," + P + "\r\n";
// clang-format on
inline const std::string sample_report = "185.500000\n200.000000\n190.000000\n0 \n1 \n0 \n";

// What a console shows after sample_report: the summary, then the prompt.
inline const Said sample_summary = {
    "powerscreen: 3 active-power readings, 1 above 190 (flag 1); the highest is 200.000000, on line 4 (2021-06-01 "
    "00:00:15)",
    "powerscreen: 3 条有功功率读数，其中 1 条大于 190（标记为 1），最大值 200.000000，在第 4 行（2021-06-01 "
    "00:00:15）",
    "powerscreen: 3 筆有功功率讀數，其中 1 筆大於 190（標記為 1），最大值 200.000000，在第 4 行（2021-06-01 "
    "00:00:15）"};
inline const Said press_enter = {"Press Enter to exit.", "按回车键退出。", "按 Enter 鍵結束。"};

// The sample export saved again as "CSV UTF-8", less the BOM that Excel
// puts before the header: the same names in UTF-8, three of them active
// power.
// clang-format off
inline const std::string utf8_export = "\xE6\x97\xB6\xE9\x97\xB4,\xE6\x95\xB0\xE5\x80\xBC,\xE5\x8D\x95\xE4\xBD\x8D,\xE7\x9B\xB8,\xE9\x87\x8F\r\n" // header
                                "2021-06-01 00:00:00,185.5,kW,A," + utf8_active_power + "\r\n"
                                "2021-06-01 00:00:00,41.7,kvar,A,\xE6\x97\xA0\xE5\x8A\x9F\xE5\x8A\x9F\xE7\x8E\x87\r\n"
                                "2021-06-01 00:00:15,200,kW,A," + utf8_active_power + "\r\n"
                                "2021-06-01 00:00:15,230.1,V,A,\xE7\x94\xB5\xE5\x8E\x8B\r\n"
                                "2021-06-01 00:00:30,190,kW,A," + utf8_active_power + "\r\n";
// clang-format on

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

    // Whether a thread of the program is blocked reading the pipe that the
    // key comes through: in read(2), call 0 on x86-64 and 3 on i386, the
    // program's own and Wine's alike.
    bool reads_key() const
    {
        const std::string process = "/proc/" + std::to_string(pid_);
        std::error_code error;
        const fs::path pipe = fs::read_symlink("/proc/self/fd/" + std::to_string(key_), error);
        for (const fs::directory_entry &task : fs::directory_iterator(process + "/task", error)) {
            std::ifstream in(task.path() / "syscall");
            long call = -1;
            std::string fd;
            if (!(in >> call >> fd) || (call != 0 && call != 3) || !fd.starts_with("0x"))
                continue;
            const fs::path read_from =
                fs::read_symlink(process + "/fd/" + std::to_string(std::stol(fd, nullptr, 16)), error);
            if (!error && read_from == pipe)
                return true;
        }
        return false;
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

} // namespace end_to_end
