#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The most columns that a line may take on a console of columns: a line
// that reaches its last column wraps, and its line end then leaves an
// empty line.
inline std::size_t line_width(std::size_t columns) { return columns > 1 ? columns - 1 : 1; }

// A line of UTF-8 text as lines of at most width columns, a Chinese
// character taking two, for a console that wraps a line that reaches its
// last column. The first lead bytes, the program's name or a hint's
// prefix, stay whole. It breaks after a clause where it can, else at a
// blank, and indents what follows; never inside a path, the command that
// keeps a report, or a group in brackets that holds no clause. A part wider
// than width alone stands on a line of its own.
std::vector<std::string> fit_line(std::string_view line, std::size_t lead, std::size_t width);

// The first clause, then each of clauses after separator while the line
// fits width, else on a line of its own without it; each line fitted.
std::vector<std::string> join_clauses(std::string_view first, std::size_t lead, std::span<const std::string> clauses,
                                      std::string_view separator, std::size_t width);
