/*
 * Turns the arguments into lines for the user, in their order: one or two for each that same_path
 * does not match to the export, a repeated one again each time.
 */
#include "arguments.hpp"

#include "config.hpp"
#include "messages.hpp"
#include "platform/command_line.hpp"
#include "platform/file_probe.hpp"
#include "platform/host_path.hpp"

std::vector<std::string> argument_lines(std::span<const std::string> arguments, Language language)
{
    const std::string input = host_path(input_path);
    std::vector<std::string> lines;
    for (const std::string &argument : arguments) {
        if (same_path(argument, input))
            continue;
        lines.push_back(program_line(say(Message::argument_not_read, language, {argument, input})));
        // An argument that names no file gets the line above alone.
        if (is_file(argument))
            lines.push_back(say(Message::hint, language) +
                            say(Message::hint_screen_argument, language, {host_path(input_folder), input_name}));
    }
    return lines;
}
