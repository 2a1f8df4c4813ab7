#pragma once
// What the dialog manager needs of the controls' side of this folder.

namespace platform {

// Registers the Button and Static classes unless they exist.
void RegisterDialogControlClasses();
// Forgets every control's state.
void ResetDialogControls();

} // namespace platform
