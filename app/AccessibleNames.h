#pragma once

namespace Ui {
class TfrmMain;
}

namespace app {

// Gives every control of the window a name that says what it is, for a
// screen reader, and a description where the name alone does not say it.
// A field's name is its caption in the designed layout, without the colon,
// and the caption becomes the field's label, so that assistive technology
// relates the two. What a sighted user sees does not change.
void nameControlsForAssistiveTechnology(Ui::TfrmMain& form);

} // namespace app
