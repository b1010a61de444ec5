#pragma once
#include <functional>
#include <string>

#include "toolkit/RichEdit.h"

class TRichEditWithLinks;
using TLinkClicked = std::function<void(TRichEditWithLinks& sender, int cpMin, int cpMax,
                                        const std::string& lpstrText)>;

// A rich-text pane in which stretches of text can be made links: blue, underlined, and raising
// OnHyperlinkClicked when the left mouse button is pressed over them. It finds no links itself.
class TRichEditWithLinks : public TRichEdit {
 public:
  explicit TRichEditWithLinks(std::string name) : TRichEdit(std::move(name)) {}

  // Switches the link format on or off for the current selection; switched off with nothing
  // selected, text added afterwards is plain.
  void SetSelLink(bool value);
  void Mouse(TMouseAction action, int position) override;

  TLinkClicked OnHyperlinkClicked;
};
