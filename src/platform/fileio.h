// The other file-system calls the editor needs: reading a file from its
// start, the private folders and the new private files it keeps for the
// user. Nothing here touches the screen or the editor state.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "platform/atomicfile.h"
#include "platform/unique_fd.h"

namespace platform {

// A file that is not a regular one (a FIFO, a device) may have no end: the
// read gives up when it has given no data for NoDataSeconds, and when it
// has not ended after StreamSeconds or StreamBytes in all.
inline constexpr int NoDataSeconds = 3;
inline constexpr int StreamSeconds = 6;
inline constexpr std::size_t StreamMiB = 16;

// Reads a file from its start and hands its bytes to take in pieces as they
// come; take returns false to stop early. 0 when the file has been read (or
// take stopped), else the errno of the failure: ENOENT when there is no
// file of that name; for a file that is not a regular one ETIME when it gave
// no data for NoDataSeconds, ETIMEDOUT when it had not ended after
// StreamSeconds, EFBIG after StreamMiB. Opening never blocks: a FIFO without
// a writer is waited on as one without data.
int ReadFileInPieces(const std::string& name, const std::function<bool(std::string_view)>& take);

// Whether a name is free for a new file: 0 when nothing has it (not even a
// dangling link), EEXIST when something has, else the errno of the look-up.
int NameFree(const std::string& name);

// Why a read failed, for a message: the bound it met, or the system's reason.
std::string ReadFailure(int error);

// Makes a folder and every missing folder above it, each readable and
// writable by the user alone (0700); folders that exist are left as they
// are. 0, or the errno of the first folder that could not be made.
int MakePrivateFolders(const std::string& path);

// A folder the editor may keep the user's files in, held open so that what
// is written lands in the folder checked, whatever is renamed meanwhile.
struct PrivateFolder {
  UniqueFd Fd;           // open when the folder may be used
  int Errno = 0;         // else why not: the system's error, or EPERM with
  bool Foreign = false;  // the folder (or the link to it) another user's
};

// Makes the folder (as MakePrivateFolders does) and opens it. It is used only
// when it is the user's own, and reached through a link at its name only if
// the link is the user's own too; one the user owns that others may enter is
// narrowed to the user alone first.
PrivateFolder OpenPrivateFolder(const std::string& path);

// Opens a folder (the current one for "") to write new files in with
// CreatePrivateFile: 0, or the errno of the failure.
int OpenFolder(const std::string& path, UniqueFd& folder);

// Writes a new file of that name in a folder held open (an O_PATH descriptor
// will do), readable and writable by the user alone (0600) from the start:
// never an existing name, not even a link (NameTaken), so nothing another
// user planted there is ever written or followed. A file that could not be
// written whole is removed again.
WriteOutcome CreatePrivateFile(int folder, const std::string& name, std::string_view bytes);

}  // namespace platform
