#pragma once

namespace pagewren {

// Lets screen readers announce the main and Find windows as windows and the
// settings and about windows as dialogs; Qt would call each of them a plain
// client area. Safe to call more than once; call before the first window is shown.
void announceWindowRoles();

} // namespace pagewren
