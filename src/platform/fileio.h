// The other file-system calls the editor needs: reading a file from its
// start, the private folders and files it keeps for the user. Nothing here
// touches the screen or the editor state.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/atomicfile.h"

namespace platform {

// How long a file that is not a regular one (a FIFO, a device) may keep
// the reader waiting with no data before the read gives up.
inline constexpr int NoDataSeconds = 3;

// Reads a file from its start and hands its bytes to take in pieces as they
// come; take returns false to stop early. 0 when the file has been read (or
// take stopped), else the errno of the failure: ENOENT when there is no
// file of that name, ETIME when a file that is not a regular one gave no
// data for NoDataSeconds. Opening never blocks: a FIFO without a writer is
// waited on as one without data.
int ReadFileInPieces(const std::string& name, const std::function<bool(std::string_view)>& take);

// Makes a folder and every missing folder above it, each readable and
// writable by the user alone (0700); folders that exist are left as they
// are. 0, or the errno of the first folder that could not be made.
int MakePrivateFolders(const std::string& path);

// Writes a whole file as WriteWholeFile does (Replace) and leaves it
// readable and writable by the user alone (0600), at no moment more open.
WriteOutcome WritePrivateFile(const std::string& name, std::string_view bytes);

}  // namespace platform
