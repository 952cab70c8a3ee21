#include "row_places.hpp"

#include <cstdio>
#include <memory>

#include "export_format.hpp"

namespace {

using export_format::blank;

// A walk of the export's tokens that keeps the texts of the rows looked up.
class PlaceWalk {
public:
    PlaceWalk(std::span<const std::size_t> rows, std::size_t cut) : rows_(rows), cut_(cut) {}

    bool done() const { return places_.size() == rows_.size(); }

    // Takes the next byte of the file.
    void take(char c)
    {
        if (blank[static_cast<unsigned char>(c)]) {
            // CR LF ends one line, at its CR.
            if (c == '\r' || (c == '\n' && !after_cr_))
                ++line_;
            after_cr_ = c == '\r';
            if (in_token_)
                end_token();
            return;
        }
        after_cr_ = false;
        if (!in_token_)
            start_token();
        if (c == export_format::text_end)
            ended_ = true;
        if (ended_ || part_ == Part::none)
            return;
        if (part_ == Part::first_token)
            keep(place_.first_token, c);
        else
            take_list_byte(c);
    }

    // How many of the bytes at from, up to n, take() would pass over: the
    // rest of a token that no row looked up has.
    std::size_t passed_over(const char *from, std::size_t n) const
    {
        if (!in_token_ || part_ != Part::none)
            return 0;
        std::size_t i = 0;
        while (i < n && !blank[static_cast<unsigned char>(from[i])])
            ++i;
        return i;
    }

    std::vector<RowPlace> places() && { return std::move(places_); }

private:
    enum class Part { none, first_token, list };

    void start_token()
    {
        in_token_ = true;
        ended_ = false;
        const std::size_t row = rows_[places_.size()];
        const std::size_t first = export_format::header_tokens + export_format::row_tokens * row;
        part_ = token_ == first                                   ? Part::first_token
                : token_ == first + export_format::list_token - 1 ? Part::list
                                                                  : Part::none;
        if (part_ == Part::first_token)
            place_ = {row, line_, {}, {}, {}};
        if (part_ == Part::list) {
            place_.line = line_;
            item_ = 0;
            after_separator_ = true;
        }
    }

    void end_token()
    {
        in_token_ = false;
        ++token_;
        if (part_ == Part::list)
            places_.push_back(std::move(place_));
    }

    void take_list_byte(char c)
    {
        if (c == export_format::separator) {
            after_separator_ = true;
            return;
        }
        // Empty runs between separators are no items.
        item_ += after_separator_ ? 1 : 0;
        after_separator_ = false;
        if (item_ == 1)
            keep(place_.first_item, c);
        else if (item_ == export_format::reading_item)
            place_.reading_item += c;
    }

    // A byte past cut tells that the text was cut.
    void keep(std::string &text, char c) const
    {
        if (text.size() <= cut_)
            text += c;
    }

    std::span<const std::size_t> rows_;
    std::size_t cut_;
    std::vector<RowPlace> places_;
    RowPlace place_{};
    std::size_t token_ = 0, line_ = 1;
    int item_ = 0;
    Part part_ = Part::none;
    bool in_token_ = false, ended_ = false, after_cr_ = false, after_separator_ = true;
};

} // namespace

std::vector<RowPlace> find_row_places(const char *path, std::span<const std::size_t> rows, std::size_t cut)
{
    const std::unique_ptr<std::FILE, int (*)(std::FILE *)> in(std::fopen(path, "rb"), std::fclose);
    if (in == nullptr || rows.empty())
        return {};
    PlaceWalk walk(rows, cut);
    char block[1 << 16];
    while (!walk.done()) {
        const std::size_t got = std::fread(block, 1, sizeof block, in.get());
        if (got == 0)
            break;
        for (std::size_t i = 0; i < got && !walk.done(); ++i) {
            i += walk.passed_over(block + i, got - i);
            if (i < got)
                walk.take(block[i]);
        }
    }
    // The file's end ends its last token.
    if (!walk.done())
        walk.take(' ');
    return std::move(walk).places();
}
