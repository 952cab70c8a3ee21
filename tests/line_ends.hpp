#pragma once

#include <string>

#include <gtest/gtest.h>

// Checks that every line of text ends in CR LF, as the Windows build writes
// them, and gives the text with LF alone.
inline std::string from_crlf(const std::string &text)
{
    std::string lf_text;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            if (i == 0 || text[i - 1] != '\r')
                ADD_FAILURE() << "a line ends in LF alone at byte " << i;
            else
                lf_text.pop_back();
        }
        lf_text += text[i];
    }
    return lf_text;
}
