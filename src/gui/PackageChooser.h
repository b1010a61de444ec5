#pragma once

// Asks for the package with a file chooser for "Stowmaster.cfg or *.zip" that starts in the
// folder chosen last time, else the user's downloads or home folder: a script takes its folder
// as the package, a .zip the archive. False when the user cancels. Needs a Qt application.
bool ChoosePackageFolder();
