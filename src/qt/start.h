// What both programs do before their window opens.
#pragma once

#include <QApplication>

namespace kestrova {

// Started with --user-folder, as the menu starts it, the program works in
// ~/Kestrova, which holds a copy of the examples: the examples' own folder
// is read-only, and the home folder holds no gear list or machine, so the
// first press would find none.
void EnterUserFolderIfAsked(int argc, char** argv);

// The application's name, version, desktop file, Qt's translations and the
// Song face.
void SetUpApplication(QApplication& app, const char* desktop_file);

}  // namespace kestrova
