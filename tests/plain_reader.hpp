#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "measurement/export_format.hpp"

// The export read the slow, obvious way, one byte at a time: a second
// opinion for tests of the real reader. Every rule comes from
// export_format, so that a rule changed there changes here too.
namespace plain_reader {

struct Row {
    std::string reading; // the reading item's text, or empty
    std::string quantity; // the quantity item whole, or empty
};

inline bool is_blank(char c) { return export_format::blank[static_cast<unsigned char>(c)]; }

inline std::vector<std::string_view> tokens_of(std::string_view text)
{
    std::vector<std::string_view> tokens;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && is_blank(text[i]))
            ++i;
        const std::size_t start = i;
        while (i < text.size() && !is_blank(text[i]))
            ++i;
        if (i > start)
            tokens.push_back(text.substr(start, i - start));
    }
    return tokens;
}

// A list ends at its first text_end byte; its items are the non-empty texts
// between separators.
inline Row row_of(std::string_view list)
{
    list = list.substr(0, list.find(export_format::text_end));
    std::vector<std::string> items;
    std::string item;
    for (const char c : list) {
        if (c != export_format::separator) {
            item += c;
            continue;
        }
        if (!item.empty())
            items.push_back(item);
        item.clear();
    }
    if (!item.empty())
        items.push_back(item);

    constexpr auto reading = static_cast<std::size_t>(export_format::reading_item);
    constexpr auto quantity = static_cast<std::size_t>(export_format::quantity_item);
    Row row;
    if (items.size() >= reading)
        row.reading = items[reading - 1];
    if (items.size() >= quantity)
        row.quantity = items[quantity - 1];
    return row;
}

// The header tokens are skipped; then each run of row_tokens tokens is one
// row, read from its list token. A shorter run at the end gives none.
inline std::vector<Row> rows_of(std::string_view text)
{
    constexpr auto header = static_cast<std::size_t>(export_format::header_tokens);
    constexpr auto width = static_cast<std::size_t>(export_format::row_tokens);
    constexpr auto list = static_cast<std::size_t>(export_format::list_token);
    const std::vector<std::string_view> tokens = tokens_of(text);
    std::vector<Row> rows;
    for (std::size_t i = header; i + width <= tokens.size(); i += width)
        rows.push_back(row_of(tokens[i + list - 1]));
    return rows;
}

// Whether the tokens after the header end in a run too short to reach its
// list: a row's first tokens, before its list.
inline bool ends_before_a_list(std::string_view text)
{
    constexpr auto header = static_cast<std::size_t>(export_format::header_tokens);
    constexpr auto width = static_cast<std::size_t>(export_format::row_tokens);
    constexpr auto list = static_cast<std::size_t>(export_format::list_token);
    const std::size_t tokens = tokens_of(text).size();
    return tokens > header && (tokens - header) % width != 0 && (tokens - header) % width < list;
}

} // namespace plain_reader
