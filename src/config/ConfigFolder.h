#pragma once

#include <QString>

namespace orvek {

// What decides the folder that holds the INI files and the "Reports" folder.
struct ConfigFolderInputs {
    QString configDirOption;  // --config-dir, empty when not given
    QString executableFolder; // the folder of the running program
    QString packageBinFolder; // where the package installs the programs
    QString xdgConfigHome;    // $XDG_CONFIG_HOME
    QString home;             // the user's home folder
};

// --config-dir wins; a program installed by the package uses the user's configuration
// folder ($XDG_CONFIG_HOME/orvek-viewer when that is an absolute path, else
// ~/.config/orvek-viewer); any other program keeps its files beside the executable.
QString ChooseConfigFolder(const ConfigFolderInputs &inputs);

// True when both name the same existing folder (symbolic links followed).
bool IsSameFolder(const QString &a, const QString &b);

// The package's install folder of the programs, fixed by the build.
QString PackageBinFolder();

// The folder for the running program, from its location and environment.
QString ConfigFolderOfThisProgram(const QString &configDirOption);

// Creates a missing configuration folder, readable by its owner only (connection.ini
// holds a password). False when it cannot be created.
bool EnsureConfigFolder(const QString &folder);

} // namespace orvek
