#pragma once

// Executes the statement table and shows the final message.
void DoActions();
