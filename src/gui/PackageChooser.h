#pragma once

// Asks for the package folder with a folder chooser that starts in the folder chosen last time,
// else the user's downloads or home folder, and takes the choice as the package. False when the
// user cancels. Needs a Qt application.
bool ChoosePackageFolder();
