// Holds every message of the table to the READMEs that quote it, so that a
// changed text cannot leave a README behind.
#include <iconv.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "screening/explain.hpp"
#include "screening/messages.hpp"

namespace {

std::string read_readme(const std::string &name)
{
    std::ifstream in(std::string(POWERSCREEN_SOURCE_DIR) + "/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The README as a message's words meet in it: English wraps its lines at
// blanks, each line end with the indent after it being one blank; Chinese
// wraps at punctuation, where a line end and its indent stand for nothing.
std::string as_in_messages(std::string_view text, Language language)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!is_blank(text[i])) {
            out += text[i];
            continue;
        }
        bool line_end = false;
        for (; i < text.size() && is_blank(text[i]); ++i)
            line_end = line_end || text[i] == '\n';
        --i;
        if (language == Language::english || !line_end)
            out += ' ';
    }
    return out;
}

// The fixed parts of a message's text between its {N}, each long enough to
// be the message's own: shorter ones, as ", ", are in every README anyway.
std::vector<std::string> fragments(std::string_view text)
{
    constexpr std::size_t shortest = 3;
    std::vector<std::string> parts(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i + 2 < text.size() && text[i] == '{' && text[i + 2] == '}') {
            parts.emplace_back();
            i += 2;
        } else {
            parts.back() += text[i];
        }
    }
    std::erase_if(parts, [](const std::string &part) { return part.size() < shortest; });
    return parts;
}

// The fragments of message in language that the text lacks.
std::vector<std::string> missing(Message message, Language language, const std::string &text)
{
    std::vector<std::string> lacked;
    for (const std::string &fragment : fragments(say(message, language)))
        if (text.find(fragment) == std::string::npos)
            lacked.push_back(fragment);
    return lacked;
}

const struct {
    const char *name;
    std::vector<Language> languages;
} readmes[] = {
    {"README.md", {Language::english, Language::simplified_chinese, Language::traditional_chinese}},
    {"README.txt.in", {Language::english}},
    {"README.zh-CN.txt.in", {Language::simplified_chinese}},
    {"README.zh-TW.txt.in", {Language::traditional_chinese}},
};

TEST(Readme, QuotesEveryMessageAsTheTableHasIt)
{
    // The English package README shows the summary of the sample export,
    // which has more than one reading.
    const struct {
        Message message;
        std::string_view readme;
    } not_quoted[] = {
        {Message::summary_of_one, "README.txt.in"},
    };
    for (const auto &readme : readmes)
        for (const Language language : readme.languages) {
            const std::string text = as_in_messages(read_readme(readme.name), language);
            for (std::size_t i = 0; i < static_cast<std::size_t>(Message::count); ++i) {
                const auto message = static_cast<Message>(i);
                SCOPED_TRACE(std::string(readme.name) + ", message " + std::to_string(i) + ": " +
                             say(message, language));
                bool excepted = false;
                for (const auto &n : not_quoted)
                    excepted = excepted || (n.message == message && n.readme == readme.name);
                const std::vector<std::string> lacked = missing(message, language, text);
                if (excepted)
                    EXPECT_FALSE(lacked.empty()) << "quoted after all: the exception can go";
                else
                    EXPECT_TRUE(lacked.empty()) << "not in the README: " << lacked.front();
            }
        }
}

// Where the text first quotes message: its longest fixed part, which is
// its own among the notes.
std::size_t quoted_at(Message message, Language language, const std::string &text)
{
    std::string longest;
    for (const std::string &fragment : fragments(say(message, language)))
        if (fragment.size() > longest.size())
            longest = fragment;
    return text.find(longest);
}

TEST(Readme, ListsTheNotesOnAnEmptyReportInTheOrderThatTheyAreAsked)
{
    for (const auto &readme : readmes)
        for (const Language language : readme.languages) {
            const std::string text = as_in_messages(read_readme(readme.name), language);
            std::size_t previous = 0;
            for (const Message message : note_order()) {
                SCOPED_TRACE(std::string(readme.name) + ": " + say(message, language));
                const std::size_t at = quoted_at(message, language, text);
                ASSERT_NE(at, std::string::npos);
                EXPECT_GT(at, previous) << "quoted before a note that is asked before it";
                previous = at;
            }
        }
}

// Whether glibc's iconv takes UTF-8 text into Big5 whole: Big5 lacks the
// characters that only Simplified Chinese writes.
bool is_big5_text(std::string text)
{
    const iconv_t big5 = iconv_open("BIG5", "UTF-8");
    if (reinterpret_cast<std::intptr_t>(big5) == -1)
        return false;
    std::string out(2 * text.size() + 1, '\0');
    char *from = text.data(), *to = out.data();
    std::size_t in_left = text.size(), out_left = out.size();
    const bool whole = iconv(big5, &from, &in_left, &to, &out_left) != static_cast<std::size_t>(-1);
    iconv_close(big5);
    return whole;
}

TEST(Messages, WriteTraditionalChineseWithoutACharacterOfSimplifiedOnly)
{
    for (std::size_t i = 0; i < static_cast<std::size_t>(Message::count); ++i) {
        const std::string text = say(static_cast<Message>(i), Language::traditional_chinese);
        SCOPED_TRACE("message " + std::to_string(i) + ": " + text);
        EXPECT_TRUE(is_big5_text(text));
    }
    // What the check catches: a Simplified text of the table.
    EXPECT_FALSE(is_big5_text(say(Message::no_rows, Language::simplified_chinese)));
}

} // namespace
