#pragma once
#include <string>

class TScriptLineReader;

// Whether a file is a script at all. A script is text: every byte is printable, 8-bit text
// (0x80 and above) or one of TAB, CR, LF and FF; a Ctrl-Z may end it, as old editors wrote.
// Any other control byte, NUL above all, marks a file that is no script.

// The number (from 1, as the reader counts lines) of the first line that holds a byte no
// script holds; 0 when every line is text. Reads the reader to its end or to that line.
int FirstBinaryLine(TScriptLineReader& reader);

// The message that refuses such a file, naming it and the line.
std::string BinaryScriptMessage(const std::string& path, int line);
