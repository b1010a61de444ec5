#pragma once

class TMainForm;

// Gives every control of the window what a screen reader says for it, and the FTP settings
// their focus order. Runs once the window's panes exist.
void DescribeControls(TMainForm& f);
