#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "measurement/export_format.hpp"

// The export read the slow, obvious way, one byte at a time: a second
// opinion for tests of the real reader.
namespace plain_reader {

struct Row {
    std::string reading; // the second item's text, or empty
    std::string quantity; // the fifth item whole, or empty
};

inline bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

inline std::vector<std::string_view> tokens_of(std::string_view text)
{
    std::vector<std::string_view> tokens;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && is_space(text[i]))
            ++i;
        const std::size_t start = i;
        while (i < text.size() && !is_space(text[i]))
            ++i;
        if (i > start)
            tokens.push_back(text.substr(start, i - start));
    }
    return tokens;
}

// A list ends at its first zero byte; its items are the non-empty texts
// between commas.
inline Row row_of(std::string_view list)
{
    list = list.substr(0, list.find('\0'));
    std::vector<std::string> items;
    std::string item;
    for (const char c : list) {
        if (c != ',') {
            item += c;
            continue;
        }
        if (!item.empty())
            items.push_back(item);
        item.clear();
    }
    if (!item.empty())
        items.push_back(item);

    using export_format::quantity_item, export_format::reading_item;
    Row row;
    if (items.size() >= reading_item)
        row.reading = items[reading_item - 1];
    if (items.size() >= quantity_item)
        row.quantity = items[quantity_item - 1];
    return row;
}

// The header token is skipped; then each pair of tokens is one row, read
// from the second of them.
inline std::vector<Row> rows_of(std::string_view text)
{
    const std::vector<std::string_view> tokens = tokens_of(text);
    std::vector<Row> rows;
    for (std::size_t i = export_format::header_tokens; i + 1 < tokens.size(); i += 2)
        rows.push_back(row_of(tokens[i + 1]));
    return rows;
}

} // namespace plain_reader
