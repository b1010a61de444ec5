#pragma once

class TMainForm;

// Places the window on the screen and its controls from the window's outer width and height.
void ArrangeWindow(TMainForm& form);
// The window's resize event: the anchored label follows the client edges, then the layout.
void DoResize(TMainForm& form);
// The abort panel in the middle of the window.
void CentreAbortPanel(TMainForm& form);
