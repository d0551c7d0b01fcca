#include "model/FileNamePart.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FileNamePartTest, MakesAnyTextFitForAFileName) {
    struct Case {
        std::string_view text;
        size_t maxChars;
        std::string_view part;
    };
    const Case cases[] = {
        {"game.exe", 40, "game.exe"},
        {"Тест-трейнер +7", 40, "Тест-трейнер +7"},
        {"C:\\Games\\game.exe", 40, "C__Games_game.exe"},
        {"../../etc/passwd", 40, ".._.._etc_passwd"},
        {"a<b>c:d\"e|f?g*h", 40, "a_b_c_d_e_f_g_h"},
        {"tab\there\nnew\x7F", 40, "tab_here_new_"},
        {std::string_view("nul\0byte", 8), 40, "nul_byte"},
        {"  spaced out  ", 40, "spaced out"},
        {"ends in dots...", 40, "ends in dots"},
        {"...", 40, "_"},
        {"", 40, "_"},
        {"   ", 40, "_"},
        {"CON", 40, "_CON"},
        {"con.exe", 40, "_con.exe"},
        {"Nul .txt", 40, "_Nul .txt"},
        {"COM1", 40, "_COM1"},
        {"lpt9.game", 40, "_lpt9.game"},
        {"COM0", 40, "COM0"},
        {"CONSOLE", 40, "CONSOLE"},
        {"AUXILIARY.exe", 40, "AUXILIARY.exe"},
        {"abcdefghij", 4, "abcd"},
        {"ЖЖЖЖЖЖ", 3, "ЖЖЖ"},    // cut between characters, never inside one
        {"ab  .cd", 4, "ab"},      // what the cut leaves at the end is trimmed too
        {"a\xD0\x96\xD0", 2, "a\xD0\x96"}, // cut after whole characters of any length
        {"\xC0\xAF", 40, "\xC0\xAF"},  // an overlong '/' is no '/': the system makes it a stand-in
        {"😀 smile", 40, "😀 smile"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fileNamePart(c.text, c.maxChars), c.part) << "text \"" << c.text << "\"";
    }
}

} // namespace
