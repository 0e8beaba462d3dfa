#pragma once
#include <string>
#include <string_view>

namespace tarnwick {

// The application folder: where the user's own files live (Favorites/,
// HomePage/ and the engine's data). A program run from a folder of its own
// (the build folder, a copied folder) keeps everything in that folder. An
// installed program (PREFIX/bin/tarnwick beside PREFIX/share/tarnwick/, or a
// program folder that cannot be written) keeps the user's files in
// $XDG_DATA_HOME/tarnwick, made on first use with the default home page
// copied in. TARNWICK_APP_DIR overrides both folders.
std::string AppFolder();

// AppFolder() joined with a fixed relative path such as "Favorites/Favorites.ini".
std::string AppPath(std::string_view relative);

// The folder of the program's own read-only files (Help.chm, Credits/, the
// default HomePage/): the application folder, or PREFIX/share/tarnwick for
// an installed program.
std::string ProgramFilesFolder();
std::string ProgramFilePath(std::string_view relative);

// The user's data folder by the XDG rules: $XDG_DATA_HOME when it is an
// absolute path, else ~/.local/share; a relative value, which would name a
// different folder from each working folder, is ignored as the rules say.
std::string UserDataFolder();

// Where the two folders lie for a program in `program_dir`, given the user's
// data folder (XDG_DATA_HOME) and TARNWICK_APP_DIR (empty when unset).
struct AppFolders {
  std::string user;     // the user's files
  std::string program;  // the read-only files
  bool installed = false;
};
AppFolders LocateAppFolders(const std::string& program_dir, const std::string& user_data_dir,
                            const std::string& override_dir);

// Makes an installed program's user folder ready: its folders, an empty
// favorites file and the default home page, each only when absent, so the
// user's own files are never replaced. Failures are left for the readers and
// writers of those files to report.
void PrepareUserFolder(const AppFolders& folders);

}  // namespace tarnwick
