#pragma once

// Where the program keeps what it writes, since its own folder may be read-only: the settings
// file in the user's configuration folder ("$XDG_CONFIG_HOME/caldrevin", by default
// "~/.config/caldrevin"), saves and screenshots in the user's data folder ("$XDG_DATA_HOME/caldrevin",
// by default "~/.local/share/caldrevin"). An XDG variable that is empty or not an absolute path is
// ignored.

#include <string>

// The folders in the engine's Windows form, without a closing backslash ("\home\ann\.config\caldrevin");
// empty when there is no home folder to put them in.
std::string UserConfigFolder();
std::string UserDataFolder();

// What the first start brought over from beside the executable.
struct UserFolderCopies {
    bool settings = false;
    bool saves = false;
};

// Makes both folders. While the configuration folder holds nothing, a settings file beside the
// executable ("Caldrevin.ini") is copied into it; while the data folder holds nothing, the save
// folder beside it ("Data\Save") is copied in with what lies below it: regular files and real
// folders only, links not followed, up to 1000 entries and 64 MiB. What is left out is said on
// stderr. The copies can be written even when the originals are read-only. Problems are reported
// on stderr; false when a folder cannot be made.
bool PrepareUserFolders(UserFolderCopies* copies = nullptr);

// Tests: the two folders as Linux paths, in place of the user's; null restores the user's.
void SetUserFoldersForTesting(const char* configFolder, const char* dataFolder);
