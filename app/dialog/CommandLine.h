#pragma once
// The program's command line as the editor reads it: one code page 932 text
// made of the arguments after the program's name, joined by blanks, an
// argument that holds a blank (or is empty) written inside double quotes. The
// editor takes an empty line as "new document", else the text inside leading
// double quotes or up to the first blank as the document's path.
//
// The arguments arrive as UTF-8. No code page 932 trail byte is a double
// quote, so quoting is safe for every name that converts; a trail byte may be
// a backslash (表 is 0x95 0x5C), which the line keeps as it is.
#include <string>

struct CommandLine {
    // The line, code page 932.
    std::string text;
    // False when an argument has a character that code page 932 cannot hold,
    // is not valid UTF-8, holds a double quote (which no quoted argument can
    // carry) or a "%u[" (which the program would read as the escape of another
    // character): the line then names no file, and the document must not be opened
    // from it (the open-failure message is shown instead). The text shows such
    // characters as "?".
    bool exact = true;
};

CommandLine MakeCommandLine(int argc, const char* const* argv);
