#pragma once

// Turns the stored statement lines into the flat statement table with jumps.
bool BuildStatementTable();
