// What both Windows programs do before their window opens.
#pragma once

namespace kestrova::win32 {

// Started with --user-folder, as the Start-menu shortcuts start it, the
// program works in Documents\Kestrova, which holds copies of the example
// gear list and machine: the install folder under Program Files is not the
// user's to edit. A copy already there is the user's and is never replaced.
void EnterUserFolderIfAsked();

}  // namespace kestrova::win32
