#pragma once

// A terminal for a program to run on, as a person at a console window has:
// the program's console under Wine, a terminal for the Linux build.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace end_to_end {

// What a terminal shows of its bytes, as one line: without line ends and
// the terminal's control sequences (ESC [ ... letter, ESC ] ... BEL). Wine
// draws a console's line that wraps as two lines, so only the text is
// compared.
inline std::string shown_text(const std::string &bytes)
{
    std::string shown;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\x1B' && i + 1 < bytes.size() && (bytes[i + 1] == '[' || bytes[i + 1] == ']')) {
            const bool command = bytes[i + 1] == ']';
            for (i += 2; i < bytes.size(); ++i)
                if (command ? bytes[i] == '\x07' : std::isalpha(static_cast<unsigned char>(bytes[i])) != 0)
                    break;
        } else if (bytes[i] != '\r' && bytes[i] != '\n') {
            shown += bytes[i];
        }
    }
    return shown;
}

struct OnTerminal {
    std::string shown; // before Enter was typed, as shown_text gives it
    int status; // the exit status, or -1
    std::string bytes; // all that the terminal was given, until the end
};

// The lines that a terminal shows of its bytes, without the terminal's
// control sequences and the blank lines.
inline std::vector<std::string> shown_lines_of(const std::string &bytes)
{
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (std::size_t end = bytes.find('\n'); from < bytes.size(); end = bytes.find('\n', from)) {
        const std::string line = shown_text(bytes.substr(from, end == std::string::npos ? end : end - from));
        if (!line.empty())
            lines.push_back(line);
        if (end == std::string::npos)
            break;
        from = end + 1;
    }
    return lines;
}

// Runs command on a terminal of rows lines and columns, and types Enter
// once ready(what the terminal shows) holds; ends it when it has not ended
// a minute on.
inline OnTerminal on_terminal(const std::string &command, unsigned short rows,
                              const std::function<bool(const std::string &)> &ready, unsigned short columns = 200)
{
    winsize size{};
    size.ws_row = rows;
    size.ws_col = columns;
    // Enter comes as CR, which ends a Windows console's line, then LF, which
    // ends a terminal's. The terminal keeps CR as it is: a CR made LF before
    // Wine's console takes the terminal over is Ctrl+J to it, which ends no
    // line.
    termios modes{};
    cfmakeraw(&modes);
    modes.c_lflag |= ICANON | ECHO | ISIG;
    modes.c_oflag |= OPOST | ONLCR;
    int terminal = -1;
    const pid_t pid = forkpty(&terminal, nullptr, &modes, &size);
    if (pid == 0) {
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    std::string bytes;
    std::size_t typed_at = std::string::npos;
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        pollfd wait{terminal, POLLIN, 0};
        if (poll(&wait, 1, 100) > 0) {
            char block[4096];
            const ssize_t got = read(terminal, block, sizeof block);
            if (got <= 0)
                break; // the program and all that it started have ended
            bytes.append(block, static_cast<std::size_t>(got));
        }
        const auto waited = std::chrono::steady_clock::now() - start;
        if (typed_at == std::string::npos && (ready(shown_text(bytes)) || waited > std::chrono::seconds(30)) &&
            write(terminal, "\r\n", 2) == 2)
            typed_at = bytes.size();
        if (waited > std::chrono::seconds(60)) {
            kill(pid, SIGKILL);
            break;
        }
    }
    close(terminal);
    int status = 0;
    waitpid(pid, &status, 0);
    return {shown_text(bytes.substr(0, typed_at)), WIFEXITED(status) ? WEXITSTATUS(status) : -1, bytes};
}

} // namespace end_to_end
