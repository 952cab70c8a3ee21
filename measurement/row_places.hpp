#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

// Where a row of the export lies in its file, and the texts that show it
// there, as the file holds them: GBK bytes.
struct RowPlace {
    std::size_t row; // its index among the rows
    std::size_t line; // the file's line that holds its list, the first being 1
    std::string first_token, first_item; // of its pair and its list, each cut to cut bytes and one more
    std::string reading_item; // item 2 of its list, whole
};

// Looks the rows (indexes in rising order) up in the export at path, in one
// plain walk of its bytes that stops after the last of them. Lines end at
// LF, CR LF or a CR alone, as Notepad and Excel count them. A place for
// each row that the file holds; none when it cannot be opened.
std::vector<RowPlace> find_row_places(const char *path, std::span<const std::size_t> rows, std::size_t cut);
