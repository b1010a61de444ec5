#pragma once

// The one locale rule of both faces: dates and times (the log's heading) and the character set
// follow the user; numbers, messages of the system, sorting and the rest are the C locale's,
// so that a log or a USB trace reads the same in the window and in the terminal. The window
// front end calls it again once the toolkit has taken the user's whole locale.
void UseProgramLocale();
