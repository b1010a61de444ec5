/*
 * Works out text and background colours afresh on each call, from the control's model and the
 * application's palette. DrawnColoursOf first lets SurfaceOf climb to the control whose background
 * is seen, then picks theme or model for both colours together; DrawnTextColour refines that for a
 * single stretch of text.
 */
#include "gui/DrawnColours.h"

#include <QApplication>

#include "gui/QtText.h"
#include "toolkit/StandardControls.h"

namespace {
// Groups and labels without a background of their own show the surface they stand on; a group
// takes its window's colour.
const TControl& SurfaceOf(const TControl& control) {
  const TControl* c = &control;
  // A transparent label in a group on a form climbs two steps and yields the form. A control
  // without a parent ends the climb even if it is see-through itself.
  for (;;) {
    const TControl* parent = c->Parent();
    if (parent == nullptr) return *c;
    const TControlKind kind = c->Kind();
    const bool seeThrough =
        kind == TControlKind::GroupBox || kind == TControlKind::RadioGroup ||
        (kind == TControlKind::Label && static_cast<const TLabel*>(c)->Transparent);
    if (!seeThrough) return *c;
    c = parent;
  }
}
}  // namespace

QPalette DesktopPalette() {
  const QPalette desktop = QApplication::palette();
  QPalette palette;
  // Qt fills roles that a widget's palette has not set from its parent, so each one is set
  // explicitly, even to the value it already shows.
  for (int group = 0; group < QPalette::NColorGroups; ++group)
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
      const auto g = static_cast<QPalette::ColorGroup>(group);
      const auto r = static_cast<QPalette::ColorRole>(role);
      palette.setColor(g, r, desktop.color(g, r));
    }
  return palette;
}

TDrawnColours DrawnColoursOf(const TControl& control) {
  const TColor text = control.FontColor();
  const TColor background = SurfaceOf(control).Color();
  TDrawnColours drawn;
  drawn.Desktop = IsSystemColor(text) && IsSystemColor(background);
  if (!drawn.Desktop) {
    drawn.Text = ToQColor(text);
    drawn.Background = ToQColor(background);
    return drawn;
  }
  // An entry field's white is the theme's field colour; the window's grey its window colour.
  const QPalette desktop = QApplication::palette();
  const bool field = background == clWindow;
  drawn.Text = desktop.color(field ? QPalette::Text : QPalette::WindowText);
  drawn.Background = desktop.color(field ? QPalette::Base : QPalette::Window);
  return drawn;
}

QColor DrawnTextColour(const TControl& pane, TColor colour, bool link) {
  const TDrawnColours drawn = DrawnColoursOf(pane);
  // This test comes before the link test, so a link in a system colour gets the pane's text
  // colour, not the theme's link colour.
  if (IsSystemColor(colour)) return drawn.Text;
  if (link && drawn.Desktop) return QApplication::palette().color(QPalette::Link);
  return ToQColor(colour);
}
