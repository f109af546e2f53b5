#pragma once

// Linux paths of the engine's files, for messages: what the player can find on the disk.

#include <string>

// A path of the engine's Windows form (a save, the settings file); the path as given when it has
// no Linux form.
std::string DiskPathOf(const char* windowsPath);
// A file of the data folder ("level_00\scene_01\scene.xml"), below the file system's base folder,
// wherever it lies (packages hold files under the same names). A name that leaves the data folder
// (a name from data) is shown as it stands, without a look at the disk outside the folder.
std::string DataFileDiskPath(const char* dataPath);
// An error box on the desktop ("ERROR") naming a file that could not be read: what, the disk path,
// then " cannot be read.".
void ShowUnreadableFileBox(const char* what, const std::string& diskPath);
